#!/bin/bash
# Runs every libFuzzer program of a fuzz build on its seed corpus and kept regressions.
#   fuzz/run.sh BUILD smoke RUNS [JOBS]     at most RUNS inputs per target, fixed seed, short
#                                           inputs, JOBS targets at a time
#   fuzz/run.sh BUILD long SECONDS [JOBS]   SECONDS per target, long inputs, JOBS at a time
# Each run keeps its log, and libFuzzer's artefact of a failing or slow input, in
# BUILD/fuzz-<mode>/<target>/, never in the working folder; a long run also keeps what it
# learns in its corpus there. A failing input is to be copied into fuzz/regressions/<target>/.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$1 mode=$2 amount=$3 jobs=${4:-1}
smoke_max_len=4096
# Beyond 64 KiB a mutated input costs more than it finds: a regression input of a megabyte
# (the million decimal digits) took a whole second per run and starved its target.
long_max_len=65536
# A smoke run is a check that `make test` makes, not a search: no target may take much longer
# than the slowest of the rest, whatever the machine. Its seeds and regressions start its runs,
# and every run keeps every check. libFuzzer cuts every input it loads from a folder to the
# -max_len given, kept inputs too: whole, they are replayed by ctest (fuzz_replay.*) and by a
# long run, up to its own max_len.
smoke_max_seconds=60

# Fewer runs for the targets whose every input costs far more than the rest, so that each
# takes some 15-30 s on an idle machine: the Arrow target converts every column under each
# of its hints and compares two routes each time (about 140 inputs a second, 50000 took it
# 365 s), the line editor's draws the line after each key (270 a second), and the data set
# target lays out and compares its tables (950 a second).
smoke_runs() {
  local name=$1 cap
  case $name in
    arrow_file_fuzzer) cap=4000 ;;
    line_editor_keys_fuzzer) cap=4000 ;;
    data_set_fuzzer) cap=20000 ;;
    *) cap=$amount ;;
  esac
  echo $((amount < cap ? amount : cap))
}

seed_folders() {
  local name=$1
  echo "$here/corpus/$name"
  [ -d "$here/regressions/$name" ] && echo "$here/regressions/$name"
  return 0
}

smoke() {
  local fuzzer=$1 name work
  name=$(basename "$fuzzer")
  work="$build/fuzz-smoke/$name"
  rm -rf "$work"
  mkdir -p "$work/corpus"
  local status=0
  "$fuzzer" -runs="$(smoke_runs "$name")" -max_total_time=$smoke_max_seconds -seed=1 \
    -max_len=$smoke_max_len -artifact_prefix="$work/" "$work/corpus" $(seed_folders "$name") \
    >"$work/log" 2>&1 || status=$?
  rm -rf "$work/corpus"
  if [ "$status" -ne 0 ]; then
    echo "fuzz smoke: $name: FAILED (status $status), see $work/log"
    tail -n 40 "$work/log"
    return 1
  fi
  echo "fuzz smoke: $name: $(tail -n 1 "$work/log")"
}

long() {
  local fuzzer=$1 name work
  name=$(basename "$fuzzer")
  work="$build/fuzz-long/$name"
  mkdir -p "$work/corpus"
  echo "fuzz long: $name for $amount s"
  local status=0
  "$fuzzer" -max_total_time="$amount" -max_len=$long_max_len -timeout=30 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" $(seed_folders "$name") \
    >"$work/log" 2>&1 || status=$?
  local runs cov
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]*' "$work/log" | tail -n 1 | cut -d' ' -f2)
  if [ "$status" -ne 0 ]; then
    echo "$name: FAILED (status $status), see $work/log"
    tail -n 40 "$work/log"
    return 1
  fi
  echo "$name: seconds $amount, runs ${runs:-?}, coverage ${cov:-?}"
}

fuzzers=()
for fuzzer in "$build"/fuzz/*_fuzzer; do
  [ -x "$fuzzer" ] && fuzzers+=("$fuzzer")
done

case $mode in
  smoke | long)
    export -f smoke smoke_runs long seed_folders
    export here build amount smoke_max_len smoke_max_seconds long_max_len
    printf '%s\n' "${fuzzers[@]}" | xargs -P "$jobs" -I{} bash -c "$mode"' "$1"' _ {} ;;
  *)
    echo "usage: $0 BUILD smoke RUNS [JOBS] | BUILD long SECONDS [JOBS]" >&2
    exit 2 ;;
esac
