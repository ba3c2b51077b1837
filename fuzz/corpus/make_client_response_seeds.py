#!/usr/bin/env python3
"""Writes the seed corpus of client_response_fuzzer: small query answers covering every
value variant, the catalog records, the usual batch and "#skip" markers, packed and unpacked counts, unknown fields and groups,
lists interleaved with other fields and cut short, `data` beside a data set,
deep nesting, and a few broken encodings. Run from any directory; it rewrites the seeds."""

import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "client_response_fuzzer")


def varint(value):
    value &= (1 << 64) - 1
    out = bytearray()
    while value >= 0x80:
        out.append((value & 0x7F) | 0x80)
        value >>= 7
    out.append(value)
    return bytes(out)


def key(tag, wire_type):
    return varint(tag << 3 | wire_type)


def vint(tag, value):
    return key(tag, 0) + varint(value)


def delimited(tag, body):
    return key(tag, 2) + varint(len(body)) + body


def fixed32(tag, value):
    return key(tag, 5) + struct.pack("<f", value)


def fixed64(tag, value):
    return key(tag, 1) + struct.pack("<d", value)


def vid(id_int, label):
    return vint(1, id_int) + delimited(2, label.encode())


def eid(src, dst, label, ts):
    return delimited(1, vid(*src)) + delimited(2, vid(*dst)) + delimited(3, label.encode()) + vint(5, ts)


def row(*values):
    return b"".join(delimited(1, v) for v in values)


def data_set(header, rows, counts=b""):
    body = b"".join(delimited(1, h.encode()) for h in header)
    body += b"".join(delimited(2, r) for r in rows)
    return body + counts


def response(state, result=None, extra=b""):
    body = vint(1, state)
    if result is not None:
        body += delimited(2, result)
    return body + vint(3, 7) + vint(5, 9) + extra


def scalars():
    cells = [
        vint(1, 1),
        delimited(2, b"hi\xff"),
        fixed32(3, 1.5),
        fixed64(4, -2.25),
        vint(5, -1),
        vint(6, -5),
        vint(7, 1 << 63),
        delimited(8, row(vint(5, 1), vint(5, 2))),
        b"",
        vint(20, 4294967295),
    ]
    return response(1, data_set(["b", "s", "f", "d", "i32", "i64", "u64", "arr", "none", "u32"],
                                [row(*cells)], counts=delimited(3, varint(1) + varint(2)) + vint(3, 3)))


def elements():
    edge = eid((1, "a"), (2, "b"), "knows", 1700000000)
    path = delimited(1, vid(1, "a")) + delimited(2, delimited(1, edge) + delimited(2, vid(2, "b")))
    cells = [
        delimited(9, vid(1, "person")),
        delimited(10, delimited(1, vid(1, "person")) + delimited(2, vint(5, 30))),
        delimited(11, delimited(1, edge) + delimited(2, delimited(2, b"x"))),
        delimited(12, edge + vint(4, 3)),
        delimited(13, path),
        delimited(14, delimited(1, path) + delimited(2, vint(1, 0))),
    ]
    return response(3, data_set(["vid", "vertex", "edge", "eid", "path", "pathp"], [row(*cells)]))


def catalog():
    prop = (vint(1, 1) + delimited(2, b"name") + delimited(3, b"string") + vint(5, 1)
            + delimited(7, vint(6, 5)) + delimited(13, b""))
    index = (vint(1, 3) + delimited(2, b"idx") + delimited(5, vint(1, 1) + delimited(3, b"p"))
             + delimited(11, b"hnsw"))
    partition = delimited(1, b"hash") + delimited(2, b"id")
    pair = vint(1, 1) + vint(2, 2) + delimited(3, b"ok") + delimited(5, b"b")
    graph = vint(1, 1) + delimited(2, b"g") + vint(6, 1700000000) + vint(10, -1)
    vertex_schema = (vint(2, 1) + delimited(3, b"person") + delimited(9, prop)
                     + delimited(10, partition) + delimited(13, index))
    edge_schema = (vint(2, 2) + delimited(3, b"knows") + delimited(7, prop) + delimited(8, pair)
                   + delimited(12, index) + delimited(13, b"us") + vint(14, 0))
    cells = [
        delimited(15, graph),
        delimited(16, vertex_schema),
        delimited(17, edge_schema),
        delimited(18, index),
        delimited(19, pair),
    ]
    return response(3, data_set(["graph", "vertex", "edge", "index", "pair"], [row(*cells)]))


