#!/usr/bin/env python3
"""Writes the seed corpus of the line editor's key fuzz target: two bytes of terminal size
(columns, rows) and then keys as terminals send them. Run from any directory; it rewrites the
seeds."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
NAME = "line_editor_keys_fuzzer"

ESC = b"\x1b"
SEEDS = {
    "typing": b"\x50\x18match (n) return n;\r",
    "words": b"\x50\x18one.two three" + ESC + b"b" + ESC + b"b" + ESC + b"d" + b"\x17" + ESC + b"\x7f",
    "kill_ring": b"\x0a\x04aa bb\x17\x01\x0b\x19" + ESC + b"y" + ESC + b"y\x1f\x1f",
    "case_and_transpose": b"\x50\x18h\xc3\xa9llo w\xc3\xb6rld\x01" + ESC + b"u" + ESC + b"c\x14\x14",
    "search": b"\x50\x18typed\x12mat\x12\x12\x13\x7f\x07\x12cre\x05\r",
    "sequences": b"\x50\x18a\x1b[1;5D\x1b[3~\x1bOH\x1b[4~\x1b[[A\x1b[200~x\x1b[?1;2c",
    "meta_bit": b"\x50\x18abc \xe2\xe6\xe4\xff\xe2\x82\xac",
    "literal": b"\x50\x18\x16\x01\x16\t\x16\x1b\t\x0c",
    "tall_line": b"\x08\x03" + b"abcdefghij" * 8 + b"\x01\x05\x01",
    "history": b"\x50\x18\x1b[A\x1b[A" + ESC + b"<" + ESC + b">\x10\x0e\r",
    "overlong": b"\x50\x18\x1b[" + b"1" * 100 + b"xy",
}

def main():
    folder = os.path.join(HERE, NAME)
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))
    for name, data in SEEDS.items():
        with open(os.path.join(folder, name), "wb") as seed:
            seed.write(data)

if __name__ == "__main__":
    main()
