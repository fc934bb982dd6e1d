#!/usr/bin/env bash
# Two headless game processes meet in a room on a real server process: create, join, a call,
# a stream, properties, a leave. Usage: two_games.sh SERVER_EXE GAME_EXE DATA_DIR
set -uo pipefail
server=$1 game=$2 data=$3
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
spid=""
cleanup() {
  [ -n "$spid" ] && kill -TERM "$spid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

. "$here/../support/rooms_server.sh"
start_rooms_server "$server"

run() {  # NAME SCRIPT
  "$game" --headless --data "$data" --prefs "$tmp/$1.sqlite" --seed 1 --set "rooms.server=127.0.0.1:$port" \
    --script "$here/$2" >"$tmp/$1.out" 2>"$tmp/$1.err"
}
run host meet_host.scn & hpid=$!
run guest meet_guest.scn & gpid=$!
wait $hpid; hrc=$?
wait $gpid; grc=$?
kill -TERM "$spid"; wait "$spid"; src=$?; spid=""

status=0
for who in host guest; do
  echo "--- $who"; cat "$tmp/$who.out"
done
if [ $hrc -ne 0 ] || [ $grc -ne 0 ] || [ $src -ne 0 ]; then
  for who in host guest; do echo "--- $who log"; tail -40 "$tmp/$who.err"; done
  echo "--- server log"; cat "$tmp/server.log"
  echo "two_games: host exit $hrc, guest exit $grc, server exit $src"
  status=1
fi
grep -q "^stopped$" "$tmp/server.log" || { echo "two_games: the server did not stop cleanly"; status=1; }
exit $status
