#!/usr/bin/env bash
# Quitting the windowed game schedules sixteen reminders in the store file; --reminders lists them,
# one a line (channel, fire time, title, body); the next start cancels them all.
source "$(dirname "$0")/common.bash"
need xvfb-run
store="$WORK/prefs.sqlite3"
export XDG_DATA_HOME="$WORK/data"
xvfb-run -a -s "-screen 0 1280x1024x24" "$BIN" --frames 20 --mute --prefs "$store" >"$WORK/out" 2>&1 ||
  { cat "$WORK/out"; fail "windowed run exited non-zero"; }
"$BIN" --reminders --prefs "$store" >"$WORK/list"
lines=$(wc -l <"$WORK/list")
[ "$lines" -eq 16 ] || { cat "$WORK/list"; fail "expected 16 pending reminders after a quit, got $lines"; }
for ch in Trubelix_channel_8 Trubelix_channel_12 Trubelix_channel_24; do
  grep -q "^$ch	" "$WORK/list" || fail "no reminder on $ch"
done
[ "$(grep -c '^Trubelix_channel_24	' "$WORK/list")" -eq 14 ] || fail "expected fourteen daily reminders"
if cut -f2 "$WORK/list" | grep -Evq '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}$'; then
  fail "a fire time is not a local date and time"
fi
# The next start cancels every pending reminder; its own quit schedules a fresh set of sixteen.
xvfb-run -a -s "-screen 0 1280x1024x24" "$BIN" --frames 5 --mute --prefs "$store" >"$WORK/out" 2>&1 ||
  fail "second run exited non-zero"
[ "$("$BIN" --reminders --prefs "$store" | wc -l)" -eq 16 ] || fail "the second start did not cancel the first set"
echo "ok: reminders scheduled on quit and listed"
