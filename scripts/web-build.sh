#!/usr/bin/env bash
# Builds the web version into build/web: the cached libraries (scripts/web-deps.sh), the browser
# tests' driver (npm ci in tests/web, from the lock file), then the game with the `web` preset.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${TRUBELIX_WEB_JOBS:-$(nproc)}"
deps="$(TRUBELIX_WEB_JOBS="$jobs" scripts/web-deps.sh)"
if [ "${TRUBELIX_WEB_NO_NPM:-0}" != 1 ] && [ ! -f tests/web/node_modules/.package-lock.json -o \
     tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error) >&2
fi
export TRUBELIX_WEB_DEPS="$deps"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
echo "web build: $(pwd)/build/web" >&2
