#!/bin/sh
# The instructions the client spends showing its batches, counted by callgrind: 100 batches of
# 1,000 rows in each encoding, from the fake server, with the count switched on only within
# show_batch, so that the connection and the waits do not blur it. Counts repeat for the same
# binary and input, whatever else the machine does, so two builds compare run against run.
#   bench/instructions.sh BUILD_DIR     (a Release build with -DVELMORAN_BENCH=ON)
set -eu
. "$(dirname "$0")/lib.sh"
bench_init "${1:-}"
trap bench_cleanup EXIT INT TERM
command -v valgrind >/dev/null || { echo "$0: valgrind is not installed" >&2; exit 1; }

printf '%-9s %s\n' encoding instructions
for encoding in $(bench_encodings); do
  start_server "$encoding" 100
  (cd "$scratch" && valgrind --tool=callgrind --callgrind-out-file="$scratch/callgrind.out" \
    --toggle-collect='velmoran::show_batch*' "$client" -u bench -p bench \
    -e "127.0.0.1:$port" --config-path none.toml --batch-size 1000 \
    -q "match (n) return n" >/dev/null 2>"$scratch/valgrind.log")
  stop_server
  printf '%-9s %s\n' "$encoding" \
    "$(sed -n 's/^summary: \([0-9]*\).*/\1/p' "$scratch/callgrind.out")"
done
