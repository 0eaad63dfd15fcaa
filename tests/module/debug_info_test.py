#!/usr/bin/env python3
"""debug_info_test.py MODULE DEBUG_FILE SOURCE_DIR SOURCE_PREFIX: the shipped module is stripped and
links to its debug information, kept in a file of its own, from which an address in a crash report
reads back as a place in this source tree, named SOURCE_PREFIX wherever it was built."""
import os
import re
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path

module, debug_file, source, prefix = (Path(a) for a in sys.argv[1:5])
problems = []
# The tools' messages are read in English.
os.environ["LC_ALL"] = "C"


def run(*arguments) -> str:
    return subprocess.run(arguments, check=True, capture_output=True, text=True).stdout


def sections(path: Path) -> set:
    return set(re.findall(r"^\s*\[\s*\d+\]\s+(\S+)", run("readelf", "-SW", str(path)), re.M))


def build_id(path: Path) -> str:
    found = re.search(r"Build ID: (\w+)", run("readelf", "-n", str(path)))
    return found.group(1) if found else ""


if not debug_file.is_file():
    sys.exit(f"no debug information beside the module: {debug_file} is missing")

shipped = sections(module)
for kept in sorted(s for s in shipped if s.startswith(".debug") or s in (".symtab", ".comment")):
    problems.append(f"the module still carries {kept}")
if ".debug_info" not in sections(debug_file):
    problems.append(f"{debug_file.name} holds no .debug_info")
for path in (module, debug_file):
    if str(source).encode() in path.read_bytes():
        problems.append(f"{path.name} names the folder it was built from, {source}")
if not build_id(module) or build_id(module) != build_id(debug_file):
    problems.append(f"build IDs differ: module {build_id(module)!r}, debug file {build_id(debug_file)!r}")

# .gnu_debuglink: the debug file's name, zero-padded to 4 bytes, then the CRC-32 of its contents.
with tempfile.TemporaryDirectory() as scratch:
    subprocess.run(["objcopy", f"--dump-section=.gnu_debuglink={scratch}/link", str(module), f"{scratch}/copy"])
    link = Path(scratch, "link").read_bytes() if Path(scratch, "link").exists() else b""
name, _, rest = link.partition(b"\0")
if name.decode() != debug_file.name:
    problems.append(f"the debug link names {name.decode()!r}, not {debug_file.name!r}")
elif int.from_bytes(link[-4:], "little") != zlib.crc32(debug_file.read_bytes()):
    problems.append("the debug link's checksum does not match the debug file")

# A crash report's address of the factory entry point, read back as file and line.
symbols = run("nm", "--defined-only", str(debug_file))
address = re.search(r"^([0-9a-f]+) T GetPluginFactory$", symbols, re.M)
if not address:
    problems.append("GetPluginFactory is not among the debug file's symbols")
else:
    place = run("addr2line", "-e", str(debug_file), "0x" + address.group(1)).strip()
    file_name = Path(place.rsplit(":", 1)[0])
    if not file_name.is_relative_to(prefix) or not (source / file_name.relative_to(prefix)).is_file():
        problems.append(f"the place is no file of the source tree under {prefix}: {place}")
    else:
        print(f"GetPluginFactory at 0x{address.group(1)}: {place}")

print("\n".join(problems) if problems else f"{module.name} is stripped; {debug_file.name} reads it back")
sys.exit(1 if problems else 0)
