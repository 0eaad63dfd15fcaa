#!/usr/bin/env python3
"""release_manifest.py --product ID --version X.Y.Z --sequence N --os OS --min-os A.B.C OUTPUT

Writes the release manifest the update check of OS reads: this one release of the VST 3 build for
x86_64, on the beta channel for a 0.y.z version and on the stable one from 1.0.0 on. The values come
from the build's product facts; a test passes the next release's to make that release's manifest."""
import argparse
import json
import re
from pathlib import Path

MAX_VERSION_COMPONENT = 999_999_999
MAX_U32 = 4_294_967_295
PRODUCT_ID = re.compile(r"^[a-z0-9]+(-[a-z0-9]+)*$")


def triple(text: str, highest: int) -> list:
    parts = text.split(".")
    if len(parts) != 3 or not all(p.isdigit() and int(p) <= highest for p in parts):
        raise argparse.ArgumentTypeError(f"not three numbers of at most {highest}: {text!r}")
    return [int(p) for p in parts]


def sequence(text: str) -> int:
    if not text.isdigit() or not 1 <= int(text) <= MAX_U32:
        raise argparse.ArgumentTypeError(f"not a release sequence from 1 to {MAX_U32}: {text!r}")
    return int(text)


def product(text: str) -> str:
    if len(text) > 64 or not PRODUCT_ID.match(text):
        raise argparse.ArgumentTypeError(f"not a product identifier: {text!r}")
    return text


parser = argparse.ArgumentParser(description="Writes the update manifest of one release.")
parser.add_argument("--product", type=product, required=True)
parser.add_argument("--version", type=lambda t: triple(t, MAX_VERSION_COMPONENT), required=True)
parser.add_argument("--sequence", type=sequence, required=True)
parser.add_argument("--os", choices=("windows", "linux"), required=True)
parser.add_argument("--min-os", type=lambda t: triple(t, MAX_U32), required=True)
parser.add_argument("output", type=Path)
arguments = parser.parse_args()

release = {
    "os": arguments.os,
    "format": "vst3",
    "arch": "x86_64",
    "channel": "beta" if arguments.version[0] == 0 else "stable",
    "sequence": arguments.sequence,
    "version": arguments.version,
    "min_os": arguments.min_os,
}
manifest = {"schema": 1, "product": arguments.product, "releases": [release]}
arguments.output.parent.mkdir(parents=True, exist_ok=True)
arguments.output.write_text(json.dumps(manifest, indent=2) + "\n")
