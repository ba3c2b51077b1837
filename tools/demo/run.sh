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

. "$here/../fake_server/serve.sh"
scratch=$(mktemp -d)
finish() {
  stop_fake_server
  rm -rf "$scratch"
}
trap finish EXIT INT TERM

serve_fake_server "$server" "$here/demo.scenario" "$scratch/port" || exit 1

statements='match (p:person) return p.name, p.age, p.city;
match (a:person)-[k:knows]->(b:person) return a.name, b.name, k.since;
match (p:person) return avg(p.age), count(p);'
echo "\$ velmoran-client --config-path tools/demo/client_config.toml -e 127.0.0.1:$port -q '...'"
"$client" --config-path "$here/client_config.toml" -e "127.0.0.1:$port" -q "$statements"
