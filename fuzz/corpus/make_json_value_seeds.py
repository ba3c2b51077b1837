#!/usr/bin/env python3
"""Writes the seed corpus of json_value_fuzzer: values of every kind in their tagged JSON
form, records in both forms, lists, documents, deep nesting and a few broken texts. Run from
anywhere; the seeds land in json_value_fuzzer/ beside this script."""

import json
import pathlib

VALUES = [
    '"None"', '{"None": null}', '{"Byte": 255}', '{"Boolean": true}', '{"Int64": -5}',
    '{"Int32": 2147483647}', '{"UInt64": 18446744073709551615}', '{"UInt32": 7}',
    '{"Float": 1e39}', '{"Double": -0}', '{"String": "a\\u00e9\\ud83d\\ude00"}',
    '{"Text": "\\"\\\\\\/\\b\\f\\n\\r\\t"}', '{"VertexKey": 10827779404105527353}',
    '{"Vertex": {"vid": 7, "properties": [{"Int32": 1}, "None"]}}',
    '{"EdgeKey": [1, 2, 2309783658887643259]}',
    '{"Edge": {"edge_id": {"src_vertex_key": 1, "dst_vertex_key": 2, "combined_ts": -1},'
    ' "properties": []}}',
    '{"Path": {"source_vertex_id": 5, "sub_paths": [[[1, 2, 3], 9]]}}',
    '{"PathWithProperty": [[5, [[[1, 2, 3], 9]]], [{"Text": "p"}]]}',
    '{"Uuid": "67e55044-10b1-426f-9247-bb680e5fe0c8"}',
    '{"Blob": {"Inline": [104, 105]}}', '{"Blob": {"Locator": [7]}}',
    '{"Timestamp": -1}', '{"Binary": [0, 255]}', '{"Date": 0}', '{"Time": 1}',
    '{"DateTime": 2}', '{"Json": "{\\"b\\": [1, 2.5], \\"a\\": null}"}',
    '{"Geometry": {"Point": {"x": 1, "y": 2}}}',
    '{"Geometry": {"Polygon": {"exterior": [[0, 0], [1, 0], [0, 1]], "interiors": []}}}',
    '{"Geometry": {"GeometryCollection": [{"Triangle": [[0, 0], [1, 0], [0, 1]]},'
    ' {"Rect": {"min": [0, 0], "max": [1, 1]}}, {"MultiLineString": [[[0, 0]]]}]}}',
    '{"ArrayF32": {"vals": [1, -2.5, 1e3]}}', '{"ArrayInt32": [[1, 2]]}',
    '{"ArrayInt64": {"label": {"x": [1]}, "vals": [-9223372036854775808]}}',
    '{"ArrayString": ["a", "b"]}', '{"BigDecimal": "1.50"}', '{"GraphSchema": {}}',
]

BROKEN = [
    '', '{', '{"Int64": 5, "Int32": 6}', '{"None": 0}', '"Int64"', '[1,]', '{"a" 1}',
    '01', '1e400', '"\\ud800"', '"\\udc00"', '"\\q"', '{"Vertex": {"vid": 1, "vid": 2}}',
    '{"EdgeKey": [1, 2]}', '{"Blob": {"Inline": [1], "Locator": [2]}}',
]


def nested_vectors(depth):
    return '{"Vector": [' * depth + '"None"' + "]}" * depth


def main():
    folder = pathlib.Path(__file__).resolve().parent / "json_value_fuzzer"
    folder.mkdir(exist_ok=True)
    for old in folder.iterdir():
        old.unlink()
    seeds = VALUES + BROKEN + [
        "[" + ", ".join(VALUES) + "]",
        nested_vectors(63),
        nested_vectors(64),
        "[" * 200 + "]" * 200,
        json.dumps({"deep": [[[[{"k": [1, "x", None, True]}]]]]}),
    ]
    for number, seed in enumerate(seeds):
        (folder / f"seed-{number:03d}.json").write_bytes(seed.encode())
    # Bytes that are no UTF-8, in a read string and in a skipped one.
    (folder / "invalid-utf8-read.json").write_bytes(b'{"String": "\xc3\x28"}')
    (folder / "invalid-utf8-skipped.json").write_bytes(
        b'{"Vertex": {"x": "\xff", "vid": 1, "properties": []}}')


if __name__ == "__main__":
    main()
