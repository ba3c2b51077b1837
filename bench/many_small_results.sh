#!/bin/sh
# Many small results, each costing what it uses, printed to the null device
# (make_small_results.py writes them): a `-f` file of 10,000 one-row statements is to cost
# about what one statement of 10,000 one-row batches does, and one statement's 10,000 batches
# of 10 rows after a first batch of 2,000,000 rows about what they cost after a first batch of
# 10, beside what that large batch costs on its own. Each line gives the figures; the script
# fails when a run fails or costs more than 1.5 times the processor time it is compared with
# (wall time follows the load of the machine more than the client).
#   bench/many_small_results.sh BUILD_DIR     (a Release build with -DVELMORAN_BENCH=ON)
set -eu
. "$(dirname "$0")/lib.sh"
bench_init "${1:-}"
trap bench_cleanup EXIT INT TERM

python3 "$source_dir/bench/make_small_results.py" "$scratch"
within_all=yes

# Measures the scenario file NAME.scenario in the scratch folder, with the further client
# arguments given or else -q; prints the case DESCRIPTION with the figures and sets cpu_NAME.
run_case() {
  name=$1 description=$2
  shift 2
  serve_scenario "$scratch/$name.scenario"
  if [ $# -eq 0 ]; then set -- -q "match (n) return n"; fi
  line=$(cd "$scratch" && "$measure" "$client" -u bench -p bench -e "127.0.0.1:$port" \
    --config-path none.toml --batch-size 1000 "$@")
  stop_server
  echo "$description: cpu_ms=$(field "$line" cpu_ms) wall_ms=$(field "$line" elapsed_ms)" \
    "peak_rss_kib=$(field "$line" peak_rss_kib) exit=$(field "$line" exit)"
  [ "$(field "$line" exit)" = 0 ] || within_all=no
  eval "cpu_$name=$(field "$line" cpu_ms)"
}

# Whether COST milliseconds, named WHAT, are at most 1.5 times BASE milliseconds.
check() {
  within=yes
  [ $(($1 * 2)) -le $(($2 * 3)) ] || within=no
  [ "$within" = yes ] || within_all=no
  echo "$3: cpu_ms=$1 against $2, within 1.5 times: $within"
}

run_case statements "a -f file of 10,000 one-row statements" -f statements
run_case batches "one statement of 10,000 one-row batches"
run_case small_after_small "10,000 batches of 10 rows after one of 10 rows (MessagePack)"
run_case large "one batch of 2,000,000 rows and one of 10 (MessagePack)"
run_case small_after_large "10,000 batches of 10 rows after one of 2,000,000 rows (MessagePack)"
# The cpu_ variables are set by run_case.
# shellcheck disable=SC2154
check "$cpu_statements" "$cpu_batches" "10,000 statements beside 10,000 batches of one"
# shellcheck disable=SC2154
check $((cpu_small_after_large - cpu_large)) "$cpu_small_after_small" \
  "10,000 batches of 10 rows after a large one beside after a small one"

[ "$within_all" = yes ]
