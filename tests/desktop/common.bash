# Shared by tests/desktop/*.sh (sourced): arguments, a scratch folder, checks of an installed tree.
set -euo pipefail
BUILD="${1:?usage: script <build-dir> <cmake>}"
CMAKE="${2:?usage: script <build-dir> <cmake>}"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
# Runs of the game here must not reach the user's session bus or systemd.
export XDG_RUNTIME_DIR="$WORK/run" XDG_DATA_HOME="$WORK/data"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS TRUBELIX_DATA_DIR
fail() { echo "FAIL: $*" >&2; exit 1; }
png_size() { python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$1"; }

# check_tree ROOT PREFIX: the files `cmake --install` puts under PREFIX (inside ROOT) are all there.
check_tree() {
  local p="$1$2"
  [ -x "$p/bin/trubelix" ] || fail "no $2/bin/trubelix"
  local want have
  want=$(ls "$BUILD/share/trubelix/sounds" | wc -l)
  have=$(ls "$p/share/trubelix/sounds" | wc -l)
  [ "$want" -gt 0 ] && [ "$have" -eq "$want" ] || fail "$have of $want sounds installed"
  for f in DejaVuSans.ttf DejaVuSans-Bold.ttf LICENSE.DejaVu; do
    [ -s "$p/share/trubelix/fonts/$f" ] || fail "font file $f not installed"
  done
  local d="$p/share/applications/trubelix.desktop"
  [ -f "$d" ] || fail "no desktop entry"
  for line in "Name=Trubelix" "Exec=trubelix" "Icon=trubelix" "Categories=Game;ArcadeGame;" "StartupWMClass=trubelix"; do
    grep -qxF "$line" "$d" || fail "desktop entry lacks '$line'"
  done
  grep -q '^Comment=.' "$d" || fail "desktop entry has no Comment"
  if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$d" || fail "desktop entry invalid"; fi
  local m="$p/share/metainfo/org.trubelix.Trubelix.metainfo.xml"
  [ -f "$m" ] || fail "no AppStream metainfo"
  grep -q '<launchable type="desktop-id">trubelix.desktop</launchable>' "$m" || fail "metainfo does not launch trubelix.desktop"
  if command -v appstreamcli >/dev/null; then appstreamcli validate --no-net "$m" || fail "metainfo invalid"; fi
  for s in 16 22 24 32 48 64 128 256 512; do
    local i="$p/share/icons/hicolor/${s}x${s}/apps/trubelix.png"
    [ -f "$i" ] || fail "no ${s}x${s} icon"
    [ "$(png_size "$i")" = "${s}x${s}" ] || fail "the ${s}x${s} icon is $(png_size "$i")"
  done
}

# run_headless BIN NAME: runs an installed binary from a folder that is not its own, headless,
# and checks it drew its picture with text and sound data found (no warning or error at all).
run_headless() {
  local bin="$1" name="$2"
  mkdir -p "$WORK/elsewhere-$name"
  (cd "$WORK/elsewhere-$name" && "$bin" --headless --frames 30 --screenshot shot.png) \
    >"$WORK/$name.out" 2>"$WORK/$name.err" || { cat "$WORK/$name.err"; fail "$name: installed binary exited non-zero"; }
  if grep -v '^\[trubelix info\]' "$WORK/$name.err" | grep -q .; then cat "$WORK/$name.err"; fail "$name: the run complained"; fi
  python3 "$HERE/../app/png_stats.py" "$WORK/elsewhere-$name/shot.png" --width 540 --height 960 >/dev/null ||
    fail "$name: the screenshot looks wrong"
}
