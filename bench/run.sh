#!/bin/sh
# Many batches against the fake server, printed to /dev/null: time and peak memory of the
# client for 10 and for 1,000 batches of 1,000 rows. Each batch is released before the next
# one is asked for, so the peak must not grow with the number of batches.
#   bench/run.sh BUILD_DIR     (a Release build with -DVELMORAN_BENCH=ON)
set -eu

build=$(cd "${1:?usage: bench/run.sh BUILD_DIR}" && pwd)
server="$build/tools/fake_server/velmoran-fake-server"
client="$build/src/main/velmoran-client"
measure="$build/bench/velmoran-measure"
for program in "$server" "$client" "$measure"; do
  [ -x "$program" ] || { echo "run.sh: $program is not built" >&2; exit 1; }
done

scratch=$(mktemp -d)
server_pid=
stop_server() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  server_pid=
}
trap 'stop_server; rm -rf "$scratch"' EXIT INT TERM

# Prints "elapsed_ms=N peak_rss_kib=M exit=S" for one run of the client over BATCHES batches.
measure_batches() {
  batches=$1
  cat >"$scratch/scenario" <<SCENARIO
login
  text success: true session_id: 7 graph_id: 1
batches $batches 1000
logout
  text status: 0
SCENARIO
  : >"$scratch/port"
  "$server" "$scratch/scenario" >"$scratch/port" &
  server_pid=$!
  tries=0
  until [ -s "$scratch/port" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 300 ] || ! kill -0 "$server_pid" 2>/dev/null; then
      echo "run.sh: the fake server did not start" >&2
      exit 1
    fi
    sleep 0.1
  done
  port=$(head -n 1 "$scratch/port")
  # From the scratch folder, so that no configuration file of the machine is read.
  line=$(cd "$scratch" && "$measure" "$client" -u bench -p bench -e "127.0.0.1:$port" \
    --config-path none.toml --batch-size 1000 -q "match (n) return n")
  stop_server
  case "$line" in
    *" exit=0") echo "$line" ;;
    *) echo "run.sh: the client failed: $line" >&2; exit 1 ;;
  esac
}

field() { echo "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"; }

small=$(measure_batches 10)
large=$(measure_batches 1000)
printf '%-8s %-10s %-12s %s\n' batches rows time_ms peak_rss_kib
printf '%-8s %-10s %-12s %s\n' 10 10000 "$(field "$small" elapsed_ms)" "$(field "$small" peak_rss_kib)"
printf '%-8s %-10s %-12s %s\n' 1000 1000000 "$(field "$large" elapsed_ms)" "$(field "$large" peak_rss_kib)"

small_rss=$(field "$small" peak_rss_kib)
large_rss=$(field "$large" peak_rss_kib)
# Flat: a hundred times the rows may cost at most a quarter more memory plus 4 MiB of noise.
limit=$((small_rss + small_rss / 4 + 4096))
if [ "$large_rss" -le "$limit" ]; then
  echo "peak memory is flat: ${large_rss} KiB for 1000 batches, ${small_rss} KiB for 10"
else
  echo "peak memory grows with the batches: ${large_rss} KiB for 1000, ${small_rss} KiB for 10" >&2
  exit 1
fi

if [ -x "$build/bench/velmoran_statement_benchmark" ]; then
  "$build/bench/velmoran_statement_benchmark" --benchmark_min_time=0.1
fi
