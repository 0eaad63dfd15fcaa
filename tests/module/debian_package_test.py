#!/usr/bin/env python3
"""debian_package_test.py DEB BUNDLE: the Debian package declares a dependency on the package of
every shared library the module needs, is clean under lintian, and dpkg installs it (the bundle in
/usr/lib/vst3, byte for byte) and removes it again without a trace. dpkg works on a root folder and
a copy of this system's package database of its own, so the machine's installation is untouched."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from same_tree import same_tree

deb, bundle = Path(sys.argv[1]), Path(sys.argv[2])
PACKAGE = "orvex-lumeo"
DOC = f"usr/share/doc/{PACKAGE}"
problems = []
# The tools' messages are read in English.
os.environ["LC_ALL"] = "C"


def run(*arguments, check=True):
    result = subprocess.run(arguments, capture_output=True, text=True)
    if check and result.returncode != 0:
        sys.exit(f"{' '.join(arguments)} failed:\n{result.stdout}{result.stderr}")
    return result


def field(name: str) -> str:
    return run("dpkg-deb", "--field", str(deb), name).stdout.strip()


def packages_of_needed_libraries(module: Path) -> dict:
    """Each NEEDED soname of the module and the installed package that holds the library loaded."""
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.+)\]", run("readelf", "-dW", str(module)).stdout)
    libraries = run("ldd", str(module)).stdout
    loaded = dict(re.findall(r"^\s*(\S+) => (\S+)", libraries, re.M))
    # ldd names the dynamic loader by its path alone.
    loaded.update((Path(path).name, path) for path in re.findall(r"^\s*(/\S+) \(0x", libraries, re.M))
    owners = {}
    for soname in needed:
        path = Path(loaded[soname]).resolve()
        # Debian 12 keeps libraries in /usr/lib; dpkg still knows some of them by their /lib names.
        found = run("dpkg", "-S", str(path), check=False)
        if found.returncode != 0:
            found = run("dpkg", "-S", str(path).removeprefix("/usr"))
        owners[soname] = found.stdout.split(":")[0]
    return owners


# What the package declares.
for name, expected in (("Package", PACKAGE), ("Version", "2.0.0"), ("Architecture", "amd64")):
    if field(name) != expected:
        problems.append(f"{name} is {field(name)!r}, not {expected!r}")
declared = {entry.split()[0] for entry in field("Depends").split(",") if entry.strip()}
module = next(bundle.rglob("*.so"))
for soname, owner in packages_of_needed_libraries(module).items():
    if owner not in declared:
        problems.append(f"the module needs {soname} from {owner}, which Depends does not name")
# libcurl, which the module loads for the update check alone.
if field("Recommends") != "libcurl4":
    problems.append(f"Recommends is {field('Recommends')!r}, not 'libcurl4'")
listing = run("dpkg-deb", "--contents", str(deb)).stdout.splitlines()
for line in listing:
    if "root/root" not in line:
        problems.append(f"not owned by root: {line}")
for path in (f"./{DOC}/copyright", f"./{DOC}/changelog.gz", "./usr/lib/vst3/Orvex Lumeo.vst3/"):
    if not any(line.endswith(" " + path) for line in listing):
        problems.append(f"the package lacks {path}")

lintian = run("lintian", "--fail-on", "error,warning", str(deb), check=False)
print(lintian.stdout, end="")
if lintian.returncode != 0:
    problems.append(f"lintian reports errors or warnings:\n{lintian.stdout}{lintian.stderr}")

with tempfile.TemporaryDirectory() as scratch:
    root, admin = Path(scratch, "root"), Path(scratch, "admin")
    installed = root / "usr/lib/vst3" / bundle.name

    def dpkg(database: Path, *arguments):
        result = run("dpkg", f"--admindir={database}", f"--instdir={root}", "--log=/dev/null", *arguments,
                     check=False)
        # The copied database lists the system's packages without their file lists.
        result.stderr = "".join(line for line in result.stderr.splitlines(keepends=True)
                                if "files list file for package" not in line)
        return result

    def fresh_database(with_this_systems_packages: bool) -> Path:
        database = Path(scratch, "admin-" + ("system" if with_this_systems_packages else "empty"))
        for folder in ("info", "updates", "triggers"):
            (database / folder).mkdir(parents=True)
        status = Path("/var/lib/dpkg/status").read_text() if with_this_systems_packages else ""
        (database / "status").write_text(status)
        return database

    root.mkdir()
    # Without the libraries' packages dpkg refuses it: the dependencies are real.
    refused = dpkg(fresh_database(False), "--install", str(deb))
    if refused.returncode == 0 or "dependency problems" not in refused.stderr:
        problems.append(f"installed although no dependency is present:\n{refused.stdout}{refused.stderr}")
    shutil.rmtree(root)
    root.mkdir()

    database = fresh_database(True)
    steps = dpkg(database, "--install", str(deb))
    state = run("dpkg-query", f"--admindir={database}", "-W", "-f=${Status} ${Version}", PACKAGE, check=False)
    if steps.returncode != 0 or state.stdout != "install ok installed 2.0.0":
        problems.append(f"dpkg --install: {state.stdout}\n{steps.stdout}{steps.stderr}")
    elif not same_tree(bundle, installed):
        problems.append(f"{installed} differs from the built bundle")
    elif not (root / DOC / "copyright").is_file() or not (root / DOC / "changelog.gz").is_file():
        problems.append(f"{DOC} lacks the copyright file or the changelog")

    steps = dpkg(database, "--remove", PACKAGE)
    state = run("dpkg-query", f"--admindir={database}", "-W", "-f=${Status}", PACKAGE, check=False)
    left = sorted(str(p.relative_to(root)) for p in root.rglob("*") if p.is_file())
    # A removed package without configuration files is forgotten by dpkg.
    forgotten = state.returncode != 0 or state.stdout.endswith("not-installed")
    if steps.returncode != 0 or not forgotten or left:
        problems.append(f"dpkg --remove left {state.stdout} and {left}:\n{steps.stdout}{steps.stderr}")

print("\n".join(problems) if problems else f"{deb.name} installs and removes cleanly with dpkg")
sys.exit(1 if problems else 0)
