#!/usr/bin/env bash
# Screenshots of every screen at 540x960 and of play in a landscape window, for docs/screens/.
#
#   tools/make_screenshots.sh [BINARY]     (default: build/release/app/trubelix)
#
# Headless, fixed seeds and fixed frames, so the pictures come out the same each time. Menus are
# reached by replaying taps on their buttons (positions for 540x960).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${1:-$ROOT/build/release/app/trubelix}"
OUT="$ROOT/docs/screens"
[ -x "$BIN" ] || { echo "no game binary at $BIN (build it first)" >&2; exit 1; }
mkdir -p "$OUT"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT

# tap NAME X Y FRAMES: a replay that taps (X, Y) at frame 20, then a picture at FRAMES
tap() {
  printf 'trubelix-replay 1\nseed 3\nscreen 540 960\nF 20 down %s %s\nF 21 up %s %s\n' "$2" "$3" "$2" "$3" >"$T/$1.replay"
  "$BIN" --replay "$T/$1.replay" --frames "$4" --screenshot "$OUT/$1.png" >/dev/null
}

"$BIN" --headless --seed 3 --frames 60 --screenshot "$OUT/start.png" >/dev/null
tap settings 459 859 60
tap shop 105 859 80
"$BIN" --headless --autoplay --seed 2 --levels 1 --frames 600 --screenshot "$OUT/play.png" >/dev/null
"$BIN" --headless --autoplay --seed 2 --levels 2 --frames 1600 --screenshot "$OUT/win.png" >/dev/null
"$BIN" --headless --autoplay --bot human --seed 7 --levels 2 --frames 866 --screenshot "$OUT/lose.png" >/dev/null
"$BIN" --headless --autoplay --seed 4 --levels 1 --frames 700 --size 1920x1080 --screenshot "$OUT/play-landscape.png" >/dev/null
ls -1 "$OUT"
