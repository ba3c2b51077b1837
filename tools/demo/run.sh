#!/bin/sh
# The client against the bundled fake server: tools/demo/run.sh BUILD_DIR
set -eu

build=${1:?usage: tools/demo/run.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
server="$build/tools/fake_server/velmoran-fake-server"
client="$build/src/main/velmoran-client"
for program in "$server" "$client"; do
  [ -x "$program" ] || { echo "run.sh: $program is not built" >&2; exit 1; }
done

scratch=$(mktemp -d)
server_pid=
stop_server() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap stop_server EXIT INT TERM

"$server" "$here/demo.scenario" >"$scratch/port" &
server_pid=$!
# The server prints its port once it listens.
tries=0
until [ -s "$scratch/port" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 100 ] || ! kill -0 "$server_pid" 2>/dev/null; then
    echo "run.sh: the fake server did not start" >&2
    exit 1
  fi
  sleep 0.1
done
port=$(head -n 1 "$scratch/port")

statements='match (p:person) return p.name, p.age, p.city;
match (a:person)-[k:knows]->(b:person) return a.name, b.name, k.since;
match (p:person) return avg(p.age), count(p);'
echo "\$ velmoran-client --config-path tools/demo/client_config.toml -e 127.0.0.1:$port -q '...'"
"$client" --config-path "$here/client_config.toml" -e "127.0.0.1:$port" -q "$statements"
