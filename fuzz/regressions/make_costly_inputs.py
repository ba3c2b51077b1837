#!/usr/bin/env python3
"""Writes the regression inputs whose cost once grew faster than their size: nested lists
that each announced a huge count, one cell of a million decimal digits, a tall cell beside a
wide one, vertex schemas whose property defaults nest as deep as the reader accepts, and a
configuration key of 40,000 dotted parts (80 KB), which once took the TOML parser's recursion
past the stack. Each must decode or fail cleanly, with memory bounded by its size. Run from any directory; it
rewrites them. `make bench` measures their cost; given a file name and the name of a
benchmark answer (by default the tall-and-wide one), the script writes there the answer's
fake-server scenario instead. The benchmark answers too large to keep: 1,000 rows of nested
schema defaults (910 KB), whose table prints 861 MB, and three single rows whose text would
pass what a row may hold: a vertex schema of 4 Mi empty properties (protobuf, 8 MB), a vertex
schema nested 1,000 levels deep over 40,000 empty values (MessagePack, 48 KB), and 1,000
vertex keys that each show a label of 1 MiB (MessagePack, 1 MB); and 4 rows of 4 columns,
row i holding in column i 250 keys that each show a label of 1 MiB (250 MiB in print) and a
null elsewhere, whose columns are together 1000 MiB wide (MessagePack, 1 MB). Three single
cells whose text grows from the answer's by several bytes for one, so that the writer must stop
within the text that passes the bound: a path that shows a label of 150 MB four times, a vertex
schema named by 100 MB of escaped 7F (MessagePack), and a text of 200 MB of FF repaired
(protobuf). Two scenarios have a second, empty batch that the server holds back for a while, so
that what the client keeps while it waits can be seen: after a first batch of 10,000,000 rows
of one null each (40 MB), and after one such row."""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "corpus"))
from make_client_response_seeds import data_set, delimited, row, vint  # noqa: E402


def text(data):
    """A MessagePack str of any length."""
    return b"\xdb" + struct.pack(">I", len(data)) + data


SCHEMA_ROW_OF_NO_SCHEMA = b"\x92\x96" + b"\x81\xa6Vector\x90" * 6 + b"\x00"


def one_cell_rows(*cells):
    """A data set {column names, rows} whose first row holds `cells`; the second is the schema
    row that the first batch of a result ends with, here of no schema."""
    header = bytes([0x90 | len(cells)]) + b"".join(b"\xa1" + bytes([ord("a") + i]) for i in range(len(cells)))
    row = b"\x92" + bytes([0x90 | len(cells)]) + b"".join(cells) + b"\x00"
    return b"\x92" + header + b"\x92" + row + SCHEMA_ROW_OF_NO_SCHEMA


def many_rows(cell, count):
    """A data set of one column whose `count` rows each hold `cell`, then the schema row."""
    row = b"\x92\x91" + cell + b"\x00"
    rows = b"\xdd" + struct.pack(">I", count + 1) + row * count + SCHEMA_ROW_OF_NO_SCHEMA
    return b"\x92\x91\xa1a" + rows


def string_value(data):
    return b"\x81\xa6String" + text(data)


def decimal_value(digits):
    return b"\x81\xaaBigDecimal" + text(digits)


# 1,000 open Vector lists, each announcing 2^32 - 1 elements; the input ends inside them.
NESTED_VECTOR_LISTS = b"\x92\x91\xa1a\x91\x92\x91" + b"\x81\xa6Vector\xdd\xff\xff\xff\xff" * 1000


# A VertexSchemaMsg in array form whose one property's default value is `default`, a ValueMsg:
# the fields before the property list, the PropertyMsg's fields before and after its default,
# and the schema's fields after the list.
SCHEMA_BEFORE_PROPERTIES = bytes.fromhex("9d 00 00 a0 00 00 a0 a0 00 91")
PROPERTY_BEFORE_DEFAULT = bytes.fromhex("9e 00 a0 a0 00 c2 c2")
PROPERTY_AFTER_DEFAULT = bytes.fromhex("00 00 a0 c2 c2 c0 c2")
SCHEMA_AFTER_PROPERTIES = bytes.fromhex("c0 c2 a0 90")
# ValueMsg {object: VertexSchema (variant 15) ...}: the oneof takes no nesting level of its own.
VALUE_MSG_VERTEX_SCHEMA = bytes.fromhex("81 00 81 0f")
# Each turn opens four levels (ValueMsg, schema, property list, property); the data set, its
# rows, the row and the outer schema take seven (the cell's one-entry value map takes none), so
# 254 turns reach the last of the 1023 levels, and one more turn is refused.
DEEPEST_DEFAULT_TURNS = 254


