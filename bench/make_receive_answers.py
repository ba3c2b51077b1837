#!/usr/bin/env python3
"""Writes the fake-server scenario of one receive case of bench/memory_cases.sh: answers whose
cost lies in how the client receives them rather than in their table. Later messages of a call,
which the client checks and drops: 9 M small values (45 MB), and a vertex schema of 4 Mi + 1
empty properties (8.4 MB). That schema as the data set of an answer whose call then fails
(status 13), or whose message ends in a broken byte (wire type 7). A valid protobuf answer of
1,200 rows of a 1 MiB string (1.26 GB), and one of 450 rows (472 MB), for an address-space
limit it cannot be held under.
  bench/make_receive_answers.py FILE NAME"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "fuzz", "corpus"))
from make_client_response_seeds import data_set, delimited, row, varint, vint  # noqa: E402

LOGIN = "login\n  text success: true session_id: 7 graph_id: 1\n"
LOGOUT = "logout\n  text status: 0\n"
FIRST_ROW = 'text state: 3 stmt_id: 1 result { header: "a" row { value { value_i32: 1 } } }'
MIB = 1 << 20


def many_values(count):
    """An answer whose one row holds `count` values I32 128, five bytes each."""
    value = delimited(1, vint(5, 128))
    return vint(1, 3) + delimited(2, delimited(2, value * count))


def schema_of_empty_properties(count):
    """An answer (state 3) whose one cell is a vertex schema of `count` empty properties."""
    cell = delimited(16, delimited(9, b"") * count)
    return vint(1, 3) + delimited(2, data_set(["a"], [row(cell)]))


def write_rows_of_one_string(out, rows, size):
    """Writes, as hex, an answer (state 3) of `rows` rows whose one cell is a text of `size`
    bytes, without holding the answer."""
    cell = delimited(1, delimited(2, b"x" * size))
    one_row = (b"\x12" + varint(len(cell)) + cell).hex()
    header = delimited(1, b"a")
    body_size = len(header) + rows * len(one_row) // 2
    out.write((vint(1, 3) + b"\x12" + varint(body_size) + header).hex())
    for _ in range(rows):
        out.write(one_row)


def query_of(*lines):
    return "query\n" + "".join(f"  {line}\n" for line in lines)


def scenario(name, out):
    out.write(LOGIN)
    if name == "later_message_of_9_m_values":
        out.write(query_of(FIRST_ROW, "message " + many_values(9_000_000).hex()))
    elif name == "later_message_of_4_mi_empty_properties":
        answer = schema_of_empty_properties((4 << 20) + 1)
        out.write(query_of(FIRST_ROW, "message " + answer.hex()))
    elif name == "data_set_then_status_13":
        answer = schema_of_empty_properties((4 << 20) + 1)
        out.write(query_of("message " + answer.hex(), "status 13 the server failed"))
    elif name == "data_set_then_a_broken_tail":
        answer = schema_of_empty_properties((4 << 20) + 1) + b"\x0f"
        out.write(query_of("message " + answer.hex()))
    elif name in ("rows_of_1_mib_1200", "rows_of_1_mib_450"):
        out.write("query\n  message ")
        write_rows_of_one_string(out, int(name.rsplit("_", 1)[1]), MIB)
        out.write("\n")
    else:
        sys.exit(f"{sys.argv[0]}: no receive case {name}")
    out.write(LOGOUT)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], "w") as out:
        scenario(sys.argv[2], out)


if __name__ == "__main__":
    main()
