#!/usr/bin/env python3
"""Writes the fake-server scenarios of many small results into the folder given: `statements`,
a statement file of 10,000 one-row statements, answered by `statements.scenario`, and
`batches.scenario`, one statement of 10,000 such batches; then three statements of MessagePack
batches whose rows hold one null: 10,000 batches of 10 rows after a first one of 10 rows
(`small_after_small.scenario`), a first batch of 2,000,000 rows (8 MB) and one of 10 rows
after it (`large.scenario`), and 10,000 batches of 10 rows after such a first batch
(`small_after_large.scenario`)."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "fuzz", "regressions"))
from make_costly_inputs import many_rows, msgpack_answer  # noqa: E402

COUNT = 10_000
LARGE_ROWS = 2_000_000

LOGIN = "login\n  text success: true session_id: 7 graph_id: 1\n"
LOGOUT = "logout\n  text status: 0\n"


def later_rows(count):
    """A later MessagePack batch's data set of `count` rows of one null, below 16: the column
    names ["a"] and the rows, each [[null], 0], without a schema row."""
    return b"\x92\x91\xa1a" + bytes([0x90 | count]) + b"\x92\x91\x00\x00" * count


def batches_after(first_rows, later_count):
    """The scenario of one statement: a first batch of `first_rows` rows, then `later_count`
    batches of 10 rows, the last of them the statement's last."""
    first = msgpack_answer(many_rows(b"\x00", first_rows), 1)
    later = msgpack_answer(later_rows(10), 1)
    last = msgpack_answer(later_rows(10))
    repeated = f"query\n  message {later.hex()}\n  repeat {later_count - 1}\n"
    return (LOGIN + f"query\n  message {first.hex()}\n" + (repeated if later_count > 1 else "") +
            f"query\n  message {last.hex()}\n" + LOGOUT)


def main():
    files = {
        "statements": "match (n) return n;\n" * COUNT,
        "statements.scenario": LOGIN + "batches 1 1\n" * COUNT + LOGOUT,
        "batches.scenario": LOGIN + f"batches {COUNT} 1\n" + LOGOUT,
        "small_after_small.scenario": batches_after(10, COUNT),
        "large.scenario": batches_after(LARGE_ROWS, 1),
        "small_after_large.scenario": batches_after(LARGE_ROWS, COUNT),
    }
    for name, text in files.items():
        with open(os.path.join(sys.argv[1], name), "w") as out:
            out.write(text)


if __name__ == "__main__":
    main()
