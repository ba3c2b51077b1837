#!/bin/sh
# The client's peak memory on single answers whose tables or buffers are far larger than their
# bytes, printed to the null device: the Arrow files that make_crafted_fixtures.py keeps as
# regression inputs of the Arrow fuzz target, those that make_arrow_inputs.py keeps there (the
# four whose buffers of 1000 MiB no valid row reaches, the five whose valid rows use only a
# few bytes far into buffers of hundreds of MiB, the three refused for what their values
# would keep, the three whose views show far more than their buffers keep, the valid list of
# 2^28 Null items, and the null struct and null path over fields of 900 MiB), the three that
# make_arrow_inputs.py writes here, too large to keep (millions of rows, valid and null by
# turns, each valid one a range of its own), the eight whose reading costs more than the
# bytes their rows keep (validity joined, batches joined, types and batches repeated, a wide
# decompression window), also written here, three Int64 columns of 700 MiB joined from their
# batches, written here too, a column and a list of 900 views of one 1 MiB text, also written
# here, 1,000 MessagePack rows of nested schema defaults,
# three single rows past what a row may hold, three single cells whose text expands past it (a
# label shown four times, escapes, repaired bytes), four rows whose columns are together far
# wider than one row, and seven single cells of a few KB, also written by make_arrow_inputs.py,
# whose values take far more memory than their text, held to the batch's memory budget (a
# JSON document of 50 M and of 400 M elements inside a text under the schema hint, and of 50 M
# inside a vertex's property, a vertex's string of 900 MiB, 40 M edge keys, a polygon of 67 M
# empty rings and one whose text is all a row may hold). Each line gives the figures and
# whether they are within the case's bound; the script fails when one is not.
#   bench/memory_cases.sh BUILD_DIR     (a Release build with -DVELMORAN_BENCH=ON)
set -eu
. "$(dirname "$0")/lib.sh"
bench_init "${1:-}"
trap bench_cleanup EXIT INT TERM

regressions="$source_dir/fuzz/regressions/arrow_file_fuzzer"
within_all=yes

# One answer carrying the Arrow file FILE and, when given, the metadata file META; sets $line.
#   measure_arrow_file FILE [META]
measure_arrow_file() {
  cat >"$scratch/scenario" <<SCENARIO
login
  text success: true session_id: 7 graph_id: 1
arrow-batches 1 $1 ${2:-}
logout
  text status: 0
SCENARIO
  line=$(measure_scenario "$scratch/scenario" 2>"$scratch/stderr")
}

# The same for the answer NAME, too large to keep, that make_arrow_inputs.py writes, under the
# hints it writes beside it, if any.
measure_written_arrow_file() {
  python3 "$source_dir/fuzz/regressions/make_arrow_inputs.py" "$scratch/$1" "$1"
  if [ -f "$scratch/$1.meta" ]; then
    measure_arrow_file "$scratch/$1" "$scratch/$1.meta"
  else
    measure_arrow_file "$scratch/$1"
  fi
  rm -f "$scratch/$1" "$scratch/$1.meta"
}

