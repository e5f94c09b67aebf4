#!/usr/bin/env bash
# Output files (--screenshot, --trace, --record) are written whole or not at all: a target that is
# not a regular file is refused with exit 2, a write that fails (a full disk, here a file-size
# limit) is reported once with exit 1 and leaves neither a partial file nor a temporary one.
source "$(dirname "$0")/common.bash"
run() {  # run <expected exit> <args...>: output in $WORK/out, $WORK/err
  local want="$1"; shift
  set +e
  env -u DISPLAY -u WAYLAND_DISPLAY "$BIN" "$@" >"$WORK/out" 2>"$WORK/err"
  local rc=$?
  set -e
  [ "$rc" -eq "$want" ] || { cat "$WORK/err" >&2; fail "'$*' exited $rc, expected $want"; }
}
no_temporaries() { ! ls -A "$1" | grep -q '\.tmp$' || fail "a temporary file was left in $1: $(ls -A "$1")"; }

# Targets that exist and are not regular files.
mkdir "$WORK/folder"
mkfifo "$WORK/fifo"
ln -s "$WORK/elsewhere" "$WORK/link"
for target in /dev/full /dev/null "$WORK/folder" "$WORK/fifo" "$WORK/link"; do
  for opt in --screenshot --trace --record; do
    run 2 --headless --frames 2 "$opt" "$target"
    grep -qF -- "$opt $target: exists and is not a regular file" "$WORK/err" || fail "$opt $target: unclear message"
    ! grep -q "screenshot written" "$WORK/err" || fail "$opt $target: claimed a screenshot"
  done
done
[ ! -e "$WORK/elsewhere" ] || fail "wrote through the symbolic link"
[ -p "$WORK/fifo" ] && [ -d "$WORK/folder" ] || fail "a refused target was replaced"

# A full disk: the file-size limit makes every write past 1 KiB fail (EFBIG, SIGXFSZ ignored).
out="$WORK/full"
mkdir "$out"
echo "old" >"$out/shot.png"
echo "old" >"$out/trace.jsonl"
(
  trap '' XFSZ
  ulimit -f 1
  run 1 --headless --frames 30 --seed 3 --screenshot "$out/shot.png"
  grep -qF "screenshot not written: $out/shot.png: File too large" "$WORK/err" || fail "screenshot: $(cat "$WORK/err")"
  ! grep -q "screenshot written" "$WORK/err" || fail "claimed a screenshot that was not written"
  run 1 --headless --autoplay --levels 2 --seed 3 --trace "$out/trace.jsonl"
  [ "$(grep -c "cannot write the trace file" "$WORK/err")" -eq 1 ] || fail "trace failure not reported once: $(cat "$WORK/err")"
  run 1 --headless --autoplay --levels 3 --seed 3 --record "$out/run.rec"
  [ "$(grep -c "cannot write the replay" "$WORK/err")" -eq 1 ] || fail "record failure not reported once: $(cat "$WORK/err")"
)
[ "$(cat "$out/shot.png")" = "old" ] && [ "$(cat "$out/trace.jsonl")" = "old" ] || fail "a failed write changed the old file"
[ ! -e "$out/run.rec" ] || fail "a failed record left a file"
no_temporaries "$out"

# And when it works, the files replace what was there.
run 0 --headless --frames 30 --seed 3 --screenshot "$out/shot.png" --trace "$out/trace.jsonl"
png_check "$out/shot.png" --width 540 --height 960 || fail "the screenshot looks wrong"
grep -q '"type":"scene_load"' "$out/trace.jsonl" || fail "no scene_load in the trace"
no_temporaries "$out"
echo "ok: output files"
