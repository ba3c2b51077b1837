# Shared by the benchmark scripts: the built programs, a fake server serving generated
# batches, and one measured run of the client against it.
#   . bench/lib.sh BUILD_DIR     (a Release build with -DVELMORAN_BENCH=ON)
# Leaves scratch space in $scratch; the caller's EXIT trap must call bench_cleanup.

bench_init() {
  build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
  source_dir=$(cd "$(dirname "$0")/.." && pwd)
  server="$build/tools/fake_server/velmoran-fake-server"
  client="$build/src/main/velmoran-client"
  measure="$build/bench/velmoran-measure"
  arrow_rows="$source_dir/tests/fixtures/arrow/bench_rows.arrow"
  for program in "$server" "$client" "$measure"; do
    [ -x "$program" ] || { echo "$0: $program is not built" >&2; exit 1; }
  done
  scratch=$(mktemp -d)
  . "$source_dir/tools/fake_server/serve.sh"
}

stop_server() { stop_fake_server; }

bench_cleanup() {
  stop_server
  rm -rf "$scratch"
}

# The encodings measured: protobuf, msgpack and, once its rows file is committed, arrow.
bench_encodings() {
  if [ -f "$arrow_rows" ]; then echo protobuf msgpack arrow; else echo protobuf msgpack; fi
}

# The scenario directive of BATCHES batches of 1,000 rows in ENCODING.
batches_directive() {
  case "$1" in
    arrow) echo "arrow-batches $2 $arrow_rows" ;;
    *) echo "batches $2 1000 $1" ;;
  esac
}

# Starts the fake server on a scenario of one login, BATCHES batches in ENCODING and a
# logout; sets $port.
start_server() {
  cat >"$scratch/scenario" <<SCENARIO
login
  text success: true session_id: 7 graph_id: 1
$(batches_directive "$1" "$2")
logout
  text status: 0
SCENARIO
  serve_scenario "$scratch/scenario"
}

# Starts the fake server on the scenario file FILE; sets $port.
serve_scenario() {
  serve_fake_server "$server" "$1" "$scratch/port" 600 || exit 1
}

# Prints "elapsed_ms=N cpu_ms=C peak_rss_kib=M exit=S" for one run of the client printing
# BATCHES batches of ENCODING to the null device.
measure_client() {
  start_server "$1" "$2"
  measure_served_client
}

# The same for the scenario file FILE.
measure_scenario() {
  serve_scenario "$1"
  measure_served_client
}

measure_served_client() {
  # From the scratch folder, so that no configuration file of the machine is read.
  line=$(cd "$scratch" && "$measure" "$client" -u bench -p bench -e "127.0.0.1:$port" \
    --config-path none.toml --batch-size 1000 -q "match (n) return n")
  stop_server
  echo "$line"
}

# Prints "held_kib=N exit=S" for one run of the client on the scenario file FILE, whose
# second batch the server holds back (make_costly_inputs.py's waits): N is the largest
# resident size of the client in the first second of that wait, sampled from /proc once the
# first batch's closing line is out.
measure_held_while_waiting() {
  serve_scenario "$1"
  rm -f "$scratch/output" "$scratch/first_batch_line"
  mkfifo "$scratch/output"
  grep --line-buffered '^batch@0 ' <"$scratch/output" >"$scratch/first_batch_line" &
  lines_pid=$!
  (cd "$scratch" && exec "$client" -u bench -p bench -e "127.0.0.1:$port" \
    --config-path none.toml -q "match (n) return n") >"$scratch/output" &
  client_pid=$!
  until [ -s "$scratch/first_batch_line" ] || ! kill -0 "$client_pid" 2>/dev/null; do
    sleep 0.05
  done
  held=0
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    rss=$(sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB$/\1/p' "/proc/$client_pid/status" \
      2>/dev/null || true)
    [ "${rss:-0}" -le "$held" ] || held=$rss
    sleep 0.1
  done
  status=0
  wait "$client_pid" || status=$?
  wait "$lines_pid" || true
  stop_server
  echo "held_kib=$held exit=$status"
}

# Prints a measure line for one run of the shell on the lines of the file FILE, against a
# server that answers the login and the logout; its history file goes to the scratch folder.
measure_shell() {
  cat >"$scratch/scenario" <<SCENARIO
login
  text success: true session_id: 7 graph_id: 1
logout
  text status: 0
SCENARIO
  serve_scenario "$scratch/scenario"
  line=$(cd "$scratch" && HOME="$scratch" "$measure" "$client" -u bench -p bench \
    -e "127.0.0.1:$port" --config-path none.toml <"$1")
  stop_server
  echo "$line"
}

# The value of KEY in a measure line.
field() { echo "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"; }

# The median of the numbers given as arguments (the lower middle one of an even count).
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
