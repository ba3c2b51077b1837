#!/bin/sh
# Many batches against the fake server, printed to /dev/null: processor time, wall time and
# peak memory of the client for 10 and for 1,000 batches of 1,000 rows in each encoding.
# Each batch is released before the next one is asked for, so the peak must not grow with
# the number of batches: 1,000 batches may take at most 1.2 times the memory of 10.
# Then single answers far larger in print than in bytes (here and in memory_cases.sh), each
# within its bound of peak memory; what the client holds while it waits for a batch after a
# large one; the shell on many empty lines; answers whose cost is in how they are received,
# in whole frames and in frames of one byte (receive_cases.sh); answers under every
# address-space limit of a grid (address_space_grid.sh); the wall time of many small results
# (many_small_results.sh); and the Google Benchmark programs.
#   bench/run.sh BUILD_DIR     (a Release build with -DVELMORAN_BENCH=ON)
set -eu
. "$(dirname "$0")/lib.sh"
bench_init "${1:-}"
trap bench_cleanup EXIT INT TERM

flat=yes
printf '%-9s %-8s %-8s %-7s %-8s %s\n' encoding batches rows cpu_ms wall_ms peak_rss_kib
for encoding in $(bench_encodings); do
  for batches in 10 1000; do
    line=$(measure_client "$encoding" "$batches")
    if [ "$(field "$line" exit)" != 0 ]; then
      echo "$encoding: the client failed: $line" >&2
      exit 1
    fi
    printf '%-9s %-8s %-8s %-7s %-8s %s\n' "$encoding" "$batches" "$((batches * 1000))" \
      "$(field "$line" cpu_ms)" "$(field "$line" elapsed_ms)" "$(field "$line" peak_rss_kib)"
    eval "rss_$batches=$(field "$line" peak_rss_kib)"
  done
  # rss_10 and rss_1000 are set by the eval above.
  # shellcheck disable=SC2154
  if [ $((rss_1000 * 10)) -gt $((rss_10 * 12)) ]; then
    echo "$encoding: peak memory grows with the batches: $rss_1000 KiB for 1000, $rss_10 KiB for 10" >&2
    flat=no
  fi
done
[ "$flat" = yes ] && echo "peak memory is flat in every encoding (1000 batches at most 1.2x of 10)"

# A 64 KB answer of one tall cell beside one wide cell, whose table is a gigabyte: the
# client's peak memory is to follow its output buffer (below 64 MiB), not the table.
python3 "$source_dir/fuzz/regressions/make_costly_inputs.py" "$scratch/tall_beside_wide"
line=$(measure_scenario "$scratch/tall_beside_wide")
echo "tall beside wide (64 KB answer, 1 GB table): cpu_ms=$(field "$line" cpu_ms)" \
  "wall_ms=$(field "$line" elapsed_ms) peak_rss_kib=$(field "$line" peak_rss_kib) exit=$(field "$line" exit)"
if [ "$(field "$line" peak_rss_kib)" -ge 65536 ]; then
  echo "tall beside wide: the peak memory is not below 64 MiB" >&2
  flat=no
fi

# Three vertex schemas whose property defaults nest to the last level the reader accepts: the
# table grows with the depth, bounded by the nesting budget.
python3 "$source_dir/fuzz/regressions/make_costly_inputs.py" "$scratch/nested_catalog_defaults" \
  nested_catalog_defaults
line=$(measure_scenario "$scratch/nested_catalog_defaults")
echo "nested catalog defaults (24 KB answer, 213 MB table): cpu_ms=$(field "$line" cpu_ms)" \
  "wall_ms=$(field "$line" elapsed_ms) peak_rss_kib=$(field "$line" peak_rss_kib) exit=$(field "$line" exit)"

# What the client holds while it waits for the next batch after a first one of 10,000,000
# rows of one null: above what it holds after a first batch of one such row, at most the
# 64 MiB of freed memory that the allocator is left to keep.
for answer in wait_after_one_null wait_after_many_nulls; do
  python3 "$source_dir/fuzz/regressions/make_costly_inputs.py" "$scratch/$answer" "$answer"
  line=$(measure_held_while_waiting "$scratch/$answer")
  eval "${answer}_kib=$(field "$line" held_kib)"
  if [ "$(field "$line" exit)" != 0 ]; then
    echo "$answer: the client failed: $line" >&2
    flat=no
  fi
done
# Both are set by the eval above.
# shellcheck disable=SC2154
echo "held while waiting for the next batch: after 1 row ${wait_after_one_null_kib} KiB," \
  "after 10,000,000 rows (40 MB) ${wait_after_many_nulls_kib} KiB"
# shellcheck disable=SC2154
if [ "$wait_after_many_nulls_kib" -ge $((wait_after_one_null_kib + 65536)) ]; then
  echo "held while waiting: more than 64 MiB above what one row leaves" >&2
  flat=no
fi

# 80,000 empty lines and "quit" piped into the shell: each line is to cost what it holds, not
# what the entry holds by then (below one second).
awk 'BEGIN { for (i = 0; i < 80000; i++) print ""; print "quit" }' >"$scratch/blank_lines"
line=$(measure_shell "$scratch/blank_lines")
echo "shell, 80,000 empty lines: cpu_ms=$(field "$line" cpu_ms)" \
  "wall_ms=$(field "$line" elapsed_ms) exit=$(field "$line" exit)"
if [ "$(field "$line" exit)" != 0 ] || [ "$(field "$line" elapsed_ms)" -ge 1000 ]; then
  echo "shell, 80,000 empty lines: not done within one second" >&2
  flat=no
fi

"$source_dir/bench/memory_cases.sh" "$build" || flat=no
"$source_dir/bench/receive_cases.sh" "$build" || flat=no
"$source_dir/bench/address_space_grid.sh" "$build" || flat=no
"$source_dir/bench/many_small_results.sh" "$build" || flat=no

for program in "$build"/bench/velmoran_*_benchmark; do
  if [ -x "$program" ]; then "$program" --benchmark_min_time=0.2; fi
done
[ "$flat" = yes ]
