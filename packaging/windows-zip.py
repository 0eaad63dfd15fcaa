#!/usr/bin/env python3
"""windows-zip.py ARCHIVE EPOCH BUNDLE DOCUMENT...: the Windows release archive, the bundle folder and
the documents beside it, made the same byte for byte from the same inputs: members in name order,
every time stamp EPOCH (seconds, UTC), no owners or extra fields. The members carry the Windows
attributes the bundle needs for its folder icon: the bundle folder read-only, so that Explorer reads
its desktop.ini, and desktop.ini and the icon hidden and system files."""
import sys
import time
import zipfile
from pathlib import Path

READ_ONLY, HIDDEN, SYSTEM, DIRECTORY = 0x01, 0x02, 0x04, 0x10
FOLDER_ICON_FILES = ("desktop.ini", "PlugIn.ico")

archive, epoch, bundle = Path(sys.argv[1]), int(sys.argv[2]), Path(sys.argv[3])
documents = [Path(arg) for arg in sys.argv[4:]]
stamp = time.gmtime(max(epoch, 315532800))[:6]  # a zip cannot date anything before 1980


def member(name, attributes, data):
    info = zipfile.ZipInfo(name, stamp)
    info.create_system = 0  # MS-DOS attributes in the low byte
    info.external_attr = attributes
    info.compress_type = zipfile.ZIP_DEFLATED if data else zipfile.ZIP_STORED
    return info


entries = {bundle.name + "/": (None, DIRECTORY | READ_ONLY)}
for path in bundle.rglob("*"):
    name = bundle.name + "/" + path.relative_to(bundle).as_posix()
    if path.is_dir():
        entries[name + "/"] = (None, DIRECTORY)
    else:
        root_icon_file = path.parent == bundle and path.name in FOLDER_ICON_FILES
        entries[name] = (path, HIDDEN | SYSTEM if root_icon_file else 0)
for document in documents:
    entries[document.name] = (document, 0)

with zipfile.ZipFile(archive, "w", compresslevel=9) as zip_file:
    for name in sorted(entries):
        path, attributes = entries[name]
        data = b"" if path is None else path.read_bytes()
        zip_file.writestr(member(name, attributes, data), data)
