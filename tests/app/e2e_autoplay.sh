#!/usr/bin/env bash
# The bot and the replays through the real binary, headless: --autoplay writes one JSON record per
# level and nothing else on standard output, the same seed gives the same records in a new process,
# a --record'ed run --replay's to the same records without touching a store, and a bad replay file
# is refused with its line named and a non-zero exit.
source "$(dirname "$0")/common.bash"
help="$("$BIN" --help)"
for opt in --headless --autoplay --levels --seed --record --replay --prefs; do
  grep -q -- "$opt" <<<"$help" || fail "trubelix --help does not list $opt"
done
record_re='^\{"level":[0-9]+,"result":"(win|lose)","multiplier":[0-9]+,"kills":[0-9]+,"coins_paid":[0-9]+,"presses":[0-9]+,"frames":[0-9]+\}$'

# Three levels, twice, in two processes.
"$BIN" --headless --autoplay --levels 3 --seed 9 --record "$WORK/run.replay" >"$WORK/a.out" 2>"$WORK/a.err" ||
  { cat "$WORK/a.err"; fail "autoplay exited non-zero"; }
[ "$(wc -l <"$WORK/a.out")" -eq 3 ] || { cat "$WORK/a.out"; fail "expected three lines on standard output"; }
while IFS= read -r line; do
  [[ $line =~ $record_re ]] || fail "not a record line: $line"
done <"$WORK/a.out"
grep -q '"result":"win"' "$WORK/a.out" || echo "note: the bot won none of the three levels"
"$BIN" --headless --autoplay --levels 3 --seed 9 >"$WORK/b.out" 2>/dev/null || fail "the second autoplay exited non-zero"
cmp -s "$WORK/a.out" "$WORK/b.out" || { diff "$WORK/a.out" "$WORK/b.out"; fail "the same seed gave other records"; }
cp "$WORK/a.out" "$ART/autoplay.jsonl"

# The recording replays to the same records, in a folder whose HOME gets nothing.
[ "$(head -n 1 "$WORK/run.replay")" = "trubelix-replay 1" ] || fail "the replay file lacks its header"
grep -qx 'seed 9' "$WORK/run.replay" || fail "the replay file does not hold the seed"
cp "$WORK/run.replay" "$ART/autoplay.replay"
mkdir -p "$WORK/home"
HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/data" "$BIN" --replay "$WORK/run.replay" >"$WORK/r.out" 2>"$WORK/r.err" ||
  { cat "$WORK/r.err"; fail "the replay exited non-zero"; }
cmp -s "$WORK/a.out" "$WORK/r.out" || { diff "$WORK/a.out" "$WORK/r.out"; fail "the replay gave other records"; }
[ -z "$(ls -A "$WORK/home")" ] || { find "$WORK/home"; fail "the replay wrote into the user's data folder"; }
# With --prefs the progress goes to that store.
"$BIN" --replay "$WORK/run.replay" --prefs "$WORK/replay.sqlite3" >/dev/null 2>&1 || fail "the replay with --prefs failed"
[ -s "$WORK/replay.sqlite3" ] || fail "the replay with --prefs wrote no store"

# Bad files: refused before anything runs, the line named, nothing on standard output.
printf 'trubelix-replay 1\nseed 9\nF 10 down 270 480\nF 4 up 270 480\n' >"$WORK/back.replay"
printf 'seed 9\nF 1 down 2 3\n' >"$WORK/nohead.replay"
printf 'trubelix-replay 1\nseed 9\nF 1 down 2 3\nF 2 run /bin/sh\n' >"$WORK/verb.replay"
# Files that ask for too much work: the line that crosses a limit is named.
printf 'trubelix-replay 1\nseed 9\nend 100000001\n' >"$WORK/endless.replay"
printf 'trubelix-replay 1\nseed 9\nT 0 0.5\nend 1201\n' >"$WORK/longframes.replay"
for bad in back:4 nohead:1 verb:4 endless:3 longframes:4; do
  name="${bad%:*}" line="${bad#*:}"
  set +e
  "$BIN" --replay "$WORK/$name.replay" >"$WORK/bad.out" 2>"$WORK/bad.err"
  rc=$?
  set -e
  [ "$rc" -eq 2 ] || fail "$name.replay: exit $rc, not 2"
  [ ! -s "$WORK/bad.out" ] || fail "$name.replay wrote to standard output"
  grep -q "$name.replay: line $line:" "$WORK/bad.err" || { cat "$WORK/bad.err"; fail "the error for $name.replay does not name line $line"; }
done
# A file over the size limit is refused unread.
head -c $((5 << 20)) /dev/zero | tr '\0' '#' >"$WORK/huge.replay"
set +e
"$BIN" --replay "$WORK/huge.replay" >/dev/null 2>"$WORK/bad.err"
rc=$?
set -e
[ "$rc" -eq 2 ] && grep -q "too large" "$WORK/bad.err" || { cat "$WORK/bad.err"; fail "a huge replay file was not refused"; }
set +e
"$BIN" --replay "$WORK/absent.replay" >/dev/null 2>"$WORK/bad.err"
rc=$?
set -e
[ "$rc" -ne 0 ] && grep -q "absent.replay" "$WORK/bad.err" || fail "a missing replay file was not reported"
echo "ok: autoplay, determinism across processes, record and replay, bad replay files"
