#!/usr/bin/env python3
"""Writes the regression inputs whose cost once grew faster than their size: nested lists
that each announced a huge count, one cell of a million decimal digits, and a tall cell
beside a wide one. Each must decode or fail cleanly, with memory bounded by its size. Run
from any directory; it rewrites them. `make bench` measures their cost."""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def text(data):
    """A MessagePack str of any length."""
    return b"\xdb" + struct.pack(">I", len(data)) + data


def one_cell_rows(*cells):
    """A data set {column names, rows} whose first row holds `cells`; the second row, empty,
    is where a result batch keeps its schema row."""
    header = bytes([0x90 | len(cells)]) + b"".join(b"\xa1" + bytes([ord("a") + i]) for i in range(len(cells)))
    row = b"\x92" + bytes([0x90 | len(cells)]) + b"".join(cells) + b"\x00"
    return b"\x92" + header + b"\x92" + row + b"\x92\x90\x00"


def string_value(data):
    return b"\x81\xa6String" + text(data)


def decimal_value(digits):
    return b"\x81\xaaBigDecimal" + text(digits)


# 1,000 open Vector lists, each announcing 2^32 - 1 elements; the input ends inside them.
NESTED_VECTOR_LISTS = b"\x92\x91\xa1a\x91\x92\x91" + b"\x81\xa6Vector\xdd\xff\xff\xff\xff" * 1000


def tall_beside_wide(lines, width):
    return one_cell_rows(string_value(b"\n" * lines), string_value(b"w" * width))


INPUTS = {
    "data_set_fuzzer/nested_vector_lists": NESTED_VECTOR_LISTS,
    "data_set_fuzzer/million_decimal_digits": one_cell_rows(decimal_value(b"1234567890" * 100000)),
    "data_set_fuzzer/tall_beside_wide": tall_beside_wide(2000, 2000),
}


def main():
    for name, data in INPUTS.items():
        path = os.path.join(HERE, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(data)
    # The full-size tall-and-wide answer (a gigabyte of table) is for the benchmark only.
    if len(sys.argv) == 2:
        with open(sys.argv[1], "wb") as out:
            out.write(tall_beside_wide(32000, 32000))


if __name__ == "__main__":
    main()
