#!/usr/bin/env bash
# Three headless games play one room on a real server process: one makes a house on dum1 from
# the lobby panel, one joins it by name from the panel's list, one joins late at random from the
# menu; all see the same players and food, the round ends for all at one service time with the
# same winner, and every game is back in the menu. Usage: three_games.sh SERVER_EXE GAME_EXE DATA_DIR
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
  "$game" --headless --data "$data" --prefs "$tmp/$1.sqlite" --seed "$3" --set "rooms.server=127.0.0.1:$port" \
    --set online.roundDuration=12 --script "$here/$2" >"$tmp/$1.out" 2>"$tmp/$1.err"
}
run host room_host.scn 1 & hpid=$!
run byname room_byname.scn 2 & bpid=$!
run random room_random.scn 3 & rpid=$!
wait $hpid; hrc=$?
wait $bpid; brc=$?
wait $rpid; rrc=$?
kill -TERM "$spid"; wait "$spid"; src=$?; spid=""

status=0
games="host byname random"
for who in $games; do
  echo "--- $who"; cat "$tmp/$who.out"
done
if [ $hrc -ne 0 ] || [ $brc -ne 0 ] || [ $rrc -ne 0 ] || [ $src -ne 0 ]; then
  for who in $games; do echo "--- $who log"; tail -40 "$tmp/$who.err"; done
  echo "--- server log"; cat "$tmp/server.log"
  echo "three_games: exits host $hrc, byname $brc, random $rrc, server $src"
  status=1
fi
# Every game names the same winner, says KONEC and ends its round at the same service time.
winners=$(for who in $games; do grep -h ' is Winner\.\.\. Restarting$' "$tmp/$who.err" | tail -1; done | sort -u)
if [ "$(printf '%s\n' "$winners" | grep -c .)" -ne 1 ] || [ "$winners" != "Alice is Winner... Restarting" ]; then
  echo "three_games: the games named different winners, or not Alice:"; printf '%s\n' "$winners"; status=1
fi
for who in $games; do
  grep -qx "KONEC" "$tmp/$who.err" || { echo "three_games: $who did not log KONEC"; status=1; }
done
ends=$(for who in $games; do sed -n 's/^round over at service time \([0-9.]*\)$/\1/p' "$tmp/$who.err"; done)
echo "round ends (service time): $(echo $ends)"
if [ "$(printf '%s\n' "$ends" | grep -c .)" -ne 3 ] || ! printf '%s\n' "$ends" | awk 'NR==1{lo=$1;hi=$1} {if($1<lo)lo=$1; if($1>hi)hi=$1} END{exit !(hi-lo<0.1)}'; then
  echo "three_games: the rounds did not end within 0.1 s of each other"; status=1
fi
grep -q "^stopped$" "$tmp/server.log" || { echo "three_games: the server did not stop cleanly"; status=1; }
exit $status
