#!/usr/bin/env bash
# The real binary played through X11 under Xvfb: a click on the start control and a few on the
# course (xdotool), a screenshot of play kept as an artefact (play.png, beside start.png of the
# start screen), and the store read back with the sqlite3 client: every key of a first launch with
# its first-launch value.
source "$(dirname "$0")/common.bash"
need xvfb-run xdotool sqlite3 python3
help="$("$BIN" --help)"
for opt in --prefs --frames --screenshot --mute; do
  grep -q -- "$opt" <<<"$help" || fail "trubelix --help does not list $opt"
done

# The app's window is 540x960 (the interface's 1080x1920 reference at half scale): the start control
# is centred at (270, 545); the middle of the screen (270, 480) is free of controls in play.
START_X=270 START_Y=545 COURSE_X=270 COURSE_Y=480

# Runs the app in the virtual display with its trace live on standard output, waits for its window
# and for the first frame to have run (the start screen's `level_start`), then clicks: each press
# fires the gun, which the trace shows as a `vibrate` line (the first launch has vibration on), so
# every click waits for its own line before the next. Then asks the app to quit (SIGTERM, which SDL
# turns into a close request: the last frame is captured and the app exits 0). With no clicks the
# app runs its given number of frames (the start screen laid out and drawn) and stops by itself.
cat >"$WORK/drive.sh" <<'EOF'
set -u
bin="$1" store="$2" shot="$3" log="$4" frames="$5" clicks="$6"
trace="$log.trace"
"$bin" --prefs "$store" --frames "$frames" --screenshot "$shot" --mute --trace - >"$trace" 2>"$log" &
app=$!
# wait_for <seconds> <command...>: polls the command every 50 ms; fails when the app has gone.
wait_for() {
  local until=$((SECONDS + $1)); shift
  while ! "$@"; do
    kill -0 "$app" 2>/dev/null || return 1
    [ "$SECONDS" -lt "$until" ] || return 1
    sleep 0.05
  done
}
window() { win="$(xdotool search --name '^Trubelix$' 2>/dev/null | head -n 1)"; [ -n "$win" ]; }
started() { grep -q '"event":"level_start"' "$trace"; }
presses() { grep -c '"type":"vibrate"' "$trace"; }
give_up() { echo "$1" >>"$log"; kill "$app" 2>/dev/null; wait "$app"; exit 3; }
win=""
wait_for 30 window || give_up "the window never appeared"
wait_for 30 started || give_up "the first frame never ran (no level_start in the trace)"
for c in $clicks; do
  before="$(presses)"
  fired() { [ "$(presses)" -gt "$before" ]; }
  # A press during the gun's reload is not a shot: press again, a few times at most.
  for _ in 1 2 3 4 5; do
    xdotool mousemove --window "$win" "${c%,*}" "${c#*,}" click 1
    wait_for 2 fired && break
  done
  fired || give_up "the click at $c fired no shot"
done
[ -z "$clicks" ] || kill -TERM "$app"
wait "$app"
EOF

run() {  # run <store> <shot> <log> <frames> <clicks...>
  timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$WORK/drive.sh" "$BIN" "$1" "$2" "$3" "$4" "$5"
}

# The start screen, untouched, for comparison.
start_shot="$ART/start.png"
rm -f "$start_shot"
run "$WORK/start.sqlite3" "$start_shot" "$WORK/start.log" 120 "" || { cat "$WORK/start.log"; fail "the start-screen run failed"; }
[ -s "$start_shot" ] || { cat "$WORK/start.log"; fail "no screenshot of the start screen"; }

# Play: the start control, then six presses on the course.
store="$WORK/prefs.sqlite3"
shot="$ART/play.png"
rm -f "$shot"
clicks="$START_X,$START_Y"
for _ in 1 2 3 4 5 6; do clicks="$clicks $COURSE_X,$COURSE_Y"; done
run "$store" "$shot" "$WORK/play.log" 100000 "$clicks" || { cat "$WORK/play.log"; fail "the play run failed"; }
[ -s "$shot" ] || { cat "$WORK/play.log"; fail "no screenshot of play"; }
png_check "$shot" --width 540 --height 960 || fail "the screenshot of play looks wrong"

# The store, as the sqlite3 client sees it.
[ -s "$store" ] || fail "the preference store was not written"
[ "$(sqlite3 "$store" 'PRAGMA integrity_check')" = "ok" ] || fail "the store is not a sound SQLite file"
value() { sqlite3 "$store" "SELECT value FROM prefs WHERE key = '$1'"; }
[ -n "$(value level)" ] || fail "the store holds no game keys: the app did not run scene 0"
expect() {  # expect <key> <value>
  got="$(value "$1")"
  [ "$got" = "$2" ] || fail "store key $1 is '${got}', expected $2 after a first launch"
}
expect coin 0
expect rated 0
expect sound 1
expect vibrate 1
expect bulletSpeed 0
expect bulletRate 0
expect killReward 100
expect comboVoiceIndex 0
expect level 0
expect boughtGun0 1
expect selectedGun0 1
for m in 1 2 3 4 5 6 7 8 9; do
  expect "boughtGun$m" 0
  expect "selectedGun$m" 0
done
[ -n "$(value killVoiceIndex)" ] || fail "store key killVoiceIndex is missing"

# The click on the start control started play: the big green start control is gone from the
# picture (the camera follows the gun instead).
python3 - "$start_shot" "$shot" "$HERE" <<'EOF' || fail "the start screen still shows after the click on the start control"
import sys
sys.path.insert(0, sys.argv[3])
from png_stats import read_png

def green_share(path):
    w, h, bpp, rows = read_png(path)
    n = g = 0
    for y in range(530, 561):                 # the left end of the start control
        for x in range(75, 111):
            r, gr, b = rows[y][x * bpp:x * bpp + 3]
            n += 1
            g += gr > r + 60 and gr > b + 40
    return g / n

before, after = green_share(sys.argv[1]), green_share(sys.argv[2])
print(f"green share at the start control: start screen {before:.2f}, play {after:.2f}")
sys.exit(0 if before > 0.5 and after < 0.2 else 1)
EOF
echo "ok: played under Xvfb; screenshots in $ART"
