#!/usr/bin/env python3
"""install_test.py SOURCE_DIR BUILD_DIR: `make install` and `make uninstall` put the built bundle
where a user or an administrator expects it and take it away again, as an unprivileged user with
nothing on the PATH but what a copy needs (no package installer, no compiler, no CMake) and nothing
of the tree but the Makefile and the built bundle, copied where that user can read them."""
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from same_tree import same_tree

source, build = Path(sys.argv[1]), Path(sys.argv[2])
BUNDLE = "Orvex Lumeo.vst3"
UNPRIVILEGED = 65534  # nobody
problems = []


def make(root: Path, target: str, variables: dict, linux_build: Path):
    """Runs one make target of the source tree as `nobody`, with a PATH of only make's and cp's kin."""
    tools = root / "bin"
    tools.mkdir(exist_ok=True)
    for tool in ("make", "mkdir", "rm", "cp", "rmdir"):
        if not (tools / tool).exists():
            (tools / tool).symlink_to(shutil.which(tool))
    arguments = ["make", "--no-print-directory", "-C", str(root / "tree"), target, f"LINUX={linux_build}"]
    arguments += [f"{name}={value}" for name, value in variables.items()]
    environment = {"PATH": str(tools), "HOME": str(root / "home")}
    return subprocess.run([shutil.which("setpriv"), f"--reuid={UNPRIVILEGED}", f"--regid={UNPRIVILEGED}", "--clear-groups",
                           *arguments], env=environment, capture_output=True, text=True)


def check(case: str, result, expect_ok: bool, text: str = ""):
    output = result.stdout + result.stderr
    if (result.returncode == 0) != expect_ok or text not in output:
        problems.append(f"{case}: exit {result.returncode}, expected {'success' if expect_ok else 'failure'}"
                        f"{' saying ' + repr(text) if text else ''}:\n{output}")


def folder_for(root: Path, variables: dict) -> Path:
    """Where each way of calling install is to put the bundle."""
    destdir = Path(variables.get("DESTDIR", "/"))
    if "PREFIX" in variables:
        return destdir / Path(variables["PREFIX"]).relative_to("/") / "lib/vst3"
    if "DESTDIR" in variables:
        return destdir / "usr/local/lib/vst3"
    return root / "home/.vst3"


with tempfile.TemporaryDirectory(dir="/tmp") as scratch:
    root = Path(scratch)
    os.chmod(root, 0o777)
    (root / "tree").mkdir()
    shutil.copy(source / "Makefile", root / "tree")
    built = root / "tree/build/linux"
    shutil.copytree(build / BUNDLE, built / BUNDLE)
    (root / "home").mkdir(mode=0o777)
    os.chown(root / "home", UNPRIVILEGED, UNPRIVILEGED)
    stage = root / "stage"
    cases = {
        "per user (~/.vst3)": {},
        "DESTDIR alone (Debian's helpers)": {"DESTDIR": stage / "a"},
        "DESTDIR and PREFIX": {"DESTDIR": stage / "b", "PREFIX": "/usr"},
        "PREFIX alone": {"PREFIX": stage / "c"},
    }
    stage.mkdir(mode=0o777)
    os.chown(stage, UNPRIVILEGED, UNPRIVILEGED)
    for case, variables in cases.items():
        folder = folder_for(root, variables)
        check(f"{case}: install", make(root, "install", variables, built), True, str(folder / BUNDLE))
        if not (folder / BUNDLE).is_dir() or not same_tree(build / BUNDLE, folder / BUNDLE):
            problems.append(f"{case}: {folder / BUNDLE} is not a copy of the built bundle")
            continue
        # Installing again replaces the earlier copy; a neighbour in the folder stays.
        (folder / BUNDLE / "left-over").write_text("from an earlier version")
        (folder / "Other.vst3").mkdir()
        check(f"{case}: install again", make(root, "install", variables, built), True)
        if (folder / BUNDLE / "left-over").exists():
            problems.append(f"{case}: installing again kept a file of the earlier installation")
        check(f"{case}: uninstall", make(root, "uninstall", variables, built), True, str(folder / BUNDLE))
        if (folder / BUNDLE).exists() or not (folder / "Other.vst3").is_dir():
            problems.append(f"{case}: uninstall did not remove exactly {folder / BUNDLE}")
        check(f"{case}: uninstall again", make(root, "uninstall", variables, built), True)

    unbuilt = root / "unbuilt"
    unbuilt.mkdir()
    check("bundle not built", make(root, "install", {}, unbuilt), False, "make linux")
    if (root / "home/.vst3" / BUNDLE).exists():
        problems.append("bundle not built: something was installed")

print("\n".join(problems) if problems else "install and uninstall put the bundle where each call says")
sys.exit(1 if problems else 0)
