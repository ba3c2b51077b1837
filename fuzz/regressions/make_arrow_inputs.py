#!/usr/bin/env python3
"""Writes the Arrow IPC regression inputs of arrow_file_fuzzer whose compressed buffers announce
far more than they need: zstd frames of zeros, a few kilobytes each, that decompress to
hundreds of megabytes. The reader must refuse each one before it decompresses anything:
a validity bitmap or a text column's data announcing more than its rows need, and batches
whose announced sizes together pass the file's budget of 1 GiB only with their last buffer.
Run from any directory; it rewrites them. The flatbuffers come from our schema through
`flatc`, which the build needs anyway."""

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


def zstd_zeros(count):
    """A zstd frame of `count` zero bytes: a header with a 128 KiB window and the content size,
    then blocks that each repeat one byte up to the most a block may hold."""
    block_limit = 128 * 1024
    frame = b"\x28\xb5\x2f\xfd" + b"\xc0" + b"\x38" + struct.pack("<Q", count)
    while True:
        size = min(count, block_limit)
        count -= size
        last = 1 if count == 0 else 0
        frame += struct.pack("<I", last | 1 << 1 | size << 3)[:3] + b"\0"
        if last:
            return frame


def announced(size, frame):
    """A compressed buffer as stored: its uncompressed length, then the frame."""
    return struct.pack("<q", size) + frame


def raw(data):
    """A buffer of a compressed batch that is stored as it is."""
    return struct.pack("<q", -1) + data


def int64_field(name):
    return {"name": name, "nullable": True, "type_type": "Int",
            "type": {"bit_width": 64, "is_signed": True}}


def utf8_field(name):
    return {"name": name, "nullable": True, "type_type": "Utf8", "type": {}}


def batch(rows, nodes, buffers):
    """A record batch of `rows` with field nodes (length, null count) and stored buffers."""
    return {"rows": rows, "nodes": nodes, "buffers": buffers}


def arrow_file(fields, batches):
    """The file format: magic, one message and body per batch, footer, its length, magic."""
    data = padded(b"ARROW1")
    blocks = []
    for record in batches:
        body = b""
        placed = []
        for buffer in record["buffers"]:
            placed.append({"offset": len(body), "length": len(buffer)})
            body = padded(body + buffer)
        header = {"length": record["rows"], "buffers": placed, "compression": {"codec": ZSTD},
                  "nodes": [{"length": n, "null_count": nulls} for n, nulls in record["nodes"]]}
        message = padded(flatbuffer("Message", {
            "version": "V5", "header_type": "RecordBatch", "header": header,
            "body_length": len(body)}))
        blocks.append({"offset": len(data), "meta_data_length": 8 + len(message),
                       "body_length": len(body)})
        data += struct.pack("<Ii", 0xFFFFFFFF, len(message)) + message + body
    footer = padded(flatbuffer("Footer", {
        "version": "V5", "schema": {"fields": fields}, "record_batches": blocks}))
    return data + footer + struct.pack("<i", len(footer)) + b"ARROW1"


def int64_columns(rows, count, last_values):
    """`count` Int64 columns of `rows` without nulls, each announcing 8 bytes a row in zeros;
    the last column's values announce `last_values` bytes instead."""
    buffers = []
    for column in range(count):
        size = last_values if column == count - 1 else rows * 8
        buffers += [b"", announced(size, zstd_zeros(size))]
    return batch(rows, [(rows, 0)] * count, buffers)


INPUTS = {
    # Three rows of Int64 whose validity bitmap, one byte needed, announces 512 MiB.
    "validity_announcing_512_mib": arrow_file([int64_field("a")], [
        batch(3, [(3, 0)], [announced(512 * MIB, zstd_zeros(512 * MIB)),
                            raw(struct.pack("<3q", 1, 2, 3))])]),
    # Three texts of one byte whose data, 3 bytes up to the last offset, announces 512 MiB.
    "text_data_past_its_last_offset": arrow_file([utf8_field("s")], [
        batch(3, [(3, 0)], [b"", raw(struct.pack("<4i", 0, 1, 2, 3)),
                            announced(512 * MIB, zstd_zeros(512 * MIB))])]),
    # Three columns of 64 Mi rows, 512 MiB each: the third passes the budget.
    "third_column_past_the_budget": arrow_file(
        [int64_field(name) for name in "abc"], [int64_columns(64 * MIB, 3, 512 * MIB)]),
    # A batch of 768 MiB, then one of 512 MiB: the second passes the budget.
    "second_batch_past_the_budget": arrow_file([int64_field("a")], [
        int64_columns(96 * MIB, 1, 768 * MIB), int64_columns(64 * MIB, 1, 512 * MIB)]),
}


def main():
    folder = os.path.join(HERE, "arrow_file_fuzzer")
    os.makedirs(folder, exist_ok=True)
    for name, data in INPUTS.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    sys.dont_write_bytecode = True
    main()
