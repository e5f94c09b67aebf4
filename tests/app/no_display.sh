#!/usr/bin/env bash
# Windowed mode with no display: a clear message naming --headless, exit 1.
source "$(dirname "$0")/common.bash"
set +e
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$BIN" --frames 3 --prefs "$WORK/p.sqlite3" >"$WORK/out" 2>"$WORK/err"
rc=$?
set -e
[ "$rc" -eq 1 ] || { cat "$WORK/err"; fail "exited $rc, expected 1"; }
grep -q -- "--headless" "$WORK/err" || fail "the message does not name --headless"
grep -qi "display" "$WORK/err" || fail "the message does not say a display is missing"
echo "ok: no display"
