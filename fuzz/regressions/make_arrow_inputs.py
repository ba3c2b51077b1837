#!/usr/bin/env python3
"""Writes Arrow IPC files whose compressed buffers announce hundreds of megabytes in a few
kilobytes: zstd frames of runs of one byte, or of one record repeated. The flatbuffers come
from our schema through `flatc`, which the build needs anyway. Run from any directory.

Run without arguments, it rewrites the regression inputs of arrow_file_fuzzer, in
fuzz/regressions/arrow_file_fuzzer/ (INPUTS below, each with a comment saying what it holds).
`make bench` (bench/memory_cases.sh) also prints most of them to measure the client's peak
memory and time:

- buffers that announce more than the reader takes, refused before anything is
  decompressed: validity_announcing_512_mib, text_data_past_its_last_offset, and
  third_column_past_the_budget and second_batch_past_the_budget, which pass what a file may
  announce (4 GiB) only with their last buffer;
- buffers of 1000 MiB that no valid row reaches: null_text_over_1000_mib,
  views_beside_1000_mib_unreferred, shared_views_of_13_bytes_65536,
  null_list_over_1000_mib_of_items;
- buffers of hundreds of MiB of which valid rows use only a few bytes, far into them:
  null_text_over_900_mib_between_valid_texts, null_texts_over_250_mib_in_4_columns,
  view_of_the_last_13_bytes_of_900_mib, views_of_the_last_13_bytes_of_100_mib_in_10_batches,
  null_list_over_900_mib_before_a_valid_list;
- Int64 columns whose values would keep more than the reader may (1 GiB) though they announce
  less than a file may, refused from their sizes: two_columns_keeping_2_gib,
  second_batch_past_the_kept_budget, third_column_past_the_kept_budget;
- answers whose buffers keep little but whose rows would spend far more, read within the
  budget or refused: views_of_one_raw_64_kib_24576, views_of_one_raw_1000_bytes_2000000,
  inline_views_of_12_bytes_44739242, valid_list_of_2_pow_28_nulls,
  null_struct_over_900_mib_of_list_items, null_path_over_900_mib_of_steps;
- a time zone of 4 KiB that 2,000 Timestamp columns share:
  timestamp_zone_of_4_kib_shared_by_2000_columns;
- single cells whose least text passes what a row may hold, refused before they convert:
  null_items_100_mi_in_one_list, null_items_240_mi_in_one_list, big_decimal_of_120_mib;
- single cells of about 10 KB whose values take gigabytes, which the batch's memory budget
  bounds: polygon_of_67_m_empty_rings, polygon_of_empty_rings_at_the_row_bound;
- JSON documents of 100,000 zeros inside a text, a Value's Json payload and a Vertex's
  property: json_value_of_100_k_zeros_in_a_text, vertex_of_a_json_property_of_100_k_zeros
  (their 50 M twins are bench answers; see below why these are kept smaller).

Given a file name and the name of one of BENCH_ANSWERS, it writes that answer there instead,
for `make bench`. These are too large to keep, or too slow to replay under the sanitizers:

- millions of valid rows, each a range of its own: alternating_texts_4mi,
  alternating_texts_16mi, alternating_int64_lists_16mi;
- a few kilobytes whose reading touches gigabytes: int64_of_1016_mib_joined_to_one_row,
  fieldless_structs_16_before_int64_of_100_mi_rows,
  int64_of_1000_mib_in_a_128_mib_zstd_window;
- a megabyte or so of metadata: fieldless_structs_2048_over_2_mi_rows,
  fieldless_structs_512_then_64_empty_batches, timestamp_zone_of_1_mib_in_1024_empty_batches,
  one_batch_of_65536_buffers_listed_400_times,
  timestamp_zone_of_64_kib_shared_by_20000_columns;
- record batches joined: int64_of_700_mib_in_20_batches_of_35,
  int64_of_700_mib_in_10_batches_of_70, int64_of_8_mib_then_692_mib;
- 900 views of one 1 MiB text: column_of_900_views_of_one_1_mib_text,
  list_of_900_views_of_one_1_mib_text;
- single cells, some under hints written beside them in FILE.meta (BENCH_HINTS): the lists
  of Null items above, geometry_collection_of_20_m_empty_members, big_decimal_of_16_mib,
  json_of_25_m_numbers and its invalid twin, uuid_of_160_mib, and those that the memory
  budget bounds (MEMORY_CELL_ANSWERS): the two polygons kept above,
  json_value_of_50_m_zeros_in_a_text, json_value_of_400_m_zeros_in_a_text,
  vertex_of_a_json_property_of_50_m_zeros, vertex_of_a_string_property_of_900_mib,
  edge_keys_40_m."""

import array
import json
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCHEMA = os.path.join(HERE, "..", "..", "src", "common", "data_type", "arrow_types",
                      "arrow_ipc_format.fbs")
MIB = 1 << 20
ZSTD = "Zstd"


def flatbuffer(root_type, table):
    """The flatbuffer of `table` (a dict in flatc's JSON form) with the given root type."""
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "table.json")
        with open(source, "w") as out:
            json.dump(table, out)
        subprocess.run(["flatc", "-b", "--root-type", "velmoran.arrow_ipc." + root_type,
                        "-o", folder, SCHEMA, source], check=True)
        with open(os.path.join(folder, "table.bin"), "rb") as built:
            return built.read()


def padded(data):
    return data + b"\0" * (-len(data) % 8)


BLOCK_LIMIT = 128 * 1024  # the most a zstd block may produce
RAW, RLE, COMPRESSED = 0, 1, 2  # zstd block types


def zstd_frame(pieces, window_log=17):
    """A zstd frame of the bytes that `pieces` stand for, each a (size, encoder) pair whose
    encoder writes the blocks of that many bytes: the magic, a header with a window of
    2^`window_log` bytes (128 KiB unless told) and the content size, then the blocks, the last
    one marked."""
    size = sum(count for count, _ in pieces)
    blocks = [block for count, encode in pieces for block in encode(count)]
    window_descriptor = bytes([(window_log - 10) << 3])  # exponent above 2^10, no mantissa
    frame = [b"\x28\xb5\x2f\xfd" + b"\xc0" + window_descriptor + struct.pack("<Q", size)]
    for i, (kind, regenerated, content) in enumerate(blocks):
        last = 1 if i == len(blocks) - 1 else 0
        block_size = regenerated if kind == RLE else len(content)
        frame += [struct.pack("<I", last | kind << 1 | block_size << 3)[:3], content]
    # Joined once: the answers written at bench time hold tens of megabytes of raw blocks.
    return b"".join(frame)


