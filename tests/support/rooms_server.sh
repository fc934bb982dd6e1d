# Sourced by the process-level room tests: starts SERVER_EXE on a free port of 127.0.0.1, logging
# to $tmp/server.log, and sets $spid and $port; exits the test when the server does not start.
# Usage: start_rooms_server SERVER_EXE (with $tmp set)
start_rooms_server() {
  "$1" --host 127.0.0.1 --port 0 --stats-interval 0 2>"$tmp/server.log" &
  spid=$!
  port=""
  for _ in $(seq 1 200); do
    port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$tmp/server.log")
    [ -n "$port" ] && return 0
    sleep 0.05
  done
  echo "$(basename "$0"): the server did not start"; cat "$tmp/server.log"; exit 1
}
