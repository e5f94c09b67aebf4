#!/usr/bin/env bash
# Desktop conventions in a real window under Xvfb: the window's class and title match the desktop
# entry (WM_CLASS "trubelix", title "Trubelix", whatever the binary is called), F11 and Alt+Enter
# toggle fullscreen (the window grows to the screen where a window manager does it; without one the
# toggle shows in the trace), and losing the focus pauses the game (the pause schedules the reminders) while
# getting it back resumes it (they are cancelled).
source "$(dirname "$0")/common.bash"
for tool in xvfb-run xdotool xprop xwininfo; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (xdotool, x11-utils)"; exit 77; }
done
cp "$BIN" "$WORK/renamed-game"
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
count() { grep -c "\"type\":\"$1\"" "$W/trace.jsonl" || true; }
wait_for() {  # wait_for TYPE N: until the trace holds N events of TYPE
  for _ in $(seq 50); do [ "$(count "$1")" -ge "$2" ] && return 0; sleep 0.1; done
  return 1
}
xprop -id "$win" WM_CLASS >"$W/class"
xdotool windowfocus --sync "$win"
sleep 0.5
echo "start $(size) $(count notification) $(count notifications_cancel_all)"
xdotool key F11; wait_for fullscreen 1; sleep 0.3; echo "f11 $(size) $(grep -c '"type":"fullscreen","on":true' "$W/trace.jsonl")"
xdotool key alt+Return; wait_for fullscreen 2; sleep 0.3; echo "altenter $(size) $(grep -c '"type":"fullscreen","on":false' "$W/trace.jsonl")"
cancels=$(count notifications_cancel_all)
xdotool windowfocus --sync "$(xwininfo -root | awk '/Window id:/ {print $4}')"
wait_for notification 16; echo "away $(count notification) $(count notifications_cancel_all)"
xdotool windowfocus --sync "$win"
wait_for notifications_cancel_all $((cancels + 1)); echo "back $(count notification) $((  $(count notifications_cancel_all) - cancels ))"
kill -TERM "$pid"
wait "$pid"
echo "exit $?"
INNER
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$WORK/inner.sh" "$WORK" >"$WORK/steps" 2>&1 ||
  { cat "$WORK/steps" "$WORK/out"; fail "the window session failed"; }
cat "$WORK/steps"
grep -qxF 'WM_CLASS(STRING) = "trubelix", "trubelix"' "$WORK/class" || { cat "$WORK/class"; fail "window class"; }
grep -qx "start 540x960 0 [1-9][0-9]*" "$WORK/steps" || fail "the start: window size or reminders"
grep -Eqx "f11 (1280x1024|540x960) 1" "$WORK/steps" || fail "F11 did not make the window fullscreen"
grep -Eqx "altenter 540x960 1" "$WORK/steps" || fail "Alt+Enter did not leave fullscreen"
grep -qx "away 16 [0-9]*" "$WORK/steps" || fail "losing the focus did not pause the game (no reminders scheduled)"
grep -qx "back 16 1" "$WORK/steps" || fail "getting the focus back did not resume the game (reminders not cancelled)"
grep -qx "exit 0" "$WORK/steps" || fail "the game did not end cleanly on SIGTERM"
echo "ok: window class, title, fullscreen keys and focus pause"
