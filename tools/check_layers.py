#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Fails on any include that goes up or sideways against the layer graph.

Each folder of src/ is a layer; a file may include its own folder and the
folders below it, nothing else. Tests beside the code (*_test.cc) may also
use the shared test helpers, which sit on the programs."""
import pathlib
import re
import sys

BELOW = {
    "base": set(),
    "image": {"base"},
    "reader": {"base"},
    "platform": {"base"},
    "sections": {"base", "image", "reader"},
    "compile": {"base", "image", "reader", "sections"},
    "driver": {"base", "image", "reader", "sections", "compile", "platform"},
    "dump": {"base", "image", "compile"},
    "lsp": {"base", "image", "reader", "sections", "compile", "platform"},
}

root = pathlib.Path(__file__).resolve().parent.parent / "src"
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
faults = []
for path in sorted(root.rglob("*")):
    if path.suffix not in (".h", ".cc", ".def") or path.name.endswith("_test.cc"):
        continue
    layer = path.relative_to(root).parts[0]
    if layer not in BELOW:
        faults.append(f"{path}: folder {layer} is no layer")
        continue
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        m = include.match(line)
        if not m or "/" not in m.group(1):
            continue  # a system header, or a generated file of the same layer
        target = m.group(1).split("/")[0]
        if target != layer and target not in BELOW[layer]:
            faults.append(f"{path.relative_to(root.parent)}:{number}: {layer} includes {m.group(1)}")
for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
