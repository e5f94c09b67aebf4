#!/usr/bin/env bash
# The windowed path under Xvfb: the app opens its window, renders frames that are not blank (a blue
# sky at the top), writes its PNG and its store, and exits 0 after --frames.
source "$(dirname "$0")/common.bash"
need xvfb-run
shot="$ART/windowed.png"
rm -f "$shot"
xvfb-run -a -s "-screen 0 1280x1024x24" "$BIN" --frames 90 --screenshot "$shot" --prefs "$WORK/prefs.sqlite3" \
  --mute >"$WORK/out" 2>&1 || { cat "$WORK/out"; fail "windowed run exited non-zero"; }
[ -s "$shot" ] || fail "no screenshot written"
png_check "$shot" --width 540 --height 960 || fail "the screenshot looks wrong"
[ -e "$WORK/prefs.sqlite3" ] || fail "the preference store was not created"
grep -q "on x11" "$WORK/out" || fail "the window did not open on the X display"
# The same frames on OpenGL ES 3.0 (the phones' API): the shaders stay in its subset.
TRUBELIX_GLES=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$BIN" --frames 20 --mute --screenshot "$WORK/es.png" \
  --prefs "$WORK/prefs.sqlite3" >"$WORK/out-es" 2>&1 || { cat "$WORK/out-es"; fail "OpenGL ES run exited non-zero"; }
if grep -q "OpenGL ES" "$WORK/out-es"; then
  png_check "$WORK/es.png" --width 540 --height 960 || fail "the OpenGL ES screenshot looks wrong"
else
  echo "note: no OpenGL ES context here; the desktop GL path was used"
fi
echo "ok: windowed under Xvfb"