def runs_of(byte):
    """Blocks that each repeat `byte` up to the most a block may hold."""
    def encode(count):
        sizes = [min(BLOCK_LIMIT, count - at) for at in range(0, count, BLOCK_LIMIT)]
        return [(RLE, size, bytes([byte])) for size in sizes]
    return encode


def stored(data):
    """Blocks holding `data` as it is, as much in each as a block may hold."""
    return len(data), lambda count: [(RAW, len(part), part) for part in (
        data[at:at + BLOCK_LIMIT] for at in range(0, count, BLOCK_LIMIT))]


def repeated(record):
    """Blocks of `record` over and over: the first holds it as literals, and each block copies
    the bytes `len(record)` back. A block's one sequence has its codes in RLE mode, so its bit
    stream holds only the extra bits of the literal length, the match length and the offset,
    written last first as zstd reads them back to front."""
    def block(literals, match):
        # Literal lengths up to 15 are their own code; 16 and 17 are code 16 and one bit.
        literal_code, literal_bits = (len(literals), 0) if len(literals) < 16 else (16, 1)
        offset_value = len(record) + 3  # values above 3 are offsets plus 3
        offset_code = offset_value.bit_length() - 1
        match_code, match_base, match_bits = 52, 65539, 16
        assert len(literals) < 18 and match_base <= match < match_base + (1 << match_bits)
        bits = (len(literals) - literal_code | (match - match_base) << literal_bits
                | (offset_value - (1 << offset_code)) << (literal_bits + match_bits))
        width = literal_bits + match_bits + offset_code
        stream = (bits | 1 << width).to_bytes(width // 8 + 1, "little")
        return bytes([len(literals) << 3]) + literals + bytes(
            [1, 0x54, literal_code, offset_code, match_code]) + stream

    def encode(count):
        sizes = [BLOCK_LIMIT] * (count // BLOCK_LIMIT)
        if count % BLOCK_LIMIT:
            # A block's match takes at least 65,539 bytes: the last two share what is left.
            spread = sizes.pop() + count % BLOCK_LIMIT
            sizes += [spread - spread // 2, spread // 2]
        first = (COMPRESSED, sizes[0], block(record, sizes[0] - len(record)))
        return [first] + [(COMPRESSED, size, block(b"", size)) for size in sizes[1:]]
    return encode


def zstd_zeros(count):
    return zstd_frame([(count, runs_of(0))])


def announced(size, frame):
    """A compressed buffer as stored: its uncompressed length, then the frame."""
    return struct.pack("<q", size) + frame


def raw(data):
    """A buffer of a compressed batch that is stored as it is."""
    return struct.pack("<q", -1) + data


def int64_field(name):
    return {"name": name, "nullable": True, "type_type": "Int",
            "type": {"bit_width": 64, "is_signed": True}}


def utf8_field(name, type_type="Utf8"):
    return {"name": name, "nullable": True, "type_type": type_type, "type": {}}


def uint64_field(name):
    return {"name": name, "nullable": True, "type_type": "Int",
            "type": {"bit_width": 64, "is_signed": False}}


def list_field(name, item):
    return {"name": name, "nullable": True, "type_type": "List", "type": {}, "children": [item]}


def int64_list_field(name):
    return list_field(name, int64_field("item"))


def struct_field(name, children):
    return {"name": name, "nullable": True, "type_type": "Struct", "type": {},
            "children": children}


def boolean_field(name):
    return {"name": name, "nullable": True, "type_type": "Bool", "type": {}}


def timestamp_field(name, timezone):
    return {"name": name, "nullable": True, "type_type": "Timestamp",
            "type": {"unit": "Microsecond", "timezone": timezone}}


def batch(rows, nodes, buffers, variadic_counts=()):
    """A record batch of `rows` with field nodes (length, null count), stored buffers and, for
    view columns, the count of data buffers of each."""
    return {"rows": rows, "nodes": nodes, "buffers": buffers, "variadic": list(variadic_counts)}


def record_batch_message(record):
    """The message of a record batch, its continuation word and length first, and its body."""
    body = b""
    placed = []
    for buffer in record["buffers"]:
        placed.append({"offset": len(body), "length": len(buffer)})
        body = padded(body + buffer)
    header = {"length": record["rows"], "buffers": placed, "compression": {"codec": ZSTD},
              "nodes": [{"length": n, "null_count": nulls} for n, nulls in record["nodes"]]}
    if record["variadic"]:
        header["variadic_buffer_counts"] = record["variadic"]
    message = padded(flatbuffer("Message", {
        "version": "V5", "header_type": "RecordBatch", "header": header,
        "body_length": len(body)}))
    return struct.pack("<Ii", 0xFFFFFFFF, len(message)) + message, body


def arrow_file(fields, batches, listed=None):
    """The file format: magic, one message and body per batch, footer, its length, magic. The
    footer lists the batches of `listed`, places among `batches`, or each once in order. A
    batch given more than once is built once, as flatc takes a while on large ones."""
    data = padded(b"ARROW1")
    blocks = []
    built = {}
    for record in batches:
        if id(record) not in built:
            built[id(record)] = record_batch_message(record)
        meta, body = built[id(record)]
        blocks.append({"offset": len(data), "meta_data_length": len(meta),
                       "body_length": len(body)})
        data += meta + body
    if listed is not None:
        blocks = [blocks[i] for i in listed]
    footer = padded(flatbuffer("Footer", {
        "version": "V5", "schema": {"fields": fields}, "record_batches": blocks}))
    return data + footer + struct.pack("<i", len(footer)) + b"ARROW1"


def compressed(pieces):
    """A compressed buffer of the bytes that `pieces` stand for (see zstd_frame)."""
    return announced(sum(count for count, _ in pieces), zstd_frame(pieces))


def view(length, buffer, offset, prefix):
    """A view of bytes that lie in a data buffer, past the 12 that a view holds itself."""
    return struct.pack("<i", length) + prefix + struct.pack("<ii", buffer, offset)


def inline_view(data):
    return struct.pack("<i", len(data)) + data + bytes(12 - len(data))


ROW_NULL = b"\0"  # a validity bitmap of one row, null
REACHED = b"thirteen byte"  # what the views of shared_views_of_13_bytes_65536 refer to
VIEWS = 65536


def int64_columns(rows, count, last_values):
    """`count` Int64 columns of `rows` without nulls, each announcing 8 bytes a row in zeros;
    the last column's values announce `last_values` bytes instead."""
    buffers = []
    for column in range(count):
        size = last_values if column == count - 1 else rows * 8
        buffers += [b"", announced(size, zstd_zeros(size))]
    return batch(rows, [(rows, 0)] * count, buffers)


def null_field(name):
    return {"name": name, "nullable": True, "type_type": "Null", "type": {}}


def texts_around_a_null(spanned):
    """The buffers of a Utf8 column of "a", null and "": the null row's offsets span `spanned`
    bytes of zeros, so the valid row after it ends where the data buffer does."""
    end = 1 + spanned
    return [raw(bytes([0b101])), raw(struct.pack("<4i", 0, 1, end, end)),
            compressed([stored(b"a"), (spanned, runs_of(0))])]


def view_at_the_end_of(data_size, text):
    """A view of the last bytes of a data buffer of `data_size`, zeros before them."""
    return (view(len(text), 0, data_size - len(text), text[:4]),
            compressed([(data_size - len(text), runs_of(0)), stored(text)]))


def far_view_batch(number, data_size, text):
    """One row: `number`, then a view of `text` at the end of its batch's data buffer."""
    views, data = view_at_the_end_of(data_size, text)
    return batch(1, [(1, 0), (1, 0)], [b"", raw(struct.pack("<q", number)), b"", raw(views),
                                       data], [1])


def views_of_one_raw_buffer(count, length, unreferred):
    """An Int64 column, then `count` views of all `length` bytes of a raw data buffer of zeros,
    beside a second data buffer announcing `unreferred` bytes of zstd zeros that no view refers
    to: each view shows the same bytes again, which the reader keeps once."""
    views = compressed([(count * 16, repeated(view(length, 0, 0, bytes(4))))])
    return arrow_file([int64_field("n"), utf8_field("v", "Utf8View")], [
        batch(count, [(count, 0), (count, 0)], [
            b"", compressed([(count * 8, runs_of(0))]), b"", views, raw(bytes(length)),
            compressed([(unreferred, runs_of(0))])], [2])])


def alternating_validity_and_offsets(rows):
    """The validity and offsets of a column of `rows` valid on even rows and null on odd ones,
    each row one offset further than the last: zstd, the offsets in raw blocks."""
    offsets = array.array("i", range(rows + 1))
    if sys.byteorder == "big":
        offsets.byteswap()
    return [compressed([(rows // 8, runs_of(0b01010101))]),
            compressed([stored(offsets.tobytes())])]


def alternating_texts(rows):
    """"a", then a null row over "b", `rows` times over: each valid text a range of its own.
    The texts come second, where the fake server's hints take them as strings."""
    return arrow_file([int64_field("n"), utf8_field("s")], [
        batch(rows, [(rows, 0), (rows, rows // 2)],
              [b"", compressed([(rows * 8, runs_of(0))])]
              + alternating_validity_and_offsets(rows)
              + [compressed([(rows, repeated(b"ab"))])])])


def alternating_lists(rows):
    """[1], then a null row over [2], `rows` times over: each valid list a range of its own."""
    return arrow_file([int64_list_field("l")], [
        batch(rows, [(rows, rows // 2), (rows, 0)], alternating_validity_and_offsets(rows) + [
            b"", compressed([(rows * 8, repeated(struct.pack("<2q", 1, 2)))])])])


FIRST_OF_8_NULL = bytes([0b11111110])  # a validity bitmap of 8 rows, the first one null
ROWS_WITHOUT_BYTES = 65536  # the rows a batch may have whose buffers keep nothing


def fieldless_structs(count):
    return [struct_field("s%d" % i, []) for i in range(count)]


def structs_with_a_null(count, also_nodes=(), also_buffers=()):
    """A first batch of 8 rows: `count` structs of no fields, the first row of each null, and
    the nodes and buffers of the columns after them."""
    return batch(8, [(8, 1)] * count + list(also_nodes),
                 [raw(FIRST_OF_8_NULL)] * count + list(also_buffers))


def fieldless_structs_over_rows(count, rows):
    """`count` structs of no fields, then a Boolean column, over `rows` rows in two batches: the
    first of 8 rows with a null in each struct, the second of the rest without one. The Boolean
    values, zstd zeros, keep what the rows of the second need."""
    later = rows - 8
    return arrow_file(fieldless_structs(count) + [boolean_field("b")], [
        structs_with_a_null(count, [(8, 0)], [b"", raw(b"\0")]),
        batch(later, [(later, 0)] * (count + 1),
              [b""] * count + [b"", compressed([((later + 7) // 8, runs_of(0))])])])


def fieldless_structs_then_empty_batches(count, batches):
    """`count` structs of no fields with a null in each in a first batch, then `batches`
    batches of as many rows as keep no bytes."""
    empty = batch(ROWS_WITHOUT_BYTES, [(ROWS_WITHOUT_BYTES, 0)] * count, [b""] * count)
    return arrow_file(fieldless_structs(count), [structs_with_a_null(count)] + [empty] * batches)


def int64_zeros_then_one_row(values_size):
    """An Int64 column whose first batch keeps `values_size` bytes of zstd zeros, and whose
    second has one row."""
    rows = values_size // 8
    return arrow_file([int64_field("n")], [
        batch(rows, [(rows, 0)], [b"", compressed([(values_size, runs_of(0))])]),
        batch(1, [(1, 0)], [b"", raw(struct.pack("<q", 1))])])


def fieldless_structs_before_int64(count, rows):
    """`count` structs of no fields with a null in each in a first batch of 8 rows, and an
    Int64 column after them, joined last; then a batch of `rows` rows without nulls, their
    Int64 values zstd zeros."""
    return arrow_file(fieldless_structs(count) + [int64_field("n")], [
        structs_with_a_null(count, [(8, 0)], [b"", raw(bytes(64))]),
        batch(rows, [(rows, 0)] * (count + 1),
              [b""] * count + [b"", compressed([(rows * 8, runs_of(0))])])])


def timestamps_in_empty_batches(zone_size, batches):
    """One Timestamp column whose type names a time zone of `zone_size` bytes, in `batches`
    batches of no rows."""
    empty = batch(0, [(0, 0)], [b"", b""])
    return arrow_file([timestamp_field("ts", "Z" * zone_size)], [empty] * batches)


def shared_strings(data, shared, placeholders):
    """`data` with every reference to a string of `placeholders` turned to the string `shared`,
    so that the file holds it once for them all. flatc writes each string apart, the first
    one parsed last in the buffer, so that the references of later fields point forward to it,
    as a flatbuffer's offsets must."""
    def string_at(text):
        at = data.index(struct.pack("<I", len(text)) + text + b"\0")
        assert data.find(struct.pack("<I", len(text)) + text + b"\0", at + 1) == -1
        return at
    referring = {}
    for at in range(0, len(data) - 3, 4):
        referring.setdefault(at + struct.unpack_from("<I", data, at)[0], []).append(at)
    target = string_at(shared)
    patched = bytearray(data)
    for placeholder in placeholders:
        # Other words may add up to the string's place by chance; the type's table, made right
        # after the string, stands just before it.
        place = string_at(placeholder)
        at = max(at for at in referring[place] if at < place)
        assert target > at
        struct.pack_into("<I", patched, at, target - at)
    return bytes(patched)


def timestamps_sharing_one_zone(count, zone_size):
    """`count` Timestamp columns whose types all name one time zone of `zone_size` bytes,
    which the footer holds once, and no batch."""
    zone = b"Z" * zone_size
    placeholders = [b"#%07d" % i for i in range(1, count)]
    fields = [timestamp_field("ts", zone.decode())] + [
        timestamp_field("ts%d" % i, placeholder.decode())
        for i, placeholder in enumerate(placeholders, 1)]
    return shared_strings(arrow_file(fields, []), zone, placeholders)


def one_batch_listed(buffers, times):
    """An Int64 column in one batch of no rows and `buffers` empty buffers, the footer listing
    that one batch `times` times."""
    return arrow_file([int64_field("n")], [batch(0, [(0, 0)], [b""] * buffers)],
                      listed=[0] * times)


def int64_zeros_in_a_wide_window(values_size, window_log):
    """An Int64 column of `values_size` bytes of zeros in one zstd frame whose header sets a
    window of 2^`window_log` bytes."""
    rows = values_size // 8
    frame = zstd_frame([(values_size, runs_of(0))], window_log)
    return arrow_file([int64_field("n")], [
        batch(rows, [(rows, 0)], [b"", announced(values_size, frame)])])


FAR_VIEW, FAR_DATA = view_at_the_end_of(900 * MIB, REACHED)
FAR_TEXTS = [b"far end no %02d" % number for number in range(10)]  # 13 bytes each
LIST_ITEMS = 900 * MIB // 8  # the Int64 items under the null list of 900 MiB
INLINE_VIEWS = (1 << 30) // 24  # views of 16 bytes, 8 more held for each, fill 1 GiB
NULL_ITEMS = 1 << 28
STEPS = 900 * MIB // 32  # the sub-paths under the null path, 4 fields of 8 bytes each
STEP_FIELDS = [uint64_field("src"), uint64_field("dst"), int64_field("ts"),
               uint64_field("dst_vid")]


INPUTS = {
    # Three rows of Int64 whose validity bitmap, one byte needed, announces 512 MiB.
    "validity_announcing_512_mib": arrow_file([int64_field("a")], [
        batch(3, [(3, 0)], [announced(512 * MIB, zstd_zeros(512 * MIB)),
                            raw(struct.pack("<3q", 1, 2, 3))])]),
    # Three texts of one byte whose data, 3 bytes up to the last offset, announces 512 MiB.
    "text_data_past_its_last_offset": arrow_file([utf8_field("s")], [
        batch(3, [(3, 0)], [b"", raw(struct.pack("<4i", 0, 1, 2, 3)),
                            announced(512 * MIB, zstd_zeros(512 * MIB))])]),
    # Three columns of 192 Mi rows, 1.5 GiB each: the third passes what a file may announce,
    # 4 GiB.
    "third_column_past_the_budget": arrow_file(
        [int64_field(name) for name in "abc"], [int64_columns(192 * MIB, 3, 1536 * MIB)]),
    # A batch of 3 GiB, then one of 1.5 GiB: the second passes what a file may announce.
    "second_batch_past_the_budget": arrow_file([int64_field("a")], [
        int64_columns(384 * MIB, 1, 3072 * MIB), int64_columns(192 * MIB, 1, 1536 * MIB)]),
    # One null text whose offsets, 0 and 1000 MiB, take the whole data buffer.
    "null_text_over_1000_mib": arrow_file([utf8_field("s")], [
        batch(1, [(1, 1)], [raw(ROW_NULL), raw(struct.pack("<2i", 0, 1000 * MIB)),
                            compressed([(1000 * MIB, runs_of(0))])])]),
    # One short text held in its view; the data buffer of 1000 MiB beside it is not referred to.
    # The views come second, where the fake server's hints take them as strings.
    "views_beside_1000_mib_unreferred": arrow_file(
        [int64_field("n"), utf8_field("v", "Utf8View")], [
            batch(1, [(1, 0), (1, 0)], [b"", raw(struct.pack("<q", 7)), b"",
                                        raw(inline_view(b"short")),
                                        compressed([(1000 * MIB, runs_of(0))])], [1])]),
    # 65,536 views of the first 13 bytes of a data buffer of 1000 MiB, beside zeros.
    "shared_views_of_13_bytes_65536": arrow_file(
        [int64_field("n"), utf8_field("v", "Utf8View")], [
            batch(VIEWS, [(VIEWS, 0), (VIEWS, 0)], [
                b"", compressed([(VIEWS * 8, runs_of(0))]), b"",
                compressed([(VIEWS * 16, repeated(view(len(REACHED), 0, 0, REACHED[:4])))]),
                compressed([stored(REACHED), (1000 * MIB - len(REACHED), runs_of(0))])], [1])]),
    # One null list whose offsets take all 131,072,000 items of its child, 1000 MiB of Int64.
    "null_list_over_1000_mib_of_items": arrow_file([int64_list_field("l")], [
        batch(1, [(1, 1), (1000 * MIB // 8, 0)], [
            raw(ROW_NULL), raw(struct.pack("<2i", 0, 1000 * MIB // 8)), b"",
            compressed([(1000 * MIB, runs_of(0))])])]),
    # "a", null, "": the null row spans 900 MiB of the data buffer, so the empty text after it
    # ends where the buffer does. The texts come second, where the fake server's hints take
    # them as strings.
    "null_text_over_900_mib_between_valid_texts": arrow_file(
        [int64_field("n"), utf8_field("s")], [
            batch(3, [(3, 0), (3, 1)],
                  [b"", raw(struct.pack("<3q", 1, 2, 3))] + texts_around_a_null(900 * MIB))]),
    # Four such text columns in one batch, their null rows over 250 MiB each, 1000 MiB in all.
    # Of the fake server's hints for the first four columns (int64, string, double, timestamp)
    # a text takes only the second, and an Int64 or a Null column any: so one text sits second
    # and the others after the hinted columns.
    "null_texts_over_250_mib_in_4_columns": arrow_file(
        [int64_field("n"), utf8_field("s1"), null_field("none3"), null_field("none4"),
         utf8_field("s5"), utf8_field("s6"), utf8_field("s7")], [
            batch(3, [(3, 0), (3, 1), (3, 3), (3, 3), (3, 1), (3, 1), (3, 1)],
                  [b"", raw(struct.pack("<3q", 1, 2, 3))] + texts_around_a_null(250 * MIB)
                  + [buffer for _ in range(3) for buffer in texts_around_a_null(250 * MIB)])]),
    # A null view, then a valid one of the last 13 bytes of a data buffer of 900 MiB.
    "view_of_the_last_13_bytes_of_900_mib": arrow_file(
        [int64_field("n"), utf8_field("v", "Utf8View")], [
            batch(2, [(2, 0), (2, 1)], [b"", raw(struct.pack("<2q", 1, 2)), raw(bytes([0b10])),
                                        raw(inline_view(b"") + FAR_VIEW), FAR_DATA], [1])]),
    # Ten batches of one view each, of the last 13 bytes of its batch's data buffer of 100 MiB.
    "views_of_the_last_13_bytes_of_100_mib_in_10_batches": arrow_file(
        [int64_field("n"), utf8_field("v", "Utf8View")],
        [far_view_batch(number, 100 * MIB, text) for number, text in enumerate(FAR_TEXTS)]),
    # A null list whose offsets span 900 MiB of Int64 zeros, then a valid list of the two items
    # after them, at the end of the items' buffer.
    "null_list_over_900_mib_before_a_valid_list": arrow_file([int64_list_field("l")], [
        batch(2, [(2, 1), (LIST_ITEMS + 2, 0)], [
            raw(bytes([0b10])), raw(struct.pack("<3i", 0, LIST_ITEMS, LIST_ITEMS + 2)), b"",
            compressed([(LIST_ITEMS * 8, runs_of(0)), stored(struct.pack("<2q", 1, 2))])])]),
    # Two columns of 128 Mi rows, 1 GiB each of valid Int64: 2 GiB announced, within what a file
    # may announce, all of it to keep, past what the reader may keep.
    "two_columns_keeping_2_gib": arrow_file(
        [int64_field(name) for name in "ab"], [int64_columns(128 * MIB, 2, 1024 * MIB)]),
    # Two batches of 96 Mi rows, 768 MiB each: the second passes what the reader may keep.
    "second_batch_past_the_kept_budget": arrow_file([int64_field("a")], [
        int64_columns(96 * MIB, 1, 768 * MIB), int64_columns(96 * MIB, 1, 768 * MIB)]),
    # Three columns of 48 Mi rows, 384 MiB each: the third passes what the reader may keep.
    "third_column_past_the_kept_budget": arrow_file(
        [int64_field(name) for name in "abc"], [int64_columns(48 * MIB, 3, 384 * MIB)]),
    # 24,576 views of the same raw 64 KiB, 1536 MiB in print, beside 1536 MiB no view refers
    # to.
    "views_of_one_raw_64_kib_24576": views_of_one_raw_buffer(24576, 64 * 1024, 1536 * MIB),
    # 2,000,000 views of the same raw 1000 bytes beside 2 GiB no view refers to.
    "views_of_one_raw_1000_bytes_2000000": views_of_one_raw_buffer(2000000, 1000, 2048 * MIB),
    # 44,739,242 views of 12 zeros held in the views themselves, which keep 682 MiB, and their
    # places 512 MiB more. A Null column, which keeps nothing, takes the first hint.
    "inline_views_of_12_bytes_44739242": arrow_file(
        [null_field("none"), utf8_field("v", "Utf8View")], [
            batch(INLINE_VIEWS, [(INLINE_VIEWS, INLINE_VIEWS), (INLINE_VIEWS, 0)],
                  [b"", compressed([(INLINE_VIEWS * 16, repeated(inline_view(bytes(12))))])],
                  [0])]),
    # One valid list of 2^28 Null items, as many rows as the batch may have only for the
    # 64 MiB of view data beside it that no view refers to. The list comes fifth, past the fake
    # server's hints, so that it converts as its type implies.
    "valid_list_of_2_pow_28_nulls": arrow_file(
        [int64_field("n"), utf8_field("v", "Utf8View"), null_field("none3"),
         null_field("none4"), list_field("l", null_field("item"))], [
            batch(1, [(1, 0), (1, 0), (1, 1), (1, 1), (1, 0), (NULL_ITEMS, NULL_ITEMS)], [
                b"", raw(struct.pack("<q", 7)), b"", raw(inline_view(b"short")),
                compressed([(64 * MIB, runs_of(0))]), b"",
                raw(struct.pack("<2i", 0, NULL_ITEMS))], [1])]),
    # One null struct whose valid list field spans 900 MiB of Int64 zeros.
    "null_struct_over_900_mib_of_list_items": arrow_file(
        [struct_field("t", [utf8_field("a"), int64_list_field("b")])], [
            batch(1, [(1, 1), (1, 0), (1, 0), (LIST_ITEMS, 0)], [
                raw(ROW_NULL), b"", raw(struct.pack("<2i", 0, 0)), b"", b"",
                raw(struct.pack("<2i", 0, LIST_ITEMS)), b"",
                compressed([(LIST_ITEMS * 8, runs_of(0))])])]),
    # One null path whose sub-paths span 900 MiB of steps, zeros in each of their 4 fields.
    "null_path_over_900_mib_of_steps": arrow_file(
        [struct_field("p", [uint64_field("source_vertex_id"),
                            list_field("sub_paths", struct_field("item", STEP_FIELDS))])], [
            batch(1, [(1, 1), (1, 0), (1, 0), (STEPS, 0)] + [(STEPS, 0)] * 4, [
                raw(ROW_NULL), b"", raw(struct.pack("<q", 1)), b"",
                raw(struct.pack("<2i", 0, STEPS)), b""]
                + [buffer for _ in STEP_FIELDS
                   for buffer in (b"", compressed([(STEPS * 8, runs_of(0))]))])]),
    # 2,000 Timestamp columns whose types all name one time zone of 4 KiB, which the file holds
    # once: 8 MiB once copied for each.
    "timestamp_zone_of_4_kib_shared_by_2000_columns": timestamps_sharing_one_zone(2000, 4096),
}

# ---- Single cells whose least text passes what a row may hold, or comes near it: each the
# one row of its answer, under the hint given beside it (BENCH_HINTS).

def binary_field(name):
    return utf8_field(name, "Binary")


def large_list_field(name, item):
    return {"name": name, "nullable": True, "type_type": "LargeList", "type": {},
            "children": [item]}


def null_items_in_one_list(items):
    """One LargeList of `items` Null items, beside a text of zeros as long as a batch of that
    many items needs to keep: a byte for eight of them."""
    text = items // 8 + 1
    return arrow_file([large_list_field("l", null_field("item")), utf8_field("t")], [
        batch(1, [(1, 0), (items, items), (1, 0)], [
            b"", raw(struct.pack("<2q", 0, items)),
            b"", raw(struct.pack("<2i", 0, text)), compressed([(text, runs_of(0))])])])


def one_binary_cell(pieces):
    """One Binary cell of the bytes that `pieces` stand for (see zstd_frame)."""
    size = sum(count for count, _ in pieces)
    return arrow_file([binary_field("b")], [
        batch(1, [(1, 0)], [b"", raw(struct.pack("<2i", 0, size)), compressed(pieces)])])


def json_numbers(count, last):
    """A JSON array of `count` numbers: zeros, then `last` (two bytes with its bracket)."""
    return one_binary_cell([stored(b"["),
                            (2 * (count - 1), repeated(b"0,")), stored(last)])


def empty_geometry_collections(members):
    """A WKB GeometryCollection of `members` empty GeometryCollections, 9 bytes each."""
    empty = struct.pack("<BII", 1, 7, 0)
    head = struct.pack("<BII", 1, 7, members)
    return one_binary_cell([stored(head), (members * len(empty), repeated(empty))])


def big_decimal_of(size):
    """A struct (unscaled: Binary, scale: Int64) of a two's complement number of `size` bytes:
    1 and then zeros, so that every byte is a digit's worth of the magnitude."""
    return arrow_file(
        [struct_field("d", [binary_field("unscaled"), int64_field("scale")])], [
            batch(1, [(1, 0), (1, 0), (1, 0)], [
                b"", b"", raw(struct.pack("<2i", 0, size)),
                compressed([stored(b"\x01"), (size - 1, runs_of(0))]), b"",
                raw(struct.pack("<q", 2))])])


def hints(*names):
    """The MessagePack list of the columns' value types, each a kind's name or a pair of a
    kind's name and what it carries."""
    out = bytes([0x90 | len(names)])
    for name in names:
        if isinstance(name, tuple):
            kind, payload = name
            out += b"\x81" + bytes([0xa0 | len(kind)]) + kind.encode() + payload
        else:
            out += bytes([0xa0 | len(name)]) + name.encode()
    return out


CELL_ANSWERS = {
    "null_items_100_mi_in_one_list": lambda: null_items_in_one_list(100 * 1000 * 1000),
    "null_items_240_mi_in_one_list": lambda: null_items_in_one_list(240 * 1000 * 1000),
    "json_of_25_m_numbers": lambda: json_numbers(25 * 1000 * 1000, b"0]"),
    "json_of_25_m_numbers_the_last_invalid": lambda: json_numbers(25 * 1000 * 1000, b"-]"),
    "geometry_collection_of_20_m_empty_members": lambda: empty_geometry_collections(
        20 * 1000 * 1000),
    "big_decimal_of_120_mib": lambda: big_decimal_of(120 * MIB),
    "big_decimal_of_16_mib": lambda: big_decimal_of(16 * MIB),
    "uuid_of_160_mib": lambda: one_binary_cell([(160 * MIB, runs_of(0))]),
}

# Those that the weigh refuses whatever the hint, before anything of them is converted, are
# kept as regression inputs too.
INPUTS.update({name: CELL_ANSWERS[name]() for name in (
    "null_items_100_mi_in_one_list", "null_items_240_mi_in_one_list", "big_decimal_of_120_mib")})

BENCH_HINTS = {
    "null_items_100_mi_in_one_list": hints(),
    "null_items_240_mi_in_one_list": hints(),
    "json_of_25_m_numbers": hints("json"),
    "json_of_25_m_numbers_the_last_invalid": hints("json"),
    "geometry_collection_of_20_m_empty_members": hints(("geometry", b"\x00")),
    "big_decimal_of_120_mib": hints(("bigdecimal", b"\x92\x00\x02")),
    "big_decimal_of_16_mib": hints(("bigdecimal", b"\x92\x00\x02")),
    "uuid_of_160_mib": hints("uuid"),
}


# Answers too large to keep, which `make bench` writes into its scratch folder.
BENCH_ANSWERS = {
    "alternating_texts_4mi": lambda: alternating_texts(4 * MIB),
    "alternating_texts_16mi": lambda: alternating_texts(16 * MIB),
    "alternating_int64_lists_16mi": lambda: alternating_lists(16 * MIB),
    # Answers of a few kilobytes whose reading touches gigabytes, far too slow to replay under
    # the sanitizers. An Int64 column keeping 1016 MiB of zstd zeros in its first batch, one row
    # in its second: joined, the two batches' values are held at once.
    "int64_of_1016_mib_joined_to_one_row": lambda: int64_zeros_then_one_row(1016 * MIB),
    # 16 structs of no fields with a null in each in a batch of 8 rows, then 100 Mi rows without
    # nulls: joined, each struct's validity covers every row, and the Int64 column of 800 MiB
    # joined after them holds its two batches' values at once.
    "fieldless_structs_16_before_int64_of_100_mi_rows": lambda: fieldless_structs_before_int64(
        16, 100 * MIB),
    # An Int64 column of 1000 MiB of zeros in one zstd frame whose header sets a window of
    # 128 MiB, which the decompressor takes beside them.
    "int64_of_1000_mib_in_a_128_mib_zstd_window": lambda: int64_zeros_in_a_wide_window(
        1000 * MIB, 27),
    # Answers of a megabyte or so, too large to keep. 2,048 structs of no fields over 2 Mi
    # rows, a null in each in the first of two batches.
    "fieldless_structs_2048_over_2_mi_rows": lambda: fieldless_structs_over_rows(2048, 2 * MIB),
    # 512 structs of no fields, a null in each in the first batch, then 64 batches of 65,536
    # rows that keep no bytes.
    "fieldless_structs_512_then_64_empty_batches": lambda: fieldless_structs_then_empty_batches(
        512, 64),
    # A Timestamp column whose type names a time zone of 1 MiB, in 1,024 batches of no rows.
    "timestamp_zone_of_1_mib_in_1024_empty_batches": lambda: timestamps_in_empty_batches(
        MIB, 1024),
    # One batch of no rows and 65,536 empty buffers, listed 400 times by the footer.
    "one_batch_of_65536_buffers_listed_400_times": lambda: one_batch_listed(65536, 400),
    # 20,000 Timestamp columns whose types all name one time zone of 64 KiB, which the file
    # holds once: 1.2 GiB copied for each of them.
    "timestamp_zone_of_64_kib_shared_by_20000_columns": lambda: timestamps_sharing_one_zone(
        20000, 64 * 1024),
    **CELL_ANSWERS,
}


# Record batches joined: the first batch's values grow by each batch just before it is
# appended, the batch let go after, so that the join holds the joined column and one batch.
def int64_zeros_in_batches(sizes):
    """An Int64 column of zstd zeros in one batch for each of `sizes`, in bytes."""
    return arrow_file([int64_field("n")], [
        batch(size // 8, [(size // 8, 0)], [b"", compressed([(size, runs_of(0))])])
        for size in sizes])


BENCH_ANSWERS.update({
    # 700 MiB of Int64 zeros in 20 batches of 35 MiB, and in 10 of 70: read within 1 GiB.
    "int64_of_700_mib_in_20_batches_of_35": lambda: int64_zeros_in_batches([35 * MIB] * 20),
    "int64_of_700_mib_in_10_batches_of_70": lambda: int64_zeros_in_batches([70 * MIB] * 10),
    # 8 MiB, then 692 MiB: the join holds the 700 MiB and the 692 MiB batch, past 1 GiB.
    "int64_of_8_mib_then_692_mib": lambda: int64_zeros_in_batches([8 * MIB, 692 * MIB]),
})


# Views that all show one long text: the reader keeps the text once and each view as a place
# in it, whatever the rows would print.
SHOWN_TEXT = b"one text again. "  # repeated to 1 MiB, 16 bytes as a zstd block allows
SHOWN_VIEWS = 900


def views_of_one_text(count, text_size):
    """The views buffer, raw, of `count` views of all of a zstd data buffer of `text_size`
    bytes of SHOWN_TEXT repeated, and that data buffer."""
    text = (SHOWN_TEXT * (text_size // len(SHOWN_TEXT) + 1))[:text_size]
    return (raw(view(text_size, 0, 0, text[:4]) * count),
            compressed([(text_size, repeated(SHOWN_TEXT))]))


def list_of_views_of_one_text(count, text_size):
    """One row of a List<Utf8View> of `count` views of one text of `text_size` bytes. The list
    comes fifth, past the fake server's hints, so that it converts as its type implies."""
    views, data = views_of_one_text(count, text_size)
    return arrow_file(
        [null_field("none%d" % i) for i in range(1, 5)]
        + [list_field("l", utf8_field("item", "Utf8View"))], [
            batch(1, [(1, 1)] * 4 + [(1, 0), (count, 0)],
                  [b"", raw(struct.pack("<2i", 0, count)), b"", views, data],
                  [1])])


def column_of_views_of_one_text(count, text_size):
    """`count` rows of a Utf8View column, each a view of one text of `text_size` bytes, in one
    batch. The views come second, where the fake server's hints take them as strings."""
    views, data = views_of_one_text(count, text_size)
    return arrow_file([int64_field("n"), utf8_field("v", "Utf8View")], [
        batch(count, [(count, 0), (count, 0)],
              [b"", compressed([(count * 8, runs_of(0))]), b"", views, data], [1])])


BENCH_ANSWERS.update({
    # One row of 900 views of one 1 MiB text in a list: 900 MiB in print, 15 KB of answer.
    "list_of_900_views_of_one_1_mib_text": lambda: list_of_views_of_one_text(
        SHOWN_VIEWS, MIB),
    # 900 rows of a view column, each a view of the same 1 MiB text.
    "column_of_900_views_of_one_1_mib_text": lambda: column_of_views_of_one_text(
        SHOWN_VIEWS, MIB),
})


# ---- Single cells of a few kilobytes whose values take far more memory than their text: a
# JSON document inside a typed text, a long string copied, edge keys made as a list, a polygon
# of many empty rings. Each is the one row of its answer, under the hint beside it; the
# batch's memory budget is what bounds them.

def one_text_cell(pieces):
    """One Utf8 cell of the bytes that `pieces` stand for (see zstd_frame)."""
    size = sum(count for count, _ in pieces)
    return arrow_file([utf8_field("s")], [
        batch(1, [(1, 0)], [b"", raw(struct.pack("<2i", 0, size)), compressed(pieces)])])


def zeros_array(count, before, after):
    """The pieces of `before`, a JSON array of `count` zeros, then `after`."""
    return [stored(before + b"["), (2 * (count - 1), repeated(b"0,")), stored(b"0]" + after)]


def json_value_of_zeros(count):
    """The Value {"Json":"[0,0,…]"}, a JSON document of `count` zeros inside a string."""
    return one_text_cell(zeros_array(count, b'{"Json":"', b'"}'))


def vertex_of_a_json_property(count):
    """A vertex whose one property is the Value {"Json":"[0,0,…]"} of `count` zeros."""
    return one_text_cell(zeros_array(count, b'{"vid":0,"properties":[{"Json":"', b'"}]}'))


def vertex_of_a_string_property(size):
    """A vertex whose one property is the Value {"String":"aa…"} of `size` bytes."""
    return one_text_cell([stored(b'{"vid":0,"properties":[{"String":"'),
                          (size, runs_of(ord("a"))), stored(b'"}]}')])


def edge_keys(count):
    """A JSON list of `count` edge keys, each in its shortest form, [0,0,0]."""
    return one_text_cell([stored(b"["), (8 * (count - 1), repeated(b"[0,0,0],")),
                          stored(b"[0,0,0]]")])


def polygon_of_empty_rings(rings):
    """A WKB Polygon of `rings` rings of no points, 4 bytes each."""
    return one_binary_cell([stored(struct.pack("<BII", 1, 3, rings)),
                            (4 * rings, runs_of(0))])


# The GeoJSON text of a polygon of empty rings: {"type":"Polygon","coordinates":[[],…,[]]},
# 34 bytes and 3 a ring. The most rings whose text does not pass what a row may hold:
ROW_BOUND_RINGS = ((256 << 20) - 34) // 3

MEMORY_CELL_ANSWERS = {
    "json_value_of_50_m_zeros_in_a_text": lambda: json_value_of_zeros(50 * 1000 * 1000),
    "json_value_of_400_m_zeros_in_a_text": lambda: json_value_of_zeros(400 * 1000 * 1000),
    "vertex_of_a_json_property_of_50_m_zeros": lambda: vertex_of_a_json_property(
        50 * 1000 * 1000),
    "vertex_of_a_string_property_of_900_mib": lambda: vertex_of_a_string_property(900 * MIB),
    "edge_keys_40_m": lambda: edge_keys(40 * 1000 * 1000),
    "polygon_of_67_m_empty_rings": lambda: polygon_of_empty_rings(1 << 26),
    "polygon_of_empty_rings_at_the_row_bound": lambda: polygon_of_empty_rings(ROW_BOUND_RINGS),
}
BENCH_ANSWERS.update(MEMORY_CELL_ANSWERS)
BENCH_HINTS.update({
    "json_value_of_50_m_zeros_in_a_text": hints("schema"),
    "json_value_of_400_m_zeros_in_a_text": hints("schema"),
    "vertex_of_a_json_property_of_50_m_zeros": hints("vertex"),
    "vertex_of_a_string_property_of_900_mib": hints("vertex"),
    "edge_keys_40_m": hints("arrayedgekey"),
    "polygon_of_67_m_empty_rings": hints(("geometry", b"\x00")),
    "polygon_of_empty_rings_at_the_row_bound": hints(("geometry", b"\x00")),
})
# The polygons of about 10 KB are kept as regression inputs too; the Arrow target tries each
# hint on them.
INPUTS.update({name: MEMORY_CELL_ANSWERS[name]() for name in (
    "polygon_of_67_m_empty_rings", "polygon_of_empty_rings_at_the_row_bound")})

# The JSON documents are kept at 100,000 zeros, not 50 M. The 50 M were kept for a document
# that took gigabytes as a tree of its items, which only the batch's budget bounded. Since a
# document is written as its compact text straight from its bytes, it costs its text: 100 MB
# for 50 M zeros, within the Arrow target's budget of 256 MiB: they no longer reach it, and a
# document of fewer bytes does not either. What they still reach, a smaller document reaches
# through the same code: the Json payload of a Value read from a text (the Schema hint), a Vertex's
# property (the Vertex hint), the compact writer item by item, and the Edge, Path and
# PathWithProperty readers that read the whole document before they fail; and it is compared
# across the target's two routes, which the budget kept the 50 M from. Only the compact
# writer's growth of a text past 16 MiB needs the size, and json_compact_text_test holds it
# (MovesALongTextIntoItsRoom). What the 50 M added was time, every hint reading the whole
# document: 46 s and 128 s a replay in the fuzz build (264 s under load, past libFuzzer's
# timeout of 30 s), 18 s and 43 s in the sanitized build.
INPUTS.update({
    "json_value_of_100_k_zeros_in_a_text": json_value_of_zeros(100 * 1000),
    "vertex_of_a_json_property_of_100_k_zeros": vertex_of_a_json_property(100 * 1000),
})


def main():
    # Given a file name and the name of a benchmark answer, the script writes that answer
    # there and nothing else.
    # An answer under hints of its own has them written beside it, in FILE.meta.
    if len(sys.argv) == 3:
        with open(sys.argv[1], "wb") as out:
            out.write(BENCH_ANSWERS[sys.argv[2]]())
        if sys.argv[2] in BENCH_HINTS:
            with open(sys.argv[1] + ".meta", "wb") as out:
                out.write(BENCH_HINTS[sys.argv[2]])
        return
    folder = os.path.join(HERE, "arrow_file_fuzzer")
    os.makedirs(folder, exist_ok=True)
    for name, data in INPUTS.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    sys.dont_write_bytecode = True
    main()
