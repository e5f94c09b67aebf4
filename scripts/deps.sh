#!/usr/bin/env bash
# Installs the Debian packages Trubelix needs to build, test and run. Idempotent.
# As root it runs apt-get; otherwise it uses sudo when present, else prints the line and fails.
set -euo pipefail
PKGS=(cmake ninja-build g++ pkg-config
      libbullet-dev libsdl2-dev libepoxy-dev libopenal-dev libsndfile1-dev libsqlite3-dev
      libglm-dev libstb-dev fonts-dejavu-core
      libgtest-dev libgmock-dev libbenchmark-dev
      libgl1-mesa-dri libegl1 xvfb xauth xdotool sqlite3 espeak-ng sox
      libdbus-1-dev dbus python3-dbusmock dpkg-dev appstream desktop-file-utils
      emscripten tcl chromium)
# The browser tests' driver comes from the npm registry; npm itself is Debian's unless Node brought one.
command -v npm >/dev/null 2>&1 || PKGS+=(npm)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
line="apt-get install -y ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq "${missing[@]}"
elif command -v sudo >/dev/null 2>&1; then
  sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
else
  echo "Trubelix needs these Debian packages. Run as root:" >&2
  echo "  apt-get update && $line" >&2
  exit 1
fi