measure_arrow_file "$regressions/zstd_gib_for_64_rows"
report "1 GiB of zstd zeros for a 64-row column (33 KB)" 96 1
measure_arrow_file "$regressions/null_rows_in_16_batches"
report "16 batches of 65,536 Null rows" 64 0
measure_arrow_file "$regressions/null_columns_100"
report "65,536 rows of 100 Null columns" 64 0
measure_arrow_file "$regressions/zstd_zero_rows_8mi"
report "8 Mi rows of zstd zeros (2.5 KB)" 160 0
measure_arrow_file "$regressions/zstd_two_gib_announced"
report "a refused file announcing 2 x 1 GiB (66 KB)" 64 1 500
measure_arrow_file "$regressions/null_text_over_1000_mib"
report "one null text over 1000 MiB of zstd data (32 KB)" 96 0 5000
measure_arrow_file "$regressions/views_beside_1000_mib_unreferred"
report "a view column beside 1000 MiB of data it does not refer to (32 KB)" 96 0 5000
measure_arrow_file "$regressions/shared_views_of_13_bytes_65536"
report "65,536 views of 13 bytes into 1000 MiB of data (33 KB)" 96 0 5000
measure_arrow_file "$regressions/null_list_over_1000_mib_of_items"
report "one null list over 1000 MiB of zstd items (33 KB)" 96 0 5000
measure_arrow_file "$regressions/null_text_over_900_mib_between_valid_texts"
report "a valid text after a null one over 900 MiB of zstd data (29 KB)" 96 0 5000
measure_arrow_file "$regressions/null_texts_over_250_mib_in_4_columns"
report "4 text columns, each a valid text after a null one over 250 MiB (33 KB)" 96 0 5000
measure_arrow_file "$regressions/view_of_the_last_13_bytes_of_900_mib"
report "a view of the last 13 bytes of 900 MiB of zstd data (29 KB)" 96 0 5000
measure_arrow_file "$regressions/views_of_the_last_13_bytes_of_100_mib_in_10_batches"
report "10 batches, each a view of the last 13 bytes of 100 MiB (36 KB)" 96 0 5000
measure_arrow_file "$regressions/null_list_over_900_mib_before_a_valid_list"
report "a valid list after a null one over 900 MiB of zstd items (29 KB)" 96 0 5000
measure_arrow_file "$regressions/two_columns_keeping_2_gib"
report "a refused file whose 2 x 1 GiB of values would all be kept (66 KB)" 64 1 1000
measure_arrow_file "$regressions/second_batch_past_the_kept_budget"
report "a refused file of 2 batches of 768 MiB of values to keep (50 KB)" 64 1 1000
measure_arrow_file "$regressions/third_column_past_the_kept_budget"
report "a refused file of 3 columns of 384 MiB of values to keep (37 KB)" 64 1 1000

# Views that show the same raw bytes again and again, the reader keeping them once and a place
# for each view (a run of views of the same bytes listed once), printed (1.5 GiB and 2 GB);
# inline views whose places pass what the reader may keep, refused before their views are
# decompressed; lists of more items than bytes, valid rows each a range of its own, and null
# structs over fields that span hundreds of MiB.
measure_arrow_file "$regressions/views_of_one_raw_64_kib_24576"
report "24,576 views of one raw 64 KiB, beside 1536 MiB unreferred (115 KB)" 64 0
measure_arrow_file "$regressions/views_of_one_raw_1000_bytes_2000000"
report "2,000,000 views of one raw 1000 bytes, beside 2 GiB unreferred (71 KB)" 128 0
measure_arrow_file "$regressions/inline_views_of_12_bytes_44739242"
report "44,739,242 inline views of 12 bytes in one zstd views buffer, refused (66 KB)" 64 1 1000
measure_arrow_file "$regressions/valid_list_of_2_pow_28_nulls"
report_read_or_refused "one valid list of 2^28 Null items, beside 64 MiB unreferred (2.8 KB)" \
  1088 64 1000
measure_written_arrow_file alternating_texts_4mi
report "4 Mi texts, valid and null by turns, the valid ones apart (zstd, 17 MB)" 142 0 725
measure_written_arrow_file alternating_texts_16mi
report "16 Mi texts, valid and null by turns, the valid ones apart (zstd, 67 MB)" 511 0 2735
measure_written_arrow_file alternating_int64_lists_16mi
report "16 Mi Int64 lists, valid and null by turns, the valid ones apart (zstd, 67 MB)" 511 0
measure_arrow_file "$regressions/null_struct_over_900_mib_of_list_items"
report "one null struct whose list field spans 900 MiB of zstd items (29 KB)" 96 0 5000
measure_arrow_file "$regressions/null_path_over_900_mib_of_steps"
report "one null path whose sub-paths span 900 MiB of zstd steps (30 KB)" 96 0 5000

