# Sourced by the process-level room tests. start_rooms_server SERVER_EXE makes the test's
# scratch folder $tmp (removed at exit, with the server stopped if it still runs), starts
# SERVER_EXE on a free port of 127.0.0.1 logging to $tmp/server.log, and sets $spid and $port;
# it ends the test when the server does not start.
cleanup_rooms_test() {
  [ -n "${spid:-}" ] && kill -TERM "$spid" 2>/dev/null
  rm -rf "$tmp"
}

start_rooms_server() {
  tmp=$(mktemp -d)
  spid=""
  trap cleanup_rooms_test EXIT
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
