# Shared by the tests/app/*.sh scripts (sourced, not a test itself): arguments, temp dir, checks.
set -euo pipefail
BIN="${1:?usage: script <path-to-trubelix> <artifact-dir>}"
ART="${2:?usage: script <path-to-trubelix> <artifact-dir>}"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mkdir -p "$ART"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
# The game hands reminders to the user's systemd at quit: keep test runs off the user's session.
export XDG_RUNTIME_DIR="$WORK/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS
fail() { echo "FAIL: $*" >&2; exit 1; }
# CTest counts exit 77 as skipped (SKIP_RETURN_CODE), so a skip never passes for a success.
skip() { echo "SKIP: $*"; exit 77; }
need() { for t in "$@"; do command -v "$t" >/dev/null || skip "$t is not installed"; done; }
png_check() { python3 "$HERE/png_stats.py" "$@"; }