# What reading a file costs beyond the bytes its rows keep: validity made at the join for
# batches that had none, a column's batches held at once as they are joined, the schema's
# types in every batch or shared by the fields, one batch listed again and again by the
# footer, the window a zstd frame asks for. Each is read within 1 GiB and 64 MiB or refused; where the need is known
# before it is spent (the types, the listed batch), read or refused below 96 MiB and 1 s.
# Structs of no fields and a Timestamp column do not convert: read or refused, those end in
# exit 1 after the reader is done.
measure_written_arrow_file fieldless_structs_2048_over_2_mi_rows
report_read_or_refused "2,048 structs of no fields over 2 Mi rows, nulls in batch 0 (254 KB)" \
  1088 1088
measure_written_arrow_file fieldless_structs_512_then_64_empty_batches
report_read_or_refused "512 structs of no fields, nulls in batch 0, 64 empty batches (1.1 MB)" \
  1088 1088
measure_written_arrow_file int64_of_1016_mib_joined_to_one_row
report_read_or_refused "1016 MiB of zstd Int64 zeros joined to a batch of one row (33 KB)" \
  1088 1088
measure_written_arrow_file fieldless_structs_16_before_int64_of_100_mi_rows
report_read_or_refused "16 structs of no fields, then 100 Mi Int64 rows joined last (28 KB)" \
  1088 1088
measure_written_arrow_file timestamp_zone_of_1_mib_in_1024_empty_batches
report_read_or_refused "a Timestamp of a 1 MiB time zone in 1,024 empty batches (1.2 MB)" \
  96 96 1000 1000
measure_written_arrow_file one_batch_of_65536_buffers_listed_400_times
report_read_or_refused "one batch of 65,536 empty buffers listed 400 times (1.06 MB)" \
  96 96 1000 1000
measure_written_arrow_file timestamp_zone_of_64_kib_shared_by_20000_columns
report_read_or_refused "20,000 Timestamps of one 64 KiB time zone the file holds once (1.3 MB)" \
  96 96 1000 1000
measure_written_arrow_file int64_of_1000_mib_in_a_128_mib_zstd_window
report_read_or_refused "1000 MiB of zstd Int64 zeros in one frame of a 128 MiB window (32 KB)" \
  1088 1088

# Record batches joined: the first batch's values grow by each batch just before it is
# appended and the batch is let go after, so that the join holds the joined column and one
# batch: 700 MiB in batches of 35 or 70 MiB are read within 1 GiB; 8 MiB then 692 MiB would
# hold 1.4 GiB and are refused, once both batches' values are held.
measure_written_arrow_file int64_of_700_mib_in_20_batches_of_35
report "700 MiB of zstd Int64 zeros in 20 batches of 35 MiB (27 KB)" 1088 0
measure_written_arrow_file int64_of_700_mib_in_10_batches_of_70
report "700 MiB of zstd Int64 zeros in 10 batches of 70 MiB (25 KB)" 1088 0
measure_written_arrow_file int64_of_8_mib_then_692_mib
report "8 MiB of zstd Int64 zeros, then 692 MiB, a join past 1 GiB, refused (23 KB)" 1088 1

# 900 views of one 1 MiB text: the reader holds the text once and 12 bytes a view. As 900 rows
# of a column they print one at a time; as one row of a list, 900 MiB in print, the row is
# refused by the row bound before its cell is made.
measure_written_arrow_file column_of_900_views_of_one_1_mib_text
report "900 rows, each a view of one 1 MiB text (zstd, 15 KB)" 64 0
measure_written_arrow_file list_of_900_views_of_one_1_mib_text
report "one row of a list of 900 views of one 1 MiB text, refused (zstd, 15 KB)" 160 1

