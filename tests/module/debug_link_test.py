#!/usr/bin/env python3
"""debug_link_test.py OBJDUMP DEBUG_FILE MODULE...: each shipped module carries no debug sections and
links, by name and checksum, to DEBUG_FILE, which holds the debug information that crash reports are
read with."""
import subprocess
import sys
import zlib
from pathlib import Path

from checklist import check, failures

objdump, debug_file, modules = sys.argv[1], Path(sys.argv[2]), [Path(arg) for arg in sys.argv[3:]]


def sections(path):
    listing = subprocess.run([objdump, "-h", str(path)], capture_output=True, text=True, check=True).stdout
    return {fields[1] for fields in (line.split() for line in listing.splitlines())
            if len(fields) > 2 and fields[0].isdigit()}


def debug_link(path):
    """The .gnu_debuglink section: a file name, zero padding to four bytes, the file's CRC-32."""
    dump = subprocess.run([objdump, "-s", "-j", ".gnu_debuglink", str(path)], capture_output=True,
                          text=True).stdout
    # Each line of the dump: an address, then four columns of up to four bytes in hex, then text.
    rows = [line.split(maxsplit=1) for line in dump.splitlines() if line.startswith(" ")]
    data = b"".join(bytes.fromhex(rest[:35].replace(" ", "")) for _, rest in rows)
    if len(data) < 8:
        return None, None
    return data[:data.index(b"\0")].decode(), int.from_bytes(data[-4:], "little")


check(debug_file.is_file(), f"{debug_file.name} exists")
if debug_file.is_file():
    check(".debug_info" in sections(debug_file) and ".debug_line" in sections(debug_file),
          f"{debug_file.name} holds the debug information")
    crc = zlib.crc32(debug_file.read_bytes())
for module in modules:
    debug_sections = sorted(name for name in sections(module) if name.startswith(".debug"))
    check(not debug_sections, f"{module}: no debug sections ({', '.join(debug_sections)})")
    name, linked_crc = debug_link(module)
    check(name == debug_file.name, f"{module}: links to {debug_file.name} (found {name!r})")
    if debug_file.is_file():
        check(linked_crc == crc, f"{module}: the link's checksum is the debug file's")
sys.exit(1 if failures else 0)
