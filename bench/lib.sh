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
  proxy="$build/bench/velmoran-one-byte-frames-proxy"
  arrow_rows="$source_dir/tests/fixtures/arrow/bench_rows.arrow"
  for program in "$server" "$client" "$measure" "$proxy"; do
    [ -x "$program" ] || { echo "$0: $program is not built" >&2; exit 1; }
  done
  scratch=$(mktemp -d)
  . "$source_dir/tools/fake_server/serve.sh"
}

proxy_pid=

stop_server() {
  if [ -n "$proxy_pid" ]; then
    kill "$proxy_pid" 2>/dev/null || true
    wait "$proxy_pid" 2>/dev/null || true
  fi
  proxy_pid=
  stop_fake_server
}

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

# The same for the scenario file FILE, under an address-space limit of KIB KiB when given.
#   measure_scenario FILE [KIB]
measure_scenario() {
  serve_scenario "$1"
  measure_served_client "${2:-}"
}

# Puts velmoran-one-byte-frames-proxy in front of the server just started: the server's DATA
# frames reach the client one byte each. Sets $port to the relay's.
serve_in_one_byte_frames() {
  : >"$scratch/proxy_port"
  "$proxy" "$port" >"$scratch/proxy_port" &
  proxy_pid=$!
  tries=0
  until [ -s "$scratch/proxy_port" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$proxy_pid" 2>/dev/null; then
      echo "$0: the relay did not start" >&2
      stop_server
      exit 1
    fi
    sleep 0.1
  done
  port=$(head -n 1 "$scratch/proxy_port")
}

# Prints the measure line of one run of the client on the server started last, under an
# address-space limit of KIB KiB when given.
#   measure_client_run [KIB]
measure_client_run() {
  # From the scratch folder, so that no configuration file of the machine is read.
  # dash, the sh of the machines this runs on, has ulimit -v.
  # shellcheck disable=SC3045
  (if [ -n "${1:-}" ]; then ulimit -v "$1"; fi && cd "$scratch" && exec "$measure" "$client" \
    -u bench -p bench -e "127.0.0.1:$port" --config-path none.toml --batch-size 1000 \
    -q "match (n) return n")
}

# The same, then stops the server.
#   measure_served_client [KIB]
measure_served_client() {
  line=$(measure_client_run "${1:-}")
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

# Whether the client's error stream ($scratch/stderr) holds an error line: «error: …» from a
# failed call, «Error: …» from a failed statement or run.
told_an_error() { grep -q '^[Ee]rror: ' "$scratch/stderr"; }

# Prints the case NAME with $line and whether its peak is below MIB MiB and, when given, its
# wall time below MS milliseconds and its processor time below CPU_MS; EXIT is the client's
# expected exit status, and an exit 1 must come with an error line. A case outside its bound
# also shows the start of the last line the client wrote on its error stream, and sets
# within_all=no.
#   report NAME MIB EXIT [MS [CPU_MS]]
report() {
  name=$1 mib=$2 exit_expected=$3 ms=${4:-} cpu_bound=${5:-}
  rss=$(field "$line" peak_rss_kib)
  wall=$(field "$line" elapsed_ms)
  within=yes
  [ "$rss" -lt $((mib * 1024)) ] || within=no
  [ -z "$ms" ] || [ "$wall" -lt "$ms" ] || within=no
  [ -z "$cpu_bound" ] || [ "$(field "$line" cpu_ms)" -lt "$cpu_bound" ] || within=no
  [ "$(field "$line" exit)" = "$exit_expected" ] || within=no
  [ "$exit_expected" != 1 ] || told_an_error || within=no
  bound="below $mib MiB${ms:+ and $ms ms}${cpu_bound:+ and $cpu_bound ms of cpu}"
  bound="$bound, exit $exit_expected"
  echo "$name: cpu_ms=$(field "$line" cpu_ms) wall_ms=$wall peak_rss_kib=$rss" \
    "exit=$(field "$line" exit); within its bound ($bound): $within"
  if [ "$within" = no ]; then
    # The caller's verdict.
    # shellcheck disable=SC2034
    within_all=no
    sed -n '$s/^/  the client said: /p' "$scratch/stderr" | cut -c 1-300
  fi
}

# The same for a case that the client may either read below MIB MiB (exit 0) or refuse
# (exit 1) below REFUSED_MIB MiB and, when given, REFUSED_MS milliseconds; a read is held to
# READ_MS milliseconds when that is given.
#   report_read_or_refused NAME MIB REFUSED_MIB [REFUSED_MS [READ_MS]]
report_read_or_refused() {
  if [ "$(field "$line" exit)" = 1 ]; then
    report "$1" "$3" 1 "${4:-}"
  else
    report "$1" "$2" 0 "${5:-}"
  fi
}

# The value of KEY in a measure line.
field() { echo "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"; }

# The median of the numbers given as arguments (the lower middle one of an even count).
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