# Single cells whose least text passes what a row may hold: each is refused before any of its
# values exists, in time that does not grow with its items, holding what the reader holds of
# the answer (the WKB's 172 MiB and the decimal's 120 MiB are the cells' own bytes). Those
# that pass are written within a small multiple of their text, and a failure converts nothing
# twice.
measure_written_arrow_file null_items_100_mi_in_one_list
report "a list of 100 M Null items, 600 MB in print (0.9 KB)" 160 1 "" 3000
measure_written_arrow_file null_items_240_mi_in_one_list
report "a list of 240 M Null items, 1.4 GB in print (1.5 KB)" 160 1 "" 3000
measure_written_arrow_file geometry_collection_of_20_m_empty_members
report "a GeometryCollection of 20 M empty members, 172 MiB of WKB (17 KB)" 240 1 "" 3000
measure_written_arrow_file big_decimal_of_120_mib
report "a decimal of 120 MiB of bytes, 303 M digits (4.7 KB)" 160 1 "" 3000
measure_written_arrow_file big_decimal_of_16_mib
report_read_or_refused "a decimal of 16 MiB of bytes, 40 M digits (1.3 KB)" 512 160
measure_written_arrow_file json_of_25_m_numbers
report "a JSON cell of 25 M numbers, 50 MB (5 KB)" 512 0
json_cpu=$(field "$line" cpu_ms)
measure_written_arrow_file json_of_25_m_numbers_the_last_invalid
report "the same JSON cell, its last number invalid (5 KB)" 512 1
if [ "$(field "$line" cpu_ms)" -gt $((json_cpu * 3 / 2)) ]; then
  echo "  the invalid JSON cell took more than 1.5 times the processor time of the valid one"
  within_all=no
fi
measure_written_arrow_file uuid_of_160_mib
report "a uuid cell of 160 MiB, its failure quoting a few KiB of it (5.6 KB)" 200 1
uuid_error_bytes=$(wc -c <"$scratch/stderr")
echo "  its error stream: $uuid_error_bytes bytes"
[ "$uuid_error_bytes" -le $((4 << 20)) ] || within_all=no

python3 "$source_dir/fuzz/regressions/make_costly_inputs.py" "$scratch/deep_catalog_rows" \
  deep_catalog_rows
line=$(measure_scenario "$scratch/deep_catalog_rows" 2>"$scratch/stderr")
report "1,000 rows of nested schema defaults (MessagePack, 910 KB)" 96 0

# The benchmark answer NAME of make_costly_inputs.py, measured; sets $line.
measure_costly_answer() {
  python3 "$source_dir/fuzz/regressions/make_costly_inputs.py" "$scratch/$1" "$1"
  line=$(measure_scenario "$scratch/$1" 2>"$scratch/stderr")
}

# Single rows whose text would pass what one row may hold (256 MiB): each is refused as soon as
# it passes, its memory following the row bound (below 1.2 times it and 64 MiB), not the row.
# The protobuf schema also keeps its 4 Mi properties decoded, 224 bytes each.
measure_costly_answer schema_of_empty_properties
report "a vertex schema of 4 Mi empty properties, 2.5 GB in print (protobuf, 8 MB)" 1400 1 6000
measure_costly_answer deep_schema_over_empty_values
report "a schema 1,000 levels deep over 40,000 empty values, 916 MB in print (MessagePack, 48 KB)" \
  371 1 3000
measure_costly_answer keys_of_one_long_label
report "1,000 vertex keys each labelled by 1 MiB, 5.2 GB in print (MessagePack, 1 MB)" 371 1 3000

# Single cells whose text grows from the answer's by several bytes for one: each writer stops
# within a piece past the row bound, inside the text that passes it, so that such a row costs
# the answer's bytes, as decoded, and the table's 264 MiB of text, not what it would print.
measure_costly_answer path_of_one_long_label
report "a path showing a label of 150 MB four times, 600 MB in print (MessagePack, 150 MB)" \
  720 1
measure_costly_answer schema_of_one_escaped_name
report "a vertex schema named by 100 MB of 7F, 600 MB escaped (MessagePack, 100 MB)" 720 1
measure_costly_answer text_of_invalid_bytes
report "a text of 200 MB of FF, 600 MB repaired (protobuf, 200 MB)" 720 1

