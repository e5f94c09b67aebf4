#!/usr/bin/env bash
# A run recorded in the window, whose frames have real, uneven lengths, replays headless to the same
# record: the recording keeps every frame's length and the replay gives each frame the same.
source "$(dirname "$0")/common.bash"
command -v xvfb-run >/dev/null || { echo "SKIP: xvfb-run is not installed (apt-get install xvfb xauth)"; exit 77; }
HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/data" xvfb-run -a -s "-screen 0 640x480x24" "$BIN" --autoplay --levels 1 --seed 9 --size 180x320 --mute \
  --record "$WORK/window.replay" --prefs "$WORK/prefs.sqlite3" >"$WORK/played" 2>"$WORK/err" ||
  { cat "$WORK/err"; fail "the windowed recording exited non-zero"; }
[ "$(wc -l <"$WORK/played")" -eq 1 ] || { cat "$WORK/played"; fail "the windowed run gave no level record"; }
cp "$WORK/window.replay" "$ART/window.replay"
# Real frames: their lengths were written, and they are not all alike.
lengths="$(grep -c '^T ' "$WORK/window.replay" || true)"
[ "$lengths" -gt 10 ] || fail "the windowed recording holds $lengths frame lengths"
"$BIN" --replay "$WORK/window.replay" >"$WORK/replayed" 2>"$WORK/rerr" || { cat "$WORK/rerr"; fail "the replay exited non-zero"; }
cmp -s "$WORK/played" "$WORK/replayed" ||
  { diff "$WORK/played" "$WORK/replayed"; fail "the headless replay of the windowed run gave another record"; }
# Without its frame lengths the same input plays another game.
grep -v '^T ' "$WORK/window.replay" >"$WORK/flat.replay"
"$BIN" --replay "$WORK/flat.replay" >"$WORK/flat" 2>/dev/null || true
! cmp -s "$WORK/played" "$WORK/flat" || fail "the frame lengths made no difference"
echo "ok: a windowed recording replays exactly"
