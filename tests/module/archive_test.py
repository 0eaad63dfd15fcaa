#!/usr/bin/env python3
"""archive_test.py ARCHIVE BUNDLE: the release archive (.zip or .tar.gz) holds the bundle folder and
nothing else: the same folders and files, byte for byte, with the Linux module executable."""
import sys
import tarfile
import zipfile
from pathlib import Path

archive, bundle = Path(sys.argv[1]), Path(sys.argv[2])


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
    with tarfile.open(archive, "r:gz") as tar:
        for member in tar.getmembers():
            if member.isfile():
                entries[member.name] = tar.extractfile(member).read()
                if member.name.endswith(".so") and not member.mode & 0o111:
                    not_executable.append(member.name)
            else:
                entries[member.name] = None
    return entries, not_executable


found, not_executable = zip_contents() if archive.suffix == ".zip" else tar_contents()
expected = bundle_contents()
print("\n".join(sorted(found)))
problems = [f"missing: {name}" for name in sorted(expected.keys() - found.keys())]
problems += [f"not in the bundle: {name}" for name in sorted(found.keys() - expected.keys())]
problems += [f"differs from the bundle: {name}" for name in sorted(expected.keys() & found.keys())
             if expected[name] != found[name]]
problems += [f"not executable: {name}" for name in not_executable]
print("\n".join(problems) if problems else f"{archive.name} holds exactly {bundle.name}")
sys.exit(1 if problems else 0)