def nested_schema_defaults(turns):
    """A VertexSchema cell value whose property defaults hold a vertex schema `turns` deep."""
    head = SCHEMA_BEFORE_PROPERTIES + PROPERTY_BEFORE_DEFAULT
    tail = PROPERTY_AFTER_DEFAULT + SCHEMA_AFTER_PROPERTIES
    body = (VALUE_MSG_VERTEX_SCHEMA + head) * turns + b"\xc0" + tail * turns
    return b"\x81\xacVertexSchema" + head + body + tail


# ValueMsg {object: Array (variant 7) ...}.
VALUE_MSG_ARRAY = bytes.fromhex("81 00 81 07")


def deep_schema_over_empty_values(turns, count):
    """A VertexSchema cell value whose property defaults nest `turns` deep, as in
    nested_schema_defaults, the deepest default an array of `count` empty values (one byte
    each): each prints as a few lines, every line indented by all the levels above it."""
    head = SCHEMA_BEFORE_PROPERTIES + PROPERTY_BEFORE_DEFAULT
    tail = PROPERTY_AFTER_DEFAULT + SCHEMA_AFTER_PROPERTIES
    values = VALUE_MSG_ARRAY + b"\x91\xdc" + struct.pack(">H", count) + b"\x80" * count
    body = (VALUE_MSG_VERTEX_SCHEMA + head) * turns + values + tail * turns
    return b"\x81\xacVertexSchema" + head + body + tail


def one_value(kind, payload):
    """A Value in its one-entry map form."""
    return b"\x81" + bytes([0xA0 | len(kind)]) + kind + payload


def vector(values):
    return one_value(b"Vector", b"\xdd" + struct.pack(">I", len(values)) + b"".join(values))


LONG_LABEL_TYPE_ID = 1


def long_label_keys(count):
    """A Vector of `count` vertex keys of the type that long_label_schema_row names."""
    return vector([one_value(b"VertexKey",
                             b"\xcf" + struct.pack(">Q", LONG_LABEL_TYPE_ID << 55 | i))
                   for i in range(count)])


def long_label_schema_row(label_size):
    """The schema row of a first batch, naming one vertex type by a label of `label_size`
    bytes."""
    return b"\x92\x96" + b"".join([
        vector([one_value(b"UInt32", bytes([LONG_LABEL_TYPE_ID]))]),
        vector([one_value(b"String", text(b"L" * label_size))]),
        vector([vector([one_value(b"UInt32", b"\x00")])]),
        vector([vector([])]),
        vector([one_value(b"Boolean", b"\xc3")]),
        vector([one_value(b"UInt64", b"\x00")]),
    ]) + b"\x00"


def keys_of_one_long_label(count, label_size):
    """A first batch whose one row holds a Vector of `count` vertex keys of one type, which the
    batch's schema row names by a label of `label_size` bytes: each key shows the label."""
    key_row = b"\x92\x91" + long_label_keys(count) + b"\x00"
    return b"\x92\x91\xa1a\x92" + key_row + long_label_schema_row(label_size)


def wide_columns_of_one_long_label(columns, count, label_size):
    """A first batch of `columns` rows and columns: row i holds in column i a Vector of `count`
    keys that each show a label of `label_size` bytes, and a null elsewhere. Each column is as
    wide as one such cell, and the table's border line as wide as all of them."""
    header = bytes([0x90 | columns]) + b"".join(b"\xa1" + bytes([ord("a") + i])
                                               for i in range(columns))
    keys = long_label_keys(count)
    rows = b"".join(b"\x92" + bytes([0x90 | columns]) +
                    b"".join(keys if c == r else b"\x00" for c in range(columns)) + b"\x00"
                    for r in range(columns))
    return (b"\x92" + header + bytes([0x90 | (columns + 1)]) + rows +
            long_label_schema_row(label_size))


def schema_of_empty_properties(count):
    """A protobuf answer (state 3) whose one cell is a vertex schema of `count` empty properties:
    two bytes each, sixteen lines each in print."""
    schema = delimited(9, b"") * count
    cell = delimited(16, schema)
    return vint(1, 3) + delimited(2, data_set(["a"], [row(cell)]))


def path_of_one_long_label(label_size):
    """A first batch whose one row holds a path of one step between two vertices of one type,
    which the batch's schema row names by a label of `label_size` bytes: the path shows it at
    its source, at both ends of the edge and at its end, three times after its one step began."""
    vertex = b"\xcf" + struct.pack(">Q", 1 << 55)  # vertex type 1
    edge = b"\x93" + vertex + vertex + b"\xcf" + struct.pack(">Q", 2 << 47)  # edge type 2
    path = one_value(b"Path", b"\x92" + vertex + b"\x91\x92" + edge + vertex)
    path_row = b"\x92\x91" + path + b"\x00"
    return b"\x92\x91\xa1a\x92" + path_row + long_label_schema_row(label_size)


def schema_of_one_escaped_name(name_size):
    """A vertex schema cell whose name is `name_size` bytes of 7F, each printed as \\u{7f}."""
    before_name = bytes.fromhex("9d 00 00")
    after_name = bytes.fromhex("00 00 a0 a0 00 90") + SCHEMA_AFTER_PROPERTIES
    return b"\x81\xacVertexSchema" + before_name + text(b"\x7f" * name_size) + after_name


