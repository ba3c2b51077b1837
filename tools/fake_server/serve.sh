# Starting and stopping the velmoran-fake-server program from shell scripts (make demo, the
# benchmarks). Source it, then:
#   serve_fake_server SERVER SCENARIO PORT_FILE [TRIES]   starts SERVER on SCENARIO and waits
#       (TRIES tenths of a second, 100 by default) until it has written its port to
#       PORT_FILE; sets $server_pid and $port, or says why and returns 1
#   stop_fake_server                                     stops it, if it runs

server_pid=

serve_fake_server() {
  : >"$3"
  "$1" "$2" >"$3" &
  server_pid=$!
  tries=0
  until [ -s "$3" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt "${4:-100}" ] || ! kill -0 "$server_pid" 2>/dev/null; then
      echo "$0: the fake server did not start" >&2
      stop_fake_server
      return 1
    fi
    sleep 0.1
  done
  port=$(head -n 1 "$3")
}

stop_fake_server() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  server_pid=
}
