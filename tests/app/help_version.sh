#!/usr/bin/env bash
# --help lists every option on stdout and exits 0; --version prints the version.
source "$(dirname "$0")/common.bash"
"$BIN" --help >"$WORK/help"
for opt in --help --version --headless --frames --seed --prefs --screenshot --fullscreen --size --mute --trace --reminders --notify; do
  grep -q -- "$opt" "$WORK/help" || fail "--help does not mention $opt"
done
"$BIN" --version | grep -Eq '^trubelix [0-9]+\.[0-9]+' || fail "--version"
echo "ok: help and version"
