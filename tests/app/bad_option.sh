#!/usr/bin/env bash
# A wrong option (or a missing or bad value) prints the usage to stderr and exits 2.
source "$(dirname "$0")/common.bash"
for args in "--bogus" "--frames" "--frames abc" "--size 12" "--headless=yes" "extra" "--bot" "--bot robot"; do
  set +e
  # shellcheck disable=SC2086
  "$BIN" $args >"$WORK/out" 2>"$WORK/err"
  rc=$?
  set -e
  [ "$rc" -eq 2 ] || fail "'$args' exited $rc, expected 2"
  grep -q "Usage: trubelix" "$WORK/err" || fail "'$args' printed no usage on stderr"
  [ ! -s "$WORK/out" ] || fail "'$args' printed on stdout"
done
echo "ok: wrong options exit 2 with the usage"
