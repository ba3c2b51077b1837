#!/usr/bin/env python3
"""Writes the fake-server scenario of one receive case of bench/receive_cases.sh and
bench/address_space_grid.sh: answers whose cost lies in how the client receives them rather
than in their table.

Later messages of a call, which the client checks and drops: 9 M small values (45 MB), and a
vertex schema of 4 Mi + 1 empty properties (8.4 MB). That schema as the data set of an answer
whose call then fails (status 13), or whose message ends in a broken byte (wire type 7).
Valid protobuf answers of N rows of a 1 MiB string (rows_of_1_mib_N: 1,200 rows are 1.26 GB)
or of a 1 KiB string (rows_of_1_kib_N). One row of one array of 40 M value_i32 (160 MB). A
one-row data set beside a `data` field of 1.1 GB, which nothing reads. A logout answer whose
message is 1 GB, and a login answer whose graph name is 100 MB, neither of them read.

Each raw message goes to a file of its own beside the scenario (FILE.1, FILE.2, ...), named
by a message-file line: it is written without being held, and the fake server reads it only as
it sends it.
  bench/make_receive_answers.py FILE NAME"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "fuzz", "corpus"))
from make_client_response_seeds import data_set, delimited, key, row, varint, vint  # noqa: E402

LOGIN = "login\n  text success: true session_id: 7 graph_id: 1\n"
LOGOUT = "logout\n  text status: 0\n"
FIRST_ROW = 'text state: 3 stmt_id: 1 result { header: "a" row { value { value_i32: 1 } } }'
MIB = 1 << 20
CHUNK = 64 * MIB


class Messages:
    """The message files of one scenario: each `add` writes one and gives its line."""

    def __init__(self, scenario_path):
        self.scenario_path = scenario_path
        self.count = 0

    def add(self, *pieces):
        """A message of the pieces in order: bytes, or (bytes, count) for bytes repeated."""
        self.count += 1
        path = f"{self.scenario_path}.{self.count}"
        with open(path, "wb") as out:
            for piece in pieces:
                if isinstance(piece, bytes):
                    out.write(piece)
                else:
                    write_repeated(out, *piece)
        return "message-file " + path


def write_repeated(out, unit, count):
    """Writes `unit` `count` times, in chunks of about 64 MiB."""
    per_chunk = max(1, CHUNK // len(unit))
    chunks, rest = divmod(count, per_chunk)
    chunk = unit * min(count, per_chunk)
    for _ in range(chunks):
        out.write(chunk)
    out.write(unit * rest)


def field_head(tag, size):
    """The key and length of a length-delimited field of `size` bytes, its body to follow."""
    return key(tag, 2) + varint(size)


def many_values(count):
    """An answer whose one row holds `count` values I32 128, five bytes each."""
    value = delimited(1, vint(5, 128))
    return vint(1, 3) + delimited(2, delimited(2, value * count))


def schema_of_empty_properties(count):
    """An answer (state 3) whose one cell is a vertex schema of `count` empty properties."""
    cell = delimited(16, delimited(9, b"") * count)
    return vint(1, 3) + delimited(2, data_set(["a"], [row(cell)]))


def rows_of_one_string(messages, rows, size):
    """An answer (state 3) of `rows` rows whose one cell is a text of `size` bytes."""
    one_row = delimited(2, delimited(1, delimited(2, b"x" * size)))
    header = delimited(1, b"a")
    return messages.add(vint(1, 3) + field_head(2, len(header) + rows * len(one_row)) + header,
                        (one_row, rows))


def array_of_i32(messages, count):
    """An answer (state 3) of one row whose one cell is an array of `count` values I32 1."""
    items = delimited(1, vint(5, 1)) * count
    cell = field_head(8, len(items))
    value = field_head(1, len(cell) + len(items)) + cell
    table_row = field_head(2, len(value) + len(items)) + value
    header = delimited(1, b"a")
    result = field_head(2, len(header) + len(table_row) + len(items)) + header + table_row
    return messages.add(vint(1, 3) + result, items)


def data_beside_a_data_set(messages, size):
    """An answer (state 3) of a one-row data set and a `data` field of `size` bytes."""
    result = delimited(2, data_set(["a"], [row(vint(5, 1))]))
    return messages.add(vint(1, 3) + result + field_head(4, size), (b"\0", size))


def logout_of_a_long_message(messages, size):
    """A logout answer, status 0, whose message is `size` bytes."""
    return messages.add(field_head(2, size), (b"x", size))


def login_of_a_long_graph_name(messages, size):
    """A login answer, successful, whose graph name is `size` bytes."""
    head = vint(1, 1) + vint(2, 7) + vint(3, 1) + field_head(4, size)
    return messages.add(head, (b"g", size))


def answer(method, *lines):
    return method + "\n" + "".join(f"  {line}\n" for line in lines)


def session(*lines, login=LOGIN, logout=LOGOUT):
    """A login, one query answer of the lines, and a logout."""
    return login + answer("query", *lines) + logout


def scenario(name, messages):
    """The scenario's text; the large messages are written to their files on the way."""
    rows = re.fullmatch(r"rows_of_1_(mib|kib)_(\d+)", name)
    if rows:
        size = MIB if rows.group(1) == "mib" else 1024
        return session(rows_of_one_string(messages, int(rows.group(2)), size))
    if name == "later_message_of_9_m_values":
        return session(FIRST_ROW, messages.add(many_values(9_000_000)))
    if name == "later_message_of_4_mi_empty_properties":
        return session(FIRST_ROW, messages.add(schema_of_empty_properties((4 << 20) + 1)))
    if name == "data_set_then_status_13":
        return session(messages.add(schema_of_empty_properties((4 << 20) + 1)),
                       "status 13 the server failed")
    if name == "data_set_then_a_broken_tail":
        return session(messages.add(schema_of_empty_properties((4 << 20) + 1) + b"\x0f"))
    if name == "array_of_40_m_i32":
        return session(array_of_i32(messages, 40_000_000))
    if name == "data_of_1_1_gb_beside_a_data_set":
        return session(data_beside_a_data_set(messages, 1_100_000_000))
    if name == "logout_of_a_1_gb_message":
        logout = answer("logout", logout_of_a_long_message(messages, 1_000_000_000))
        return session(FIRST_ROW, logout=logout)
    if name == "login_of_a_100_mb_graph_name":
        login = answer("login", login_of_a_long_graph_name(messages, 100_000_000))
        return session(FIRST_ROW, login=login)
    sys.exit(f"{sys.argv[0]}: no receive case {name}")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    text = scenario(sys.argv[2], Messages(sys.argv[1]))
    with open(sys.argv[1], "w") as out:
        out.write(text)


if __name__ == "__main__":
    main()
