#!/bin/sh
# The client against the bundled fake server: tools/demo/run.sh BUILD_DIR [shell]
# runs the demo's statements, or with "shell" opens the interactive shell on the same data.
set -eu

build=${1:?usage: tools/demo/run.sh BUILD_DIR [shell]}
mode=${2:-}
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
if [ "$mode" = shell ]; then
  # The fake server does not read the statements: it gives its answers in turn.
  echo "The fake server answers these statements, in this order, whatever is typed:"
  echo "$statements"
  echo "Leave the shell with quit or Ctrl-D."
  echo "\$ velmoran-client --config-path tools/demo/client_config.toml -e 127.0.0.1:$port"
  "$client" --config-path "$here/client_config.toml" -e "127.0.0.1:$port"
else
  echo "\$ velmoran-client --config-path tools/demo/client_config.toml -e 127.0.0.1:$port -q '...'"
  "$client" --config-path "$here/client_config.toml" -e "127.0.0.1:$port" -q "$statements"
fi
