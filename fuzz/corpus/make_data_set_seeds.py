#!/usr/bin/env python3
"""Writes the seed corpus of data_set_fuzzer: MessagePack data sets, schema lists and column
type lists in every form the readers accept, plus a few broken ones. Run from anywhere; the
seeds land in data_set_fuzzer/ beside this script."""

import pathlib
import struct


class Bin(bytes):
    """Encoded as a MessagePack bin instead of a str."""


class Signed(int):
    """Encoded with a signed marker whatever its value."""


def pack(value):
    if value is None:
        return b"\xc0"
    if value is True:
        return b"\xc3"
    if value is False:
        return b"\xc2"
    if isinstance(value, Signed):
        return b"\xd3" + struct.pack(">q", value)
    if isinstance(value, int):
        if 0 <= value <= 0x7F:
            return bytes([value])
        if -32 <= value < 0:
            return struct.pack(">b", value)
        if 0 <= value <= 0xFF:
            return b"\xcc" + bytes([value])
        if 0 <= value <= 0xFFFF:
            return b"\xcd" + struct.pack(">H", value)
        if 0 <= value <= 0xFFFFFFFF:
            return b"\xce" + struct.pack(">I", value)
        if value >= 0:
            return b"\xcf" + struct.pack(">Q", value)
        return b"\xd3" + struct.pack(">q", value)
    if isinstance(value, float):
        return b"\xcb" + struct.pack(">d", value)
    if isinstance(value, Bin):
        return b"\xc4" + bytes([len(value)]) + bytes(value)
    if isinstance(value, str):
        data = value.encode()
        if len(data) < 32:
            return bytes([0xA0 | len(data)]) + data
        return b"\xd9" + bytes([len(data)]) + data
    if isinstance(value, (list, tuple)):
        assert len(value) < 16
        return bytes([0x90 | len(value)]) + b"".join(pack(v) for v in value)
    if isinstance(value, dict):
        assert len(value) < 16
        return bytes([0x80 | len(value)]) + b"".join(pack(k) + pack(v) for k, v in value.items())
    raise TypeError(value)


def v(kind, payload):
    return {kind: payload}


def vector(*values):
    return v("Vector", list(values))


PERSON_KEY = 10827779404105527353
EDGE_KEY = {"src_vertex_key": PERSON_KEY, "dst_vertex_key": 2, "combined_ts": 2309783658887643259}

VALUES = [
    0, "None", {"None": None}, v("Byte", 255), v("Boolean", True), v("Int64", Signed(-5)),
    v("Int32", 7), v("UInt64", 2**64 - 1), v("UInt32", 70000), v("Float", 1.5), v("Double", -0.0),
    v("String", "héllo"), v("Text", Bin(b"abc")), vector(v("Int32", 1), 0), v("VertexKey", PERSON_KEY),
    v("Vertex", {"vid": PERSON_KEY, "properties": [v("String", "ann")]}),
    v("EdgeKey", EDGE_KEY), v("Edge", [EDGE_KEY, [v("Int64", 3)]]),
    v("Path", [1, [[[1, 2, 7], 2], {"eid": [2, 3, 8], "dst_vid": 3}]]),
    v("PathWithProperty", {"path": [1, []], "properties": []}),
    v("Uuid", Bin(bytes(range(16)))), v("Blob", {"Inline": Bin(b"hi")}), v("Blob", {1: {0: 7}}),
    v("Timestamp", 1700000000000000), v("Binary", Bin(b"\x00\xff")), v("Date", 0), v("Time", 1),
    v("DateTime", Signed(-1)), v("Json", '{"b": [1, 2.5, null], "a": "x"} '),
    v("Geometry", {"Point": [1, 2]}), v("Geometry", {"Polygon": [[[0, 0], [1, 0], [0, 1]], []]}),
    v("Geometry", {"GeometryCollection": [{"Rect": {"min": [0, 0], "max": [1, 1]}},
                                          {"Triangle": [[0, 0], [1, 0], [0, 1]]}]}),
    v("ArrayF32", {"vals": [1.0, 2]}), v("ArrayInt32", [[1, 2]]), v("ArrayInt64", {0: Bin(b"\x01")}),
    v("ArrayString", ["a", Bin(b"b")]), v("BigDecimal", "1.50"), v("BigDecimal", 7), v(36, 0.5),
]