# Four rows of four columns, row i holding in column i one cell of 250 MiB in print and a null
# elsewhere: the border lines, as wide as the four columns together (1000 MiB), and the padding
# of the nulls are written in pieces, so that memory follows one row, not the columns.
measure_costly_answer wide_columns_of_one_long_label
report "4 x 4 columns, row i one cell of 250 MiB in column i, 1000 MiB wide (MessagePack, 1 MB)" \
  900 0

# Single cells of a few KB whose values take far more memory than their text: a JSON document
# inside a typed text, a vertex's long string, edge keys made as a list, a polygon of many
# empty rings. Each is held to the batch's memory budget (2 GiB) and 100 MiB more: those past
# what a row may hold are refused, and the JSON documents within it print or are refused by the
# budget.
batch_budget_mib=$((2048 + 100))
measure_written_arrow_file json_value_of_50_m_zeros_in_a_text
report_read_or_refused \
  "a text of {\"Json\":\"[0,0,...]\"}, 50 M zeros, schema hint, 100 MB in print (9.6 KB)" \
  "$batch_budget_mib" "$batch_budget_mib"
measure_written_arrow_file json_value_of_400_m_zeros_in_a_text
report "the same of 400 M zeros, 800 MB in print, refused (74 KB)" "$batch_budget_mib" 1

# One row of a long text beside a JSON document of 20 M zeros inside a text under the schema
# hint: the row's text grows by steps with what is written, not into the room of the longest
# row, and the document is written from its bytes with no tree of its items, so that both
# print within the batch's budget. The row, in two Utf8 columns, and its hints beside it.
#   write_long_text_beside_json FILE TEXT_MIB
write_long_text_beside_json() {
  python3 - "$1" "$2" "$source_dir/fuzz/regressions" <<'PYTHON'
import struct
import sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[3])
import make_arrow_inputs as m

text = int(sys.argv[2]) * m.MIB
document = m.zeros_array(20 * 1000 * 1000, b'{"Json":"', b'"}')


def column(pieces):
    size = sum(count for count, _ in pieces)
    return [b"", m.raw(struct.pack("<2i", 0, size)), m.compressed(pieces)]


with open(sys.argv[1], "wb") as out:
    out.write(m.arrow_file([m.utf8_field("t"), m.utf8_field("j")], [m.batch(
        1, [(1, 0), (1, 0)], column([(text, m.runs_of(ord("a")))]) + column(document))]))
with open(sys.argv[1] + ".meta", "wb") as out:
    out.write(m.hints("string", "schema"))
PYTHON
}
for text_mib in 17 150; do
  write_long_text_beside_json "$scratch/long_text_beside_json" $text_mib
  measure_arrow_file "$scratch/long_text_beside_json" "$scratch/long_text_beside_json.meta"
  rm -f "$scratch/long_text_beside_json" "$scratch/long_text_beside_json.meta"
  report "a text of $text_mib MiB beside a JSON document of 20 M zeros under schema, one row" \
    "$batch_budget_mib" 0
done
measure_written_arrow_file vertex_of_a_json_property_of_50_m_zeros
report_read_or_refused \
  "a vertex whose one property is {\"Json\":\"[0,...]\"} of 50 M zeros, 100 MB (9.6 KB)" \
  "$batch_budget_mib" "$batch_budget_mib"
measure_written_arrow_file vertex_of_a_string_property_of_900_mib
report "a vertex whose one String property is 900 MiB, refused (29 KB)" "$batch_budget_mib" 1
measure_written_arrow_file edge_keys_40_m
report "40 M edge keys under arrayedgekey, 3.2 GB in print, refused (30 KB)" \
  "$batch_budget_mib" 1
# A geometry is written straight from its well-known binary, so both polygons print.
measure_written_arrow_file polygon_of_67_m_empty_rings
report "a polygon of 67 M (2^26) empty rings, 201 MB in print (8.6 KB)" "$batch_budget_mib" 0
measure_written_arrow_file polygon_of_empty_rings_at_the_row_bound
report "a polygon of 89,478,474 empty rings, 268,435,456 bytes in print, a row's most (11 KB)" \
  "$batch_budget_mib" 0

[ "$within_all" = yes ]
