#!/usr/bin/env python3
"""archive_test.py ARCHIVE BUNDLE SOURCE_DATE_EPOCH: the release archive (.zip or .tar.gz) holds the
bundle folder and nothing else: the same folders and files, byte for byte, with the Linux module
executable. The tar.gz is made the same on every build of a commit: members in name order, owned by
root, every time stamp the commit's, and a gzip header without file name or time."""
import sys
import tarfile
import zipfile
from pathlib import Path

archive, bundle, epoch = Path(sys.argv[1]), Path(sys.argv[2]), int(sys.argv[3])


def bundle_contents():
    entries = {bundle.name: None}
    for path in bundle.rglob("*"):
        entries[bundle.name + "/" + path.relative_to(bundle).as_posix()] = path.read_bytes() if path.is_file() else None
    return entries


def zip_contents():
    with zipfile.ZipFile(archive) as zip_file:
        return {info.filename.rstrip("/"): None if info.is_dir() else zip_file.read(info)
                for info in zip_file.infolist()}, []


def tar_contents():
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
                    not_executable.append(member.name)
            else:
                entries[member.name] = None
    return entries, not_executable


not_reproducible = []
found, not_executable = zip_contents() if archive.suffix == ".zip" else tar_contents()
expected = bundle_contents()
print("\n".join(sorted(found)))
problems = [f"missing: {name}" for name in sorted(expected.keys() - found.keys())]
problems += [f"not in the bundle: {name}" for name in sorted(found.keys() - expected.keys())]
problems += [f"differs from the bundle: {name}" for name in sorted(expected.keys() & found.keys())
             if expected[name] != found[name]]
problems += [f"not executable: {name}" for name in not_executable]
problems += not_reproducible
print("\n".join(problems) if problems else f"{archive.name} holds exactly {bundle.name}")
sys.exit(1 if problems else 0)