def schema_row(ids, names, pks, props, flags, epochs):
    def column(kind, entries):
        return vector(*[v(kind, e) for e in entries])

    return [[
        column("UInt32", ids), column("String", names),
        vector(*[column("UInt32", pk) for pk in pks]),
        vector(*[column("String", p) for p in props]),
        column("Boolean", flags), column("UInt64", epochs),
    ], 0]


PERSON_SCHEMA_ROW = schema_row([300, 7], ["person", "knows"], [[0], []], [["name"], ["since"]],
                               [True, False], [0, 1000])

SEEDS = {
    "person_table": [["v"], [[[v("VertexKey", PERSON_KEY)], 0],
                             schema_row([300], ["person"], [[0]], [["name"]], [True], [0])]],
    "every_value": {"column_names": ["value"],
                    "rows": [[[value], 0] for value in VALUES[:13]] + [PERSON_SCHEMA_ROW]},
    "every_value_2": [["value"], [[[value], 0] for value in VALUES[13:26]] + [PERSON_SCHEMA_ROW]],
    "every_value_3": [["value"], [[[value], 0] for value in VALUES[26:]] + [PERSON_SCHEMA_ROW]],
    "labelled_edge": [["e", "n"], [{"data": [v("EdgeKey", EDGE_KEY), 0], "count": 1},
                                   {0: [v("Edge", [EDGE_KEY, []])], 1: 1, 9: {"skipped": [1]}},
                                   PERSON_SCHEMA_ROW]],
    "error_row": [["error"], [[[v("String", "boom")], 0]]],
    "no_rows": [["a", "b"], []],
    "bin_keys": {Bin(b"column_names"): [Bin(b"x")], Bin(b"rows"): Bin(b"")},
    "client_info": {"schemas": [[300, "Vertex", "person", [0], ["name"], 0],
                                {"schema_id": 7, "schema_kind": {"Edge": None}, "schema_name": "knows",
                                 "pk_index_fields": Bin(b""), "properties": [], "epoch": 1000}]},
    "column_types": ["int64", 12, {"vector": {"vector": "string"}}, {"bigdecimal": [38, Signed(-2)]},
                     {"geometry": 4326}, {"bigdecimal": Bin(b"\x26\x02")}, {"json": None}],
    "unknown_variant": [["x"], [[[v("Nope", 1)], 0]]],
    "later_batch": [["id", "name", "score", "ts"], [
        [[v("Int64", 7), v("String", "n\u00e9"), v("Double", 1.5), v("Timestamp", 1700000000000000)], 0],
        [[v(3, Signed(-1)), v(Bin(b"Text"), Bin(b"x")), v("Float", 0.5), "None"], 0],
        [[v("Date", 0), v("Boolean", False), v("UInt32", 9), {"None": None}], 0]]],
    "short_array": [["x"]],
}

RAW_SEEDS = {
    "huge_row_count": b"\x92\x91\xa1a\xdd\xff\xff\xff\xff" + pack([[], 0]),
    "deep_vectors": b"\x92\x91\xa1a\x91\x92\x91" + b"\x81\xa6Vector\x91" * 40 + b"\x00\x00",
    "reserved_marker": b"\x92\x90\xc1",
}


def main():
    out = pathlib.Path(__file__).resolve().parent / "data_set_fuzzer"
    out.mkdir(exist_ok=True)
    for name, seed in SEEDS.items():
        (out / name).write_bytes(pack(seed))
    for name, data in RAW_SEEDS.items():
        (out / name).write_bytes(data)


if __name__ == "__main__":
    main()
