#!/usr/bin/env bash
# One browser test case (CTest): skips (77) when the browser driver is not installed; the case
# itself skips when no web build or no Chromium is there.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [ ! -d "$here/node_modules/puppeteer-core" ]; then
  echo "skip: puppeteer-core not installed (scripts/web-build.sh runs npm ci in tests/web)"
  exit 77
fi
exec node "$here/browser.mjs" "$@"