def arrow_path():
    return response(1, None, delimited(4, b"ARROW1\0\0") + delimited(6, b"\x91\xa5int64")
                    + delimited(7, b"\x90"))


def unknown_fields():
    group = key(9, 3) + vint(1, 1) + key(2, 3) + key(2, 4) + key(9, 4)
    return response(0, data_set(["a"], [row(vint(5, 1) + vint(23, 1))]),
                    vint(8, 1) + fixed64(10, 0.0) + fixed32(11, 0.0) + group)


def merges():
    first = delimited(8, row(vint(5, 1)))
    second = delimited(8, row(vint(5, 2)))
    return (response(1, data_set(["a"], [row(vint(1, 1) + vint(20, 7), first + second)]))
            + delimited(2, data_set(["b"], [])))


def batch_rows():
    # The usual batch, which the client prints straight from its bytes.
    rows = [row(vint(7, i), delimited(2, b"name_%d" % i), fixed64(4, i * 1.5),
                vint(6, 1577836800000000 + i)) for i in range(1, 4)]
    return response(1, data_set(["id", "n\u00e4me", "score", "ts"], rows))


def markers():
    skip = delimited(2, b"#skip")
    return response(3, data_set(["a", "b", "c"], [row(skip, delimited(2, b"x"), skip, b""),
                                                  row(vint(5, 1), b"", skip, skip)]))


def lists():
    # Lists whose elements other fields interleave, and a packed count run of long varints.
    values = delimited(1, vint(5, 1)) + vint(23, 1) + delimited(1, vint(5, 2))
    vertex = delimited(2, vint(5, 1)) + delimited(1, vid(1, "a")) + delimited(2, b"")
    rows = [row(delimited(8, values), delimited(10, vertex))]
    body = delimited(1, b"a") + delimited(2, rows[0]) + delimited(1, b"b")
    counts = delimited(3, varint(1 << 40) + varint(1)) + vint(3, 2)
    return response(3, body + counts)


def list_cut_short():
    # The second element of the array reaches past the array's end.
    values = delimited(1, vint(5, 1)) + key(1, 2) + varint(4) + vint(5, 2)
    return response(3, data_set(["a"], [row(delimited(8, values) + vint(5, 3))]))


def data_beside_a_data_set():
    return response(3, data_set(["a"], [row(vint(5, 1))]), delimited(4, b"\x93\x01\x02\x03"))


def nested(depth):
    body = b""
    for level in range(depth, 0, -1):
        parent = level - 1
        tag = 2 if parent <= 1 else (1 if parent % 2 == 0 else 8)
        body = delimited(tag, body)
    return body


SEEDS = {
    "empty": b"",
    "state_only": vint(1, 3),
    "scalars": scalars(),
    "elements": elements(),
    "catalog": catalog(),
    "arrow_path": arrow_path(),
    "unknown_fields": unknown_fields(),
    "merges": merges(),
    "batch_rows": batch_rows(),
    "lists": lists(),
    "list_cut_short": list_cut_short(),
    "data_beside_a_data_set": data_beside_a_data_set(),
    "markers": markers(),
    "nested_100": nested(100),
    "nested_101": nested(101),
    "bad_utf8_label": bytes.fromhex("12 09 12 07 0a 05 4a 03 12 01 ff"),
    "bad_wire_type": bytes.fromhex("12 08 12 06 0a 04 4a 02 10 05"),
    "length_exceeded": bytes.fromhex("12 09 12 07 0a 01 1d 00 00 80 3f"),
    "underflow": bytes.fromhex("22 05 01"),
}


def main():
    os.makedirs(HERE, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(HERE, name), "wb") as seed:
            seed.write(data)


if __name__ == "__main__":
    main()
