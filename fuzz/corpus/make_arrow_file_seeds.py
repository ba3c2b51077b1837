#!/usr/bin/env python3
"""Writes the seed corpus of arrow_file_fuzzer: the Arrow IPC fixtures that a real Arrow
implementation wrote (tests/fixtures/arrow), copied into arrow_file_fuzzer/ beside this
script. Run from anywhere after regenerating the fixtures."""

import pathlib
import shutil

here = pathlib.Path(__file__).resolve().parent
fixtures = here.parent.parent / "tests" / "fixtures" / "arrow"
seeds = here / "arrow_file_fuzzer"
seeds.mkdir(exist_ok=True)
for fixture in sorted(fixtures.glob("*.arrow")):
    if fixture.name == "bench_rows.arrow":  # the benchmark's rows: large, and nothing new
        continue
    shutil.copyfile(fixture, seeds / fixture.stem)
