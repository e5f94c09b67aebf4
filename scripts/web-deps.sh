#!/usr/bin/env bash
# Builds the web build's libraries (Bullet, SDL2, SQLite) with emscripten from Debian's source
# packages, once per machine, into a cache outside the clone keyed by their versions. Prints the
# cache folder (include/ and lib/ inside) on stdout; progress goes to stderr.
#
# The sources come through a private apt configuration under the cache folder (a deb-src twin of
# the machine's own entries); the machine's sources list is never changed. Concurrent runs wait on
# a lock; a build is made in a temporary folder and renamed into place only when complete.
set -euo pipefail
root="${TRUBELIX_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/trubelix-web}"
jobs="${TRUBELIX_WEB_JOBS:-$(nproc)}"

say() { echo "web-deps: $*" >&2; }
die() { say "$*"; exit 1; }

for tool in emcc em++ emcmake emar dpkg-query flock ninja tclsh; do
  command -v "$tool" >/dev/null 2>&1 || die "$tool is missing: run scripts/deps.sh first"
done

version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || die "Debian package $1 is not installed (scripts/deps.sh)"; }
# The source packages are taken at the versions of the installed -dev packages built from them.
bullet_v="$(version libbullet-dev)"
sdl_v="$(version libsdl2-dev)"
sqlite_v="$(version libsqlite3-dev)"
emsdk_v="$(version emscripten)"
recipe="$(sha256sum "$0" | cut -c1-12)"
key="$(printf '%s\n' "em=$emsdk_v" "bullet=$bullet_v" "sdl2=$sdl_v" "sqlite=$sqlite_v" "recipe=$recipe" |
       sha256sum | cut -c1-16)"
out="$root/$key"

mkdir -p "$root"
exec 9>"$root/.lock"
flock 9
if [ -f "$out/.complete" ]; then
  echo "$out"
  exit 0
fi

say "building Bullet $bullet_v, SDL2 $sdl_v, SQLite $sqlite_v with emscripten $emsdk_v into $out (once per machine)"
work="$root/.work-$key"
rm -rf "$work"
mkdir -p "$work/src" "$work/out/include" "$work/out/lib"

# ---- sources: a private apt configuration with deb-src twins of the machine's entries ----
apt="$root/apt"
mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
: >"$apt/sources.list"
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$apt/sources.list"
fi
rm -f "$apt/sources.list.d/"*
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt/sources.list.d/$(basename "$f")"
done
for f in /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >"$apt/sources.list.d/$(basename "$f")"
done
aptopts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
         -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=$(id -un)")
need_update=1
if [ -f "$apt/.updated" ] && [ -n "$(find "$apt/.updated" -mmin -1440 2>/dev/null)" ]; then need_update=0; fi
if [ "$need_update" = 1 ]; then
  say "apt-get update (source indexes, private configuration)"
  apt-get "${aptopts[@]}" -qq update >&2 || die "apt-get update of the source indexes failed"
  touch "$apt/.updated"
fi
(cd "$work/src" &&
 apt-get "${aptopts[@]}" -qq source --download-only \
   "bullet=$bullet_v" "libsdl2=$sdl_v" "sqlite3=$sqlite_v" >&2) ||
  die "apt-get source failed (are deb-src entries reachable for this machine's mirror?)"
for dsc in "$work/src"/*.dsc; do
  (cd "$work/src" && dpkg-source --no-check -x "$(basename "$dsc")" >/dev/null) || die "cannot unpack $dsc"
done
bullet_dir="$(find "$work/src" -maxdepth 1 -type d -name 'bullet-*' | head -1)"
sdl_dir="$(find "$work/src" -maxdepth 1 -type d -name 'libsdl2-*' | head -1)"
sqlite_dir="$(find "$work/src" -maxdepth 1 -type d -name 'sqlite3-*' | head -1)"
[ -n "$bullet_dir" ] && [ -n "$sdl_dir" ] && [ -n "$sqlite_dir" ] || die "unpacked sources not found in $work/src"

flags=(-O2)

build_bullet() {
  local b="$work/build-bullet"
  mkdir -p "$b"
  for u in btLinearMathAll.cpp btBulletCollisionAll.cpp btBulletDynamicsAll.cpp; do
    em++ "${flags[@]}" -I "$bullet_dir/src" -c "$bullet_dir/src/$u" -o "$b/$(basename "$u" .cpp).o" &
  done
  wait
  emar rcs "$work/out/lib/libBullet.a" "$b"/*.o
  mkdir -p "$work/out/include/bullet"
  (cd "$bullet_dir/src" && find . -name '*.h' -exec cp --parents {} "$work/out/include/bullet/" \;)
}

build_sqlite() {
  local b="$work/build-sqlite"
  mkdir -p "$b"
  (cd "$b" && "$sqlite_dir/configure" >/dev/null && make sqlite3.c >/dev/null)
  # No write-ahead log: its index needs shared memory, which the browser's file system lacks; the
  # store uses a rollback journal there.
  emcc "${flags[@]}" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_WAL \
       -c "$b/sqlite3.c" -o "$b/sqlite3.o"
  emar rcs "$work/out/lib/libsqlite3.a" "$b/sqlite3.o"
  cp "$b/sqlite3.h" "$work/out/include/"
}

build_sdl() {
  local b="$work/build-sdl"
  emcmake cmake -S "$sdl_dir" -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF >/dev/null
  ninja -C "$b" -j "$jobs" >/dev/null
  cp "$b/libSDL2.a" "$work/out/lib/"
  mkdir -p "$work/out/include/SDL2"
  cp "$b"/include/*.h "$work/out/include/SDL2/"
  cp "$b"/include-config-release/*.h "$work/out/include/SDL2/" 2>/dev/null || true
}

export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
start=$SECONDS
build_bullet >"$work/bullet.log" 2>&1 & p1=$!
build_sqlite >"$work/sqlite.log" 2>&1 & p2=$!
build_sdl >"$work/sdl.log" 2>&1 & p3=$!
ok=1
wait $p1 || { ok=0; say "Bullet build failed:"; tail -20 "$work/bullet.log" >&2; }
wait $p2 || { ok=0; say "SQLite build failed:"; tail -20 "$work/sqlite.log" >&2; }
wait $p3 || { ok=0; say "SDL2 build failed:"; tail -20 "$work/sdl.log" >&2; }
[ "$ok" = 1 ] || die "the web libraries were not built (logs in $work)"
printf 'emscripten %s\nbullet %s\nsdl2 %s\nsqlite %s\nrecipe %s\n' "$emsdk_v" "$bullet_v" "$sdl_v" "$sqlite_v" \
  "$recipe" >"$work/out/VERSIONS"
rm -rf "$out"
mv "$work/out" "$out"
touch "$out/.complete"
rm -rf "$work"
say "done in $((SECONDS - start)) s"
echo "$out"
