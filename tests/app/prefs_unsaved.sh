#!/usr/bin/env bash
# A store the game can read but not write (here a prefs table without its primary key): the saved
# progress plays, and a run that ends with progress unsaved says so on stderr and exits 3, as
# --help documents. A writable store exits 0 with everything saved.
source "$(dirname "$0")/common.bash"
"$BIN" --help | grep -q "3 the run ended with progress" || fail "--help does not document exit status 3"
store="$WORK/prefs.sqlite3"
python3 - "$store" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE prefs(key TEXT NOT NULL, value INTEGER NOT NULL)")
db.executemany("INSERT INTO prefs VALUES(?, ?)", [("level", 7), ("coin", 5000)])
db.commit()
PY
set +e
"$BIN" --headless --autoplay --levels 1 --seed 5 --prefs "$store" >"$WORK/out" 2>"$WORK/err"
rc=$?
set -e
[ "$rc" -eq 3 ] || { cat "$WORK/err" >&2; fail "exited $rc, expected 3"; }
grep -q '"level":7' "$WORK/out" || fail "did not play the saved level 7: $(cat "$WORK/out")"
grep -q "preference value(s) could not be saved to $store" "$WORK/err" || fail "no unsaved message: $(cat "$WORK/err")"
! grep -q "not an error" "$WORK/err" || fail "a meaningless error text"
[ "$(python3 -c 'import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute("SELECT group_concat(key||\"=\"||value) FROM prefs").fetchone()[0])' "$store")" = "level=7,coin=5000" ] \
  || fail "the unwritable store was changed"

good="$WORK/good.sqlite3"
"$BIN" --headless --autoplay --levels 2 --seed 5 --prefs "$good" >"$WORK/out" 2>"$WORK/err" || fail "a writable store exited $?"
[ "$(python3 -c 'import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute("SELECT value FROM prefs WHERE key=\"level\"").fetchone()[0])' "$good")" = "2" ] \
  || fail "the writable store does not hold level 2"
echo "ok: unsaved progress exits 3"
