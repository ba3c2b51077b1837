#!/bin/sh
# The client's peak memory on answers whose cost lies in how it receives them rather than in
# their table (make_receive_answers.py writes them), printed to the null device. Later messages
# of a call and the data set of a call that fails after it are checked, not built. Valid
# answers print within their bound: a 1.26 GB answer, one row of one array of 40 M values, a
# data set beside a `data` field of 1.1 GB that nothing reads. A logout answer of 1 GB, which
# nothing reads either, costs below 200 MiB. An answer that cannot be held under an
# address-space limit is a failed call, with its error line. Valid answers of 20.6 MB and
# 100 MB and a login answer of 100 MB sent in DATA frames of one byte each (the relay
# velmoran-one-byte-frames-proxy cuts them) print or fail with their error line, never a
# signal. Each line gives the figures and whether they are within the case's bound; the
# script fails when one is not.
#   bench/receive_cases.sh BUILD_DIR     (a Release build with -DVELMORAN_BENCH=ON)
set -eu
. "$(dirname "$0")/lib.sh"
bench_init "${1:-}"
trap bench_cleanup EXIT INT TERM

within_all=yes

# Writes the answer NAME of make_receive_answers.py into the scratch folder.
write_answer() {
  python3 "$source_dir/bench/make_receive_answers.py" "$scratch/$1" "$1"
}

# Removes the answer NAME and its message files.
remove_answer() {
  rm -f "$scratch/$1" "$scratch/$1".*
}

# Measures the answer NAME, under an address-space limit of KIB KiB when given; sets $line.
#   measure_receive_case NAME [KIB]
measure_receive_case() {
  write_answer "$1"
  line=$(measure_scenario "$scratch/$1" "${2:-}" 2>"$scratch/stderr")
  remove_answer "$1"
}

# The size of the answer NAME's message files together, in MiB, rounded up.
answer_mib() {
  cat "$scratch/$1".* | wc -c | awk '{ print int(($1 + 1048575) / 1048576) }'
}

measure_receive_case later_message_of_9_m_values
report "a one-row answer, then a later message of 9 M small values (45 MB)" 400 0
measure_receive_case later_message_of_4_mi_empty_properties
report "a one-row answer, then a later message of 4 Mi + 1 empty properties (8.4 MB)" 400 0
measure_receive_case data_set_then_status_13
report "a data set of 4 Mi + 1 empty properties, then status 13 (8.4 MB)" 400 1
measure_receive_case data_set_then_a_broken_tail
report "the same data set, then a byte of wire type 7 in its message (8.4 MB)" 400 1

# A valid answer is held once beside gRPC's buffer of it, and printed within twice its size
# and 200 MiB.
measure_receive_case rows_of_1_mib_1200
report "1,200 rows of a 1 MiB text (protobuf, 1.26 GB)" $((2 * 1201 + 200)) 0

# A repeated field is sized from its count: 40 M items of 40 bytes are held once, not grown
# into by doubling. The batch's budget (2 GiB) and 100 MiB more.
measure_receive_case array_of_40_m_i32
report "one row of one array of 40 M value_i32 (protobuf, 160 MB)" $((2048 + 100)) 0

# A `data` field beside a data set is read by nothing and kept not at all.
write_answer data_of_1_1_gb_beside_a_data_set
data_mib=$(answer_mib data_of_1_1_gb_beside_a_data_set)
line=$(measure_scenario "$scratch/data_of_1_1_gb_beside_a_data_set" 2>"$scratch/stderr")
remove_answer data_of_1_1_gb_beside_a_data_set
report "a one-row data set beside a data field of 1.1 GB ($data_mib MiB)" \
  $((2 * data_mib + 200)) 0

# The logout's answer is read by nothing: its call is bounded by what it needs, and its
# failure leaves the run's outcome that of its statement.
measure_receive_case logout_of_a_1_gb_message
report "a logout answer whose message is 1 GB, after a one-row answer" 200 0

# Under an address-space limit that cannot hold an answer of 472 MB twice, it is a failed call:
# an error line and exit 1, not a signal.
measure_receive_case rows_of_1_mib_450 600000
report "450 rows of a 1 MiB text (472 MB) under ulimit -v 600000, refused" 600 1
sed -n '/^[Ee]rror: /{s/^/  its error line: /p;q}' "$scratch/stderr" | cut -c 1-200

# The relay changes nothing the client sees: a small answer prints the same table through it.
# Run from the scratch folder, so that no configuration file of the machine is read.
print_answer() {
  (cd "$scratch" && exec "$client" -u bench -p bench -e "127.0.0.1:$port" \
    --config-path none.toml -q "match (n) return n") 2>&1 | grep '^[|+]' >"$1" || true
  stop_server
}
write_answer rows_of_1_kib_3
serve_scenario "$scratch/rows_of_1_kib_3"
print_answer "$scratch/direct"
serve_scenario "$scratch/rows_of_1_kib_3"
serve_in_one_byte_frames
print_answer "$scratch/relayed"
remove_answer rows_of_1_kib_3
if cmp -s "$scratch/direct" "$scratch/relayed" && grep -q xxxx "$scratch/direct"; then
  echo "3 rows of a 1 KiB text in DATA frames of one byte: printed as sent in whole frames"
else
  echo "3 rows of a 1 KiB text in DATA frames of one byte: not printed as sent in whole frames"
  within_all=no
fi

# gRPC keeps some bookkeeping for every frame beside the message: a valid answer in frames of
# one byte, under ulimit -v 1000000, either prints or is a failed call with its error line,
# never a signal. Its peak is shown, not bounded: the limit holds it.
#   measure_in_one_byte_frames NAME DESCRIPTION
measure_in_one_byte_frames() {
  write_answer "$1"
  serve_scenario "$scratch/$1"
  serve_in_one_byte_frames
  line=$(measure_served_client 1000000 2>"$scratch/stderr")
  remove_answer "$1"
  outcome=no
  case "$(field "$line" exit)" in
    0) outcome=yes ;;
    1) if told_an_error; then outcome=yes; fi ;;
  esac
  echo "$2 in DATA frames of one byte, ulimit -v 1000000: cpu_ms=$(field "$line" cpu_ms)" \
    "wall_ms=$(field "$line" elapsed_ms) peak_rss_kib=$(field "$line" peak_rss_kib)" \
    "exit=$(field "$line" exit); printed, or failed with an error line: $outcome"
  sed -n '/^[Ee]rror: /{s/^/  its error line: /p;q}' "$scratch/stderr" | cut -c 1-200
  if [ "$outcome" = no ]; then
    within_all=no
    sed -n '$s/^/  the client said: /p' "$scratch/stderr" | cut -c 1-300
  fi
}
measure_in_one_byte_frames rows_of_1_kib_20000 "20,000 rows of a 1 KiB text (20.6 MB)"
measure_in_one_byte_frames rows_of_1_mib_95 "95 rows of a 1 MiB text (99.6 MB)"
measure_in_one_byte_frames login_of_a_100_mb_graph_name "a login answer of a 100 MB graph name"

[ "$within_all" = yes ]
