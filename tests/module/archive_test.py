#!/usr/bin/env python3
"""archive_test.py ARCHIVE BUNDLE SOURCE_DATE_EPOCH [DOCUMENT...]: the release archive (.zip or .tar.gz)
holds the bundle folder and the documents beside it, nothing else: the same folders and files, byte
for byte, with the Linux module executable; in the zip, the bundle folder read-only and the files of
its folder icon hidden system files, as Explorer needs them to show the icon. The tar.gz is made the
same on every build of a commit: members in name order, owned by root, every time stamp the
commit's, and a gzip header without file name or time."""
import sys
import tarfile
import zipfile
from pathlib import Path

archive, bundle, epoch = Path(sys.argv[1]), Path(sys.argv[2]), int(sys.argv[3])
documents = [Path(arg) for arg in sys.argv[4:]]
READ_ONLY, HIDDEN, SYSTEM = 0x01, 0x02, 0x04


def expected_contents():
    entries = {bundle.name: None, **{document.name: document.read_bytes() for document in documents}}
    for path in bundle.rglob("*"):
        entries[bundle.name + "/" + path.relative_to(bundle).as_posix()] = path.read_bytes() if path.is_file() else None
    return entries


def zip_contents():
    """The members, and the problems with the Windows attributes of those that need some."""
    needed = {bundle.name: READ_ONLY, **{f"{bundle.name}/{name}": HIDDEN | SYSTEM
                                          for name in ("desktop.ini", "PlugIn.ico")}}
    with zipfile.ZipFile(archive) as zip_file:
        members = {info.filename.rstrip("/"): info for info in zip_file.infolist()}
        entries = {name: None if info.is_dir() else zip_file.read(info) for name, info in members.items()}
    wrong = [f"not {'read-only' if flags == READ_ONLY else 'hidden and system'}: {name}"
             for name, flags in needed.items()
             if name not in members or members[name].create_system != 0
             or members[name].external_attr & flags != flags]
    return entries, wrong


def tar_contents():
    """The members, and the Linux modules among them that are not executable."""
    entries, not_executable = {}, []
    header = archive.read_bytes()[:10]
    # Bytes 3 and 4 to 7: the flags (bit 3, a file name follows) and the modification time.
    if header[3] & 0x08 or int.from_bytes(header[4:8], "little") != 0:
        not_reproducible.append("the gzip header names a file or a time")
    with tarfile.open(archive, "r:gz") as tar:
        members = tar.getmembers()
        if [m.name for m in members] != sorted(m.name for m in members):
            not_reproducible.append("members are not in name order")
        for member in members:
            if (member.uid, member.gid, member.uname, member.gname) != (0, 0, "", ""):
                not_reproducible.append(f"{member.name} is owned by {member.uname or member.uid}")
            if member.mtime != epoch:
                not_reproducible.append(f"{member.name} is dated {member.mtime}, not {epoch}")
            if member.isfile():
                entries[member.name] = tar.extractfile(member).read()
                if member.name.endswith(".so") and not member.mode & 0o111:
                    not_executable.append(f"not executable: {member.name}")
            else:
                entries[member.name] = None
    return entries, not_executable


not_reproducible = []
found, wrong_modes = zip_contents() if archive.suffix == ".zip" else tar_contents()
expected = expected_contents()
print("\n".join(sorted(found)))
problems = [f"missing: {name}" for name in sorted(expected.keys() - found.keys())]
problems += [f"not in the bundle: {name}" for name in sorted(found.keys() - expected.keys())]
problems += [f"differs from the bundle: {name}" for name in sorted(expected.keys() & found.keys())
             if expected[name] != found[name]]
problems += wrong_modes
problems += not_reproducible
print("\n".join(problems) if problems else f"{archive.name} holds exactly {bundle.name}")
sys.exit(1 if problems else 0)
