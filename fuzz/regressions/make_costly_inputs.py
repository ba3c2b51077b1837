#!/usr/bin/env python3
"""Writes the regression inputs whose cost once grew faster than their size: nested lists
that each announced a huge count, one cell of a million decimal digits, a tall cell beside a
wide one, vertex schemas whose property defaults nest as deep as the reader accepts, and a
configuration key of 40,000 dotted parts (80 KB), which once took the TOML parser's recursion
past the stack. Each must decode or fail cleanly, with memory bounded by its size. Run from any directory; it
rewrites them. `make bench` measures their cost; given a file name and the name of a
benchmark answer (by default the tall-and-wide one), the script writes there the answer's
fake-server scenario instead. One benchmark answer is too large to keep: 1,000 rows of
nested schema defaults (910 KB), whose table prints 861 MB."""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "corpus"))
from make_client_response_seeds import delimited, vint  # noqa: E402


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
}


def bench_scenario(data_set):
    """A fake-server scenario whose one query answer (the last batch, state 3) carries the
    MessagePack data set."""
    answer = vint(1, 3) + delimited(4, data_set)
    return ("login\n  text success: true session_id: 7 graph_id: 1\n"
            f"query\n  message {answer.hex()}\n"
            "logout\n  text status: 0\n")


def main():
    # Given a file name, the script writes a benchmark answer's scenario there and nothing else.
    if len(sys.argv) in (2, 3):
        answer = BENCH_ANSWERS[sys.argv[2] if len(sys.argv) == 3 else "tall_beside_wide"]
        with open(sys.argv[1], "w") as out:
            out.write(bench_scenario(answer()))
        return
    for name, data in INPUTS.items():
        path = os.path.join(HERE, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
