#!/usr/bin/env bash
# Five headless games play one round in a room on dum1 on a real server process, with a sixth,
# hostile client over the bare protocol (see hostile_client.cpp). Each game's pet walks and
# jumps, Dan's rides a board, Eve's starves. At the round's end every game holds the same scores
# (each owner's own changes, none of the forgeries), every pet's health is whole on every copy,
# each observer's copy of each remote pet stands within 0.2 m of its owner's pet, and the rider's
# copies ride. Usage: five_games.sh SERVER_EXE GAME_EXE DATA_DIR HOSTILE_EXE
set -uo pipefail
server=$1 game=$2 data=$3 hostile=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/rooms_server.sh"
start_rooms_server "$server"

# Name, role, score: each owner's own score change (the starver's eating break takes it back).
players="Alice:host:120 Bob:join:90 Cara:join:60 Dan:ride:30 Eve:starve:50"
nicks="Alice Bob Cara Dan Eve"
round=25

script() {  # NAME ROLE SCORE: the game's script on standard output
  local keep
  case $2 in
    host) keep="host|fed" ;;
    starve) keep="join|starve" ;;
    *) keep="join|fed|$2" ;;
  esac
  sed -e "s/@NICK@/$1/g" -e "s/@SCORE@/$3/g" -e "s/@ROUND@/$round/g" "$here/five_games.scn.in" |
    awk -v keep="^@($keep) " '/^@/ { if ($0 !~ keep) next; sub(/^@[a-z]+ /, "") } { print }'
  for n in 1 2 3 4 5; do echo "print room playerprop $n Kills"; done
  for other in $nicks; do
    if [ "$other" = "$1" ]; then echo "print position ${other}_Player"
    else echo "print position /$other/PetCarrier"; fi
    echo "expect field /$other PlayerDamage.currentHp == 100"
    echo "expect field /$other PlayerDamage.weKilled == false"
  done
  [ "$1" = Dan ] || echo "expect field /Dan/PetCarrier/Pet kockaskript.naSkatu == true"
  [ "$1" = Dan ] && echo "expect field Dan_Player/Pet kockaskript.naSkatu == true"
  echo "print field Room RoomMultiplayerMenu.leadingPlayer"
  echo "rooms await log contains KONEC"
}

pids=""
seed=0
for p in $players; do
  seed=$((seed + 1))
  IFS=: read -r name role score <<<"$p"
  script "$name" "$role" "$score" >"$tmp/$name.scn"
  "$game" --headless --data "$data" --scene hall --prefs "$tmp/$name.sqlite" --seed $seed \
    --set "rooms.server=127.0.0.1:$port" --script "$tmp/$name.scn" >"$tmp/$name.out" 2>"$tmp/$name.err" &
  pids="$pids $!"
done
"$hostile" "$port" pets 5 0.9 >"$tmp/hostile.out" 2>&1 & hpid=$!

status=0
i=0
for pid in $pids; do
  i=$((i + 1))
  wait "$pid" || { echo "five_games: game $i exited $?"; status=1; }
done
wait "$hpid" || { echo "five_games: the hostile client exited $?"; status=1; }
kill -TERM "$spid"; wait "$spid" || status=1; spid=""

for name in $nicks; do echo "--- $name"; cat "$tmp/$name.out"; done
echo "--- hostile"; cat "$tmp/hostile.out"
if [ $status -ne 0 ]; then
  for name in $nicks; do echo "--- $name log"; tail -30 "$tmp/$name.err"; done
  echo "--- server log"; tail -40 "$tmp/server.log"
fi

# The score table each game holds, by actor, and who each actor is.
declare -A actorOf
for name in $nicks; do
  actorOf[$name]=$(sed -n 's/^room actor = \([0-9]*\)$/\1/p' "$tmp/$name.out")
done
tables=$(for name in $nicks; do grep '^room playerprop [0-9] Kills = ' "$tmp/$name.out" | tr '\n' ' '; echo; done | sort -u)
if [ "$(printf '%s\n' "$tables" | grep -c .)" -ne 1 ]; then
  echo "five_games: the games hold different scores:"; printf '%s\n' "$tables"; status=1
fi
# Each owner's score as its own game saw it before the forgeries: its own change (a walk may
# have earned a level reward on top), the starver's taken back to 0; the table holds just that.
for p in $players; do
  IFS=: read -r name role score <<<"$p"
  own=$(sed -n 's/^room playerprop local Kills = //p' "$tmp/$name.out")
  got=$(sed -n "s/^room playerprop ${actorOf[$name]:-0} Kills = \(.*\)$/\1/p" "$tmp/Alice.out")
  if [ "$role" = starve ]; then ok=$([ "$own" = 0 ] && echo y)
  else ok=$(awk -v o="$own" -v s="$score" 'BEGIN { if (o != "" && o + 0 >= s + 0) print "y" }'); fi
  [ "$ok" = y ] && [ "$got" = "$own" ] ||
    { echo "five_games: $name (actor ${actorOf[$name]:-?}) had $own before the forgeries and ends with '$got'"; status=1; }
done
leaders=$(for name in $nicks; do sed -n 's/^field Room RoomMultiplayerMenu.leadingPlayer = //p' "$tmp/$name.out"; done | sort -u)
[ "$leaders" = '"Alice"' ] || { echo "five_games: the games' leaders: $(echo $leaders)"; status=1; }

# Each copy of a pet against its owner's: positions printed as x, y, z.
pos() {  # GAME PET
  local sel="/$2/PetCarrier"
  [ "$1" = "$2" ] && sel="${2}_Player"
  sed -n "s|^position $sel = ||p" "$tmp/$1.out" | tr -d '()[],' 
}
worst=0
for owner in $nicks; do
  read -r ox oy oz <<<"$(pos "$owner" "$owner")"
  for observer in $nicks; do
    [ "$observer" = "$owner" ] && continue
    read -r x y z <<<"$(pos "$observer" "$owner")"
    d=$(awk -v a="$ox" -v b="$oy" -v c="$oz" -v x="$x" -v y="$y" -v z="$z" \
      'BEGIN { if (a == "" || x == "") print "none"; else printf "%.3f", sqrt((a-x)^2 + (b-y)^2 + (c-z)^2) }')
    if [ "$d" = none ] || awk -v d="$d" 'BEGIN { exit !(d >= 0.2) }'; then
      echo "five_games: $observer's copy of $owner's pet is $d m from it"; status=1
    elif awk -v d="$d" -v w="$worst" 'BEGIN { exit !(d > w) }'; then worst=$d; fi
  done
done
echo "farthest copy from its owner's pet: $worst m"
grep -q "^hostile: sent \([0-9]*\) of \1 forged messages to 5 pets$" "$tmp/hostile.out" ||
  { echo "five_games: the hostile client did not send its forgeries"; status=1; }
refused=$(cat "$tmp"/*.err | grep -c "refused doSkore from actor 6\|refused DoDamage\|refused .* from actor 6")
echo "forged calls refused with a log line: $refused"
grep -q "^stopped$" "$tmp/server.log" || { echo "five_games: the server did not stop cleanly"; status=1; }
exit $status
