#!/usr/bin/env bash
# CPack's .deb: its control fields (the Debian runtime libraries as dependencies), its file list,
# and the game unpacked with dpkg -x and, as root, installed with dpkg --root in a scratch root,
# running headless from there.
source "$(dirname "$0")/common.bash"
CPACK="$(dirname "$CMAKE")/cpack"
for t in "$CPACK" dpkg-deb dpkg-shlibdeps; do
  command -v "$t" >/dev/null || { echo "SKIP: $t is not installed (dpkg-dev)"; exit 77; }
done
"$CPACK" -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/pkg" >"$WORK/cpack.log" 2>&1 ||
  { cat "$WORK/cpack.log"; fail "cpack failed"; }
deb=$(ls "$WORK"/pkg/trubelix_*.deb)
[ -f "$deb" ] || fail "no .deb made"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = trubelix ] || fail "package name $(field Package)"
[ "$(field Section)" = games ] || fail "section $(field Section)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture $(field Architecture)"
depends=$(field Depends)
for lib in libc6 'libstdc++6' libsdl2-2.0-0 libopenal1 libsndfile1 libsqlite3-0 libepoxy0 libbullet; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
if grep -Eq -- '-dev( |,|$)' <<<"$depends"; then fail "Depends names a development package: $depends"; fi

dpkg-deb -c "$deb" | awk '{print $6}' >"$WORK/files"
for f in ./usr/bin/trubelix ./usr/share/applications/trubelix.desktop ./usr/share/metainfo/org.trubelix.Trubelix.metainfo.xml \
         ./usr/share/icons/hicolor/48x48/apps/trubelix.png ./usr/share/trubelix/fonts/DejaVuSans-Bold.ttf \
         ./usr/share/trubelix/sounds/ding.wav ./usr/share/doc/trubelix/copyright; do
  grep -qxF "$f" "$WORK/files" || fail "the package lacks $f"
done

dpkg-deb -x "$deb" "$WORK/unpacked"
check_tree "$WORK/unpacked" /usr
run_headless "$WORK/unpacked/usr/bin/trubelix" unpacked

if [ "$(id -u)" -eq 0 ]; then
  root="$WORK/root"
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/log"
  : >"$root/var/lib/dpkg/status"
  dpkg --root="$root" --log=/dev/null --force-depends --force-script-chrootless -i "$deb" >"$WORK/dpkg.log" 2>&1 ||
    { cat "$WORK/dpkg.log"; fail "dpkg --root -i failed"; }
  dpkg --root="$root" -s trubelix | grep -q '^Status: install ok installed' || fail "dpkg does not list it installed"
  run_headless "$root/usr/bin/trubelix" rooted
  dpkg --root="$root" --log=/dev/null --force-depends --force-script-chrootless -r trubelix >"$WORK/dpkg.log" 2>&1 ||
    { cat "$WORK/dpkg.log"; fail "dpkg --root -r failed"; }
  [ ! -e "$root/usr/bin/trubelix" ] || fail "removal left the binary"
else
  echo "note: not root, dpkg --root skipped; checked the dpkg -x tree"
fi
echo "ok: Debian package"
