#!/usr/bin/env bash
# `cmake --install` into a temporary prefix puts the binary, data, launcher entry, icons and
# metainfo there; the installed game runs headless from another folder, also after the prefix is
# moved, finds its data only through its own location or TRUBELIX_DATA_DIR, and names the folders
# it looked in when the data is gone.
source "$(dirname "$0")/common.bash"
"$CMAKE" --install "$BUILD" --prefix "$WORK/prefix" >"$WORK/install.log" || { cat "$WORK/install.log"; fail "install failed"; }
check_tree "$WORK" /prefix
run_headless "$WORK/prefix/bin/trubelix" installed

mv "$WORK/prefix" "$WORK/moved"
run_headless "$WORK/moved/bin/trubelix" moved

# The override wins, and a wrong one is named in the message.
mkdir "$WORK/empty"
if TRUBELIX_DATA_DIR="$WORK/empty" "$WORK/moved/bin/trubelix" --headless --frames 3 2>"$WORK/err"; then
  fail "ran with TRUBELIX_DATA_DIR pointing at an empty folder"
fi
grep -qF "$WORK/empty" "$WORK/err" || { cat "$WORK/err"; fail "the message does not name the folder given"; }
mv "$WORK/moved/share/trubelix" "$WORK/data-copy"
TRUBELIX_DATA_DIR="$WORK/data-copy" run_headless "$WORK/moved/bin/trubelix" override

# Without its data the game stops at once with the folders it looked in.
set +e
(cd "$WORK" && "$WORK/moved/bin/trubelix" --headless --frames 3) >/dev/null 2>"$WORK/err"
rc=$?
set -e
[ "$rc" -ne 0 ] || fail "ran without its data"
grep -qF "$WORK/moved/share/trubelix" "$WORK/err" || { cat "$WORK/err"; fail "the message does not name $WORK/moved/share/trubelix"; }
grep -q "TRUBELIX_DATA_DIR" "$WORK/err" || fail "the message does not say how to point at the data"
# Options that need no data still work.
"$WORK/moved/bin/trubelix" --version | grep -q '^trubelix ' || fail "--version needs the data"
echo "ok: install into a prefix"
