#!/usr/bin/env python3
"""Writes the seed corpora of catalog_msgpack_fuzzer and catalog_json_fuzzer: ValueMsg
documents holding every variant of the oneof, the catalog messages in their map, array and
(MessagePack only) byte-string forms, and a few broken ones. Run from anywhere; the seeds land
in catalog_msgpack_fuzzer/ and catalog_json_fuzzer/ beside this script."""

import json
import pathlib

from make_data_set_seeds import Bin, Signed, pack

VID = {"id_int": 7, "label": "v"}
EID = [VID, None, "knows", Signed(-5)]
PATH = {"src_vid": VID, "sub_paths": [{"eid": EID, "dst_vid": VID}, [None, None]]}
INDEX = [5, "idx", "BTREE", 1, [[1, "since", None, True], {0: 2, 1: "p", 3: False}],
         "", 2, False, -1, False, None, True]
PROPERTY = {"property_id": 1, "property_name": "since", "property_type": "INT64",
            "type_length": 8, "nullable": True, "primary_key": False,
            "default_value": {"object": {"ValueI64": -1}}, "index_num": 0, "order": 1,
            "comment": "", "is_unique": False, "is_full_text": False, "is_oid": False}
PAIR = [10, 11, "", "person", None]
PARTITION = {Bin(b"method"): "hash", 1: "id"}
GRAPH = [1, "g", "utf8", "", "hi", 18446744073709551615, 3, 1, "ONLINE", -1]
VERTEX_SCHEMA = [1, 2, "person", 0, 0, "", "INT64", 8, [PROPERTY], PARTITION, False, "", [INDEX]]
EDGE_SCHEMA = {0: 1, 1: 2, 2: "knows", 3: 0, 4: 0, 5: "", 6: [PROPERTY], 7: [PAIR],
               8: None, 9: True, 10: "", 11: [INDEX], 12: "ms", 13: 0}


def value(variant, payload):
    return {"object": {variant: payload}}


SEEDS = {
    "unset": {},
    "unset_array": [None],
    "bool": value("ValueBool", True),
    "bytes_bin": value("ValueStr", Bin(b"hi")),
    "bytes_array": [{1: [104, 105]}],
    "float": value("ValueFloat", 1.5),
    "double": {0: {3: 2.5}},
    "i32": value("ValueI32", -7),
    "i64": value("ValueI64", Signed(3)),
    "u64": value("ValueU64", 18446744073709551615),
    "array": value("ValueArray", {"value": [value("ValueU32", 4), [None]]}),
    "vid": value("ValueVid", VID),
    "vertex": value("ValueVertex", [VID, [value("ValueBool", False)]]),
    "edge": value("ValueEdge", {"eid": EID, "properties": Bin(b"")}),
    "eid": value("ValueEid", EID),
    "path": value("ValuePath", PATH),
    "path_with_property": value("ValuePathWithProperty", [PATH, []]),
    "graph": value("ValueGraphSchema", GRAPH),
    "vertex_schema": value("ValueVertexSchema", VERTEX_SCHEMA),
    "edge_schema": value("ValueEdgeSchema", EDGE_SCHEMA),
    "index_schema": value("ValueIndexSchema", INDEX),
    "vertex_type_pair": {0: {18: PAIR}},
    "u32": value("ValueU32", 4294967295),
    "bin_message": value("ValueGraphSchema", Bin(b"\x07\x41")),
    "bare_variant": {"object": "ValueBool"},
    "unknown_variant": value("Nope", 1),
    "duplicate": {"object": None, 0: None},
}

RAW_SEEDS = {
    "deep_arrays": b"\x81\x00\x81\x07\x81\x00\x91" * 60 + b"\x80",
    "huge_list": b"\x81\x00\x81\x07\x81\x00\xdd\xff\xff\xff\xff",
    "reserved_marker": b"\x81\x00\xc1",
}


def as_json(value):
    """The same seed in JSON: keys as texts by name only, bins as arrays of byte values."""
    if isinstance(value, Bin):
        return list(value)
    if isinstance(value, dict):
        return {k.decode() if isinstance(k, bytes) else k: as_json(v)
                for k, v in value.items() if not isinstance(k, int)}
    if isinstance(value, (list, tuple)):
        return [as_json(v) for v in value]
    return value


JSON_RAW_SEEDS = {
    "deep_arrays": '{"object":{"ValueArray":{"value":[' * 30 + "{}" + "]}}}" * 30,
    "trailing_comma": '{"object":{"ValueBool":true},}',
    "escaped_key": '{"obj\\u0065ct":{"ValueBoo\\u006c":false}}',
}


def main():
    here = pathlib.Path(__file__).resolve().parent
    out = here / "catalog_msgpack_fuzzer"
    out.mkdir(exist_ok=True)
    for name, seed in SEEDS.items():
        (out / name).write_bytes(pack(seed))
    for name, data in RAW_SEEDS.items():
        (out / name).write_bytes(data)
    out = here / "catalog_json_fuzzer"
    out.mkdir(exist_ok=True)
    for name, seed in SEEDS.items():
        (out / name).write_text(json.dumps(as_json(seed)))
    for name, text in JSON_RAW_SEEDS.items():
        (out / name).write_text(text)


if __name__ == "__main__":
    main()
