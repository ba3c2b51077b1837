#!/bin/bash
# Runs every libFuzzer program of a fuzz build on its seed corpus and kept regressions.
#   fuzz/run.sh BUILD smoke RUNS            RUNS inputs per target, fixed seed, short inputs
#   fuzz/run.sh BUILD long SECONDS [JOBS]   SECONDS per target, long inputs, JOBS at a time
# A long run keeps what it learns in BUILD/fuzz-long/<target>/corpus and writes a failing
# input into BUILD/fuzz-long/<target>/, to be copied into fuzz/regressions/<target>/.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$1 mode=$2 amount=$3 jobs=${4:-1}
smoke_max_len=4096
# Beyond 64 KiB a mutated input costs more than it finds: a regression input of a megabyte
# (the million decimal digits) took a whole second per run and starved its target.
long_max_len=65536

# A smoke pass runs fewer inputs of a target whose every input costs far more than the rest:
# the line editor's target draws the line after each key, so RUNS of 50000 took it 73-102 s.
# Its seeds and regressions are still replayed in full, and every run keeps every check.
smoke_runs() {
  local name=$1
  case $name in
    line_editor_keys_fuzzer) echo $((amount < 8000 ? amount : 8000)) ;;
    *) echo "$amount" ;;
  esac
}

seed_folders() {
  local name=$1
  echo "$here/corpus/$name"
  [ -d "$here/regressions/$name" ] && echo "$here/regressions/$name"
  return 0
}

smoke() {
  local fuzzer=$1 name scratch
  name=$(basename "$fuzzer")
  scratch=$(mktemp -d)
  echo "fuzz smoke: $name"
  if ! "$fuzzer" -runs="$(smoke_runs "$name")" -seed=1 -max_len=$smoke_max_len "$scratch" \
      $(seed_folders "$name") >"$scratch.log" 2>&1; then
    tail -n 40 "$scratch.log"
    rm -rf "$scratch" "$scratch.log"
    return 1
  fi
  tail -n 1 "$scratch.log"
  rm -rf "$scratch" "$scratch.log"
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
  smoke)
    for fuzzer in "${fuzzers[@]}"; do smoke "$fuzzer"; done ;;
  long)
    export -f long seed_folders
    export here build amount long_max_len
    printf '%s\n' "${fuzzers[@]}" | xargs -P "$jobs" -I{} bash -c 'long "$1"' _ {} ;;
  *)
    echo "usage: $0 BUILD smoke RUNS | BUILD long SECONDS [JOBS]" >&2
    exit 2 ;;
esac
