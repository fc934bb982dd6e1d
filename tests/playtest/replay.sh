#!/usr/bin/env bash
# One seed, one run: the bot plays the first house twice with the same seed, and the report line
# and the path picture come out byte for byte the same. Usage: replay.sh PAWBROOK DATA_DIR WORK_DIR
set -uo pipefail
exe=$1 data=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
for run in a b; do
  "$exe" --headless --autoplay --scene dum1 --seed 5 --data "$data" --prefs "$work/$run.sqlite" \
    --autoplay-svg "$work/$run.svg" >"$work/$run.line" 2>/dev/null || { echo "run $run did not end the level"; exit 1; }
done
cmp "$work/a.line" "$work/b.line" || { echo "the report lines differ"; diff "$work/a.line" "$work/b.line"; exit 1; }
cmp "$work/a.svg" "$work/b.svg" || { echo "the walked paths differ"; exit 1; }
echo "two runs of seed 5: the same report and path"