def text_of_invalid_bytes(size):
    """A protobuf answer (state 3) whose one cell is a text of `size` bytes FF, each shown as
    U+FFFD (three bytes)."""
    return vint(1, 3) + delimited(2, data_set(["a"], [row(delimited(2, b"\xff" * size))]))


def tall_beside_wide(lines, width):
    return one_cell_rows(string_value(b"\n" * lines), string_value(b"w" * width))


INPUTS = {
    "data_set_fuzzer/nested_vector_lists": NESTED_VECTOR_LISTS,
    "data_set_fuzzer/million_decimal_digits": one_cell_rows(decimal_value(b"1234567890" * 100000)),
    "data_set_fuzzer/tall_beside_wide": tall_beside_wide(2000, 2000),
    # About 22 KB: three cells, each nested to the last level.
    "data_set_fuzzer/nested_catalog_defaults":
        one_cell_rows(*[nested_schema_defaults(DEEPEST_DEFAULT_TURNS)] * 3),
    "config_file_fuzzer/dotted_key_of_40000_parts": b".".join([b"a"] * 40000) + b" = 1\n",
}

# The answers of the benchmark's client runs. The full-size tall-and-wide answer, a gigabyte
# of table from 64 KB, is for the benchmark only.
BENCH_ANSWERS = {
    "tall_beside_wide": lambda: tall_beside_wide(32000, 32000),
    "nested_catalog_defaults": lambda: INPUTS["data_set_fuzzer/nested_catalog_defaults"],
    "deep_catalog_rows": lambda: many_rows(nested_schema_defaults(27), 1000),
    "schema_of_empty_properties": lambda: schema_of_empty_properties(4 << 20),
    "deep_schema_over_empty_values":
        lambda: one_cell_rows(deep_schema_over_empty_values(250, 40000)),
    "keys_of_one_long_label": lambda: keys_of_one_long_label(1000, 1 << 20),
    "path_of_one_long_label": lambda: path_of_one_long_label(150_000_000),
    "schema_of_one_escaped_name": lambda: one_cell_rows(schema_of_one_escaped_name(100_000_000)),
    "text_of_invalid_bytes": lambda: text_of_invalid_bytes(200_000_000),
    "wide_columns_of_one_long_label": lambda: wide_columns_of_one_long_label(4, 250, 1 << 20),
}

# The answers that are whole protobuf answers rather than MessagePack data sets.
PROTOBUF_ANSWERS = {"schema_of_empty_properties", "text_of_invalid_bytes"}

# The scenarios of two batches, the second held back: each gives the first batch's data set.
BENCH_WAITS = {
    "wait_after_many_nulls": lambda: many_rows(b"\x00", 10_000_000),
    "wait_after_one_null": lambda: many_rows(b"\x00", 1),
}

# A later batch of no rows: its data set has the column names and no schema row.
NO_MORE_ROWS = b"\x92\x91\xa1a\x90"
# How long the server holds the second batch back, in milliseconds.
WAIT_BEFORE_SECOND_BATCH_MS = 2000


def query_lines(answer, delay_ms=0):
    """The scenario lines of one query answer, given `delay_ms` late."""
    delay = f"  delay-ms {delay_ms}\n" if delay_ms else ""
    return f"query\n{delay}  message {answer.hex()}\n"


def bench_scenario(answer, later_answer=None):
    """A fake-server scenario whose one query answer is `answer`; or, given a later answer,
    whose first is `answer` and whose second, WAIT_BEFORE_SECOND_BATCH_MS late, the later."""
    queries = query_lines(answer)
    if later_answer is not None:
        queries += query_lines(later_answer, WAIT_BEFORE_SECOND_BATCH_MS)
    return ("login\n  text success: true session_id: 7 graph_id: 1\n" + queries +
            "logout\n  text status: 0\n")


def msgpack_answer(data_set_bytes, state=3):
    """A batch in `state` (3: the last, 1: more to come) carrying the MessagePack data set."""
    return vint(1, state) + delimited(4, data_set_bytes)


def main():
    # Given a file name, the script writes a benchmark answer's scenario there and nothing else.
    if len(sys.argv) in (2, 3):
        name = sys.argv[2] if len(sys.argv) == 3 else "tall_beside_wide"
        if name in BENCH_WAITS:
            scenario = bench_scenario(msgpack_answer(BENCH_WAITS[name](), 1),
                                      msgpack_answer(NO_MORE_ROWS))
        else:
            answer = BENCH_ANSWERS[name]()
            if name not in PROTOBUF_ANSWERS:
                answer = msgpack_answer(answer)
            scenario = bench_scenario(answer)
        with open(sys.argv[1], "w") as out:
            out.write(scenario)
        return
    for name, data in INPUTS.items():
        path = os.path.join(HERE, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
