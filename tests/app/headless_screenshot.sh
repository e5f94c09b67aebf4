#!/usr/bin/env bash
# Headless with no display at all: SDL's offscreen driver gives the pixels for --screenshot.
source "$(dirname "$0")/common.bash"
shot="$ART/headless.png"
rm -f "$shot"
env -u DISPLAY -u WAYLAND_DISPLAY "$BIN" --headless --frames 60 --seed 7 --screenshot "$shot" \
  --trace "$WORK/trace.jsonl" || fail "headless run exited $?"
[ -s "$shot" ] || fail "no screenshot written"
png_check "$shot" --width 540 --height 960 || fail "the screenshot looks wrong"
grep -q '"type":"scene_load"' "$WORK/trace.jsonl" || fail "no scene_load in the trace"
# Another size.
env -u DISPLAY "$BIN" --headless --frames 5 --size 360x640 --screenshot "$WORK/small.png" || fail "--size run"
png_check "$WORK/small.png" --width 360 --height 640 || fail "the small screenshot looks wrong"
# Without a screenshot no GL is needed, and it is quick.
env -u DISPLAY "$BIN" --headless --frames 300 --prefs "$WORK/prefs.sqlite3" || fail "plain headless run"
echo "ok: headless screenshot"
