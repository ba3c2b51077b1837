#!/bin/sh
# The client under every address-space limit (ulimit -v) from 180,000 to 600,000 KiB, in steps
# of 20,000, on answers larger than what is left there (make_receive_answers.py writes them): a
# later message of 45 MB after a first row, valid answers of 45 MB, 120 MB, 500 MB and 1.48 GB
# (rows of a 1 MiB text) and a login answer of 100 MB (its graph name). Each run either prints
# (exit 0) or ends with exit 1 and an error line on its error stream; never a signal, never a
# silent exit 1. A login that finds no memory for its connection's thread says so on its line.
# Prints the grid of outcomes and each answer's error lines; fails when one run is neither.
#   bench/address_space_grid.sh BUILD_DIR     (a Release build with -DVELMORAN_BENCH=ON)
set -eu
. "$(dirname "$0")/lib.sh"
bench_init "${1:-}"
trap bench_cleanup EXIT INT TERM

answers="later_message_of_9_m_values rows_of_1_mib_43 rows_of_1_mib_115 rows_of_1_mib_477
rows_of_1_mib_1411 login_of_a_100_mb_graph_name"
limits=$(seq 180000 20000 600000)
mkdir "$scratch/grid"

# The outcome of the run in $line with its error stream in $scratch/stderr: "prints", "fails"
# (exit 1 with an error line) or what is wrong with it, marked by a "!".
outcome() {
  status=$(field "$line" exit)
  if [ "$status" = 0 ]; then
    echo prints
  elif [ "$status" = 1 ] && told_an_error; then
    echo fails
  elif [ "$status" = 1 ]; then
    echo silent!
  elif [ "$status" -gt 128 ]; then
    echo "SIG$((status - 128))!"
  else
    echo "exit$status!"
  fi
}

# One server plays an answer to every run: each of its calls is answered as often as there are
# limits, and a run that ends before a call leaves the same answer to the next run.
runs=$(echo "$limits" | wc -l)
for answer in $answers; do
  python3 "$source_dir/bench/make_receive_answers.py" "$scratch/$answer" "$answer"
  awk -v runs="$runs" '{ print } /^(login|query|logout)$/ { print "  repeat " runs }' \
    "$scratch/$answer" >"$scratch/$answer.repeated"
  serve_scenario "$scratch/$answer.repeated"
  for limit in $limits; do
    line=$(measure_client_run "$limit" 2>"$scratch/stderr")
    outcome >"$scratch/grid/$answer.$limit"
    sed -n '/^[Ee]rror: /{s/[0-9][0-9]*/N/g;p;q}' "$scratch/stderr" | cut -c 1-120 \
      >>"$scratch/grid/$answer.lines"
    field "$line" peak_rss_kib >"$scratch/grid/$answer.$limit.rss"
  done
  stop_server
  rm -f "$scratch/$answer" "$scratch/$answer".*
done

printf '%-9s %-13s %-13s %-13s %-13s %-13s %s\n' limit_kib "45 MB later" "45 MB" "120 MB" \
  "500 MB" "1.48 GB" "100 MB login"
for limit in $limits; do
  printf '%-9s' "$limit"
  for answer in $answers; do printf ' %-13s' "$(cat "$scratch/grid/$answer.$limit")"; done
  echo
done
for answer in $answers; do
  echo "$answer: largest peak $(sort -n "$scratch/grid/$answer".*.rss | tail -n 1) KiB;" \
    "its error lines (numbers as N), with the number of limits:"
  sort "$scratch/grid/$answer.lines" | uniq -c | sed 's/^/  /'
done

bad=$(cat "$scratch/grid"/*[0-9] | grep -c '!' || true)
total=$(cat "$scratch/grid"/*[0-9] | wc -l)
echo "address-space grid: $total runs, $bad neither printed nor failed with an error line" \
  "(bound: 0)"
[ "$bad" = 0 ]
