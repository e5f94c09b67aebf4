#!/usr/bin/env bash
# --stats: two report lines on standard error at exit (frame time with frames over budget, frame
# interval), in the window under Xvfb and headless; none without the option; the autoplay's JSON
# lines on standard output stay clean.
source "$(dirname "$0")/common.bash"
need xvfb-run
num='[0-9]+(\.[0-9])?'
time_re="^frame time: ([0-9]+) frames, p50 ($num) ms, p90 ($num) ms, p99 ($num) ms, max ($num) ms, over budget \(16\.7 ms\) [0-9]+ \($num%\)$"
interval_re="^frame interval: $num s, $num fps, p50 $num ms, p90 $num ms, p99 $num ms, max $num ms$"

check_report() {  # file, frames expected
  local line
  line="$(grep '^frame time: ' "$1")" || { cat "$1"; fail "no frame-time line"; }
  [[ "$line" =~ $time_re ]] || fail "frame-time line malformed: $line"
  [ "${BASH_REMATCH[1]}" = "$2" ] || fail "expected $2 frames: $line"
  python3 - "${BASH_REMATCH[2]}" "${BASH_REMATCH[4]}" "${BASH_REMATCH[6]}" "${BASH_REMATCH[8]}" <<'PY' || fail "percentiles out of order: $line"
import sys
v = [float(x) for x in sys.argv[1:]]
# A headless frame can take under 0.05 ms: only the slowest one must show.
sys.exit(0 if v == sorted(v) and v[-1] > 0 else 1)
PY
  grep -Eq "$interval_re" "$1" || { grep '^frame interval' "$1"; fail "frame-interval line missing or malformed"; }
}

xvfb-run -a -s "-screen 0 1280x1024x24" "$BIN" --frames 45 --stats --mute --prefs "$WORK/prefs.sqlite3" \
  >"$WORK/out" 2>"$WORK/err" || { cat "$WORK/err"; fail "windowed run exited non-zero"; }
check_report "$WORK/err" 45
grep -q '^frame ' "$WORK/out" && fail "the report went to standard output"

"$BIN" --headless --frames 30 --stats >"$WORK/out" 2>"$WORK/err" || { cat "$WORK/err"; fail "headless run failed"; }
check_report "$WORK/err" 30

"$BIN" --headless --frames 30 >"$WORK/out" 2>"$WORK/err" || fail "headless run without --stats failed"
grep -q '^frame time' "$WORK/err" "$WORK/out" && fail "a report without --stats"

"$BIN" --headless --autoplay --levels 1 --seed 3 --stats >"$WORK/out" 2>"$WORK/err" || { cat "$WORK/err"; fail "autoplay failed"; }
grep -qv '^{' "$WORK/out" && { cat "$WORK/out"; fail "standard output holds more than the JSON lines"; }
grep -q '^frame time: ' "$WORK/err" || fail "no report after autoplay"
"$BIN" --stats=1 >/dev/null 2>&1 && fail "--stats takes no value"
echo "ok: --stats"
