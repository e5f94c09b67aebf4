#!/usr/bin/env bash
# Desktop conventions in a real window under Xvfb: the window's class and title match the desktop
# entry (WM_CLASS "trubelix", title "Trubelix", whatever the binary is called), F11 and Alt+Enter
# toggle fullscreen (the window grows to the screen where a window manager does it; without one the
# toggle shows in the trace), and losing the focus pauses the game (the pause schedules the reminders) while
# getting it back resumes it (they are cancelled).
source "$(dirname "$0")/common.bash"
need xvfb-run xdotool xprop xwininfo sqlite3
cp "$BIN" "$WORK/renamed-game"
# A copy elsewhere finds no data beside itself: point it at the build's.
export TRUBELIX_DATA_DIR="$(dirname "$BIN")/../share/trubelix"
cat >"$WORK/inner.sh" <<'INNER'
set -u
W="$1"
"$W/renamed-game" --frames 100000 --mute --prefs "$W/prefs.db" --trace "$W/trace.jsonl" >"$W/out" 2>&1 &
pid=$!
win=""
for _ in $(seq 100); do
  win=$(xdotool search --name '^Trubelix$' 2>/dev/null | head -n 1)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "no window"; kill "$pid"; exit 1; }
size() { xwininfo -id "$win" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
# The trace is written whole when the run ends, so the live state is read from the store: the
# reminders a pause schedules are rows of its notifications table, cancelled ones are gone.
pending() { sqlite3 "$W/prefs.db" 'SELECT count(*) FROM notifications' 2>/dev/null || echo 0; }
wait_pending() {  # wait_pending N: until the store holds N pending reminders
  for _ in $(seq 100); do [ "$(pending)" = "$1" ] && return 0; sleep 0.1; done
  return 1
}
wait_pending 0
xprop -id "$win" WM_CLASS >"$W/class"
xdotool windowfocus --sync "$win"
echo "start $(size)"
# X delivers the keys in order, so both toggles reach the game; the trace shows them after the run.
xdotool key F11; echo "f11 $(size)"
xdotool key alt+Return
xdotool windowfocus --sync "$(xwininfo -root | awk '/Window id:/ {print $4}')"
wait_pending 16; echo "away $(pending)"
echo "altenter $(size)"
xdotool windowfocus --sync "$win"
wait_pending 0; echo "back $(pending)"
kill -TERM "$pid"
wait "$pid"
echo "exit $?"
INNER
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$WORK/inner.sh" "$WORK" >"$WORK/steps" 2>&1 ||
  { cat "$WORK/steps" "$WORK/out"; fail "the window session failed"; }
cat "$WORK/steps"
count() { grep -c "\"type\":\"$1\"" "$WORK/trace.jsonl" || true; }
grep -qxF 'WM_CLASS(STRING) = "trubelix", "trubelix"' "$WORK/class" || { cat "$WORK/class"; fail "window class"; }
grep -qx "start 540x960" "$WORK/steps" || fail "the start: window size"
grep -Eqx "f11 (1280x1024|540x960)" "$WORK/steps" || fail "F11 did not make the window fullscreen"
grep -Eqx "altenter 540x960" "$WORK/steps" || fail "Alt+Enter did not leave fullscreen"
[ "$(grep -c '"type":"fullscreen","on":true' "$WORK/trace.jsonl")" = 1 ] || fail "F11 left no fullscreen event"
[ "$(grep -c '"type":"fullscreen","on":false' "$WORK/trace.jsonl")" = 1 ] || fail "Alt+Enter left no windowed event"
grep -qx "away 16" "$WORK/steps" || fail "losing the focus did not pause the game (no reminders scheduled)"
grep -qx "back 0" "$WORK/steps" || fail "getting the focus back did not resume the game (reminders not cancelled)"
[ "$(count notification)" -ge 16 ] || fail "the trace holds no scheduled reminders"
[ "$(count notifications_cancel_all)" -ge 2 ] || fail "the trace holds no cancel at the start and on the return"
grep -qx "exit 0" "$WORK/steps" || fail "the game did not end cleanly on SIGTERM"
echo "ok: window class, title, fullscreen keys and focus pause"
