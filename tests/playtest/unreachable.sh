#!/usr/bin/env bash
# The bot on a room whose second mouse sits on a pillar higher than any jump: it catches the
# first, marks the second unreachable with its position, and the run exits 1.
# Usage: unreachable.sh PAWBROOK DATA_DIR FIXTURE_SCENES WORK_DIR
set -uo pipefail
exe=$1 data=$(realpath "$2") scenes=$(realpath "$3") work=$4
rm -rf "$work" && mkdir -p "$work/data"
# The game's data with the fixture's scenes in place of the real ones.
for entry in "$data"/*; do
  [ "$(basename "$entry")" = scenes ] || ln -s "$entry" "$work/data/"
done
ln -s "$scenes" "$work/data/scenes"
out=$("$exe" --headless --autoplay --scene dum1 --seed 1 --data "$work/data" --prefs "$work/prefs.sqlite" 2>"$work/err")
rc=$?
echo "$out"
if [ $rc -ne 1 ]; then
  echo "expected exit 1, got $rc"; cat "$work/err"; exit 1
fi
grep -q "GIANT mouse on the pillar (Mice) at (3.00, 3.06, 3.00)" <<<"$out" || { echo "the pillar's mouse is not reported unreachable"; exit 1; }
grep -q "GIANT mouse on the floor" <<<"$out" && { echo "the floor's mouse is reported unreachable"; exit 1; }
grep -q "did not end" "$work/err" || { echo "no reason on stderr"; cat "$work/err"; exit 1; }
echo "unreachable object reported, exit 1, as expected"
