#!/usr/bin/env python3
"""installer_test.py PREFIX INSTALLER BUNDLE PROBE HOLDER: the Windows installer under Wine, in a Wine
prefix of its own made afresh at PREFIX. A silent install puts the bundle into the 64-bit Common Files
VST3 folder with the built bundle's files, the installed module loads and processes through the test
host (PROBE), the uninstall entry carries the product facts; a second install over the first and an
install over a single-file module of the same name upgrade in place; the silent uninstaller leaves
nothing of ours behind, also when the uninstaller it started from is still in use for a moment (HOLDER
keeps it open)."""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
WINE_RUN = ROOT / "cmake/wine-run.sh"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
PLUGIN_DIR = r"C:\Program Files\Common Files\VST3"

prefix, installer, bundle, probe, holder = (Path(arg) for arg in sys.argv[1:6])
env = dict(os.environ, WINEPREFIX=str(prefix), WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
failures = []


def check(condition, what):
    print(("ok      " if condition else "FAILED  ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def run(*command):
    """Runs a command to its end; returns its exit code and output. The output goes through a file:
    the wineserver that Wine starts would hold a pipe open for seconds after the program ended."""
    with tempfile.TemporaryFile(mode="w+") as output:
        code = subprocess.run([*map(str, command)], env=env, stdout=output, stderr=subprocess.STDOUT,
                              timeout=300).returncode
        output.seek(0)
        return code, output.read()


def windows(*args):
    """The command that runs a Windows program in the prefix."""
    return ["sh", WINE_RUN, prefix, *args]


def wine(*args, wait_for_children=False):
    """Runs a Windows program; with wait_for_children, also until every process it started has ended."""
    code, output = run(*windows(*args))
    if wait_for_children:
        run("wineserver", "-w")
    if code != 0:
        print(output, end="")
    return code


def linux_path(windows_path):
    assert windows_path.startswith("C:\\")
    return prefix / "drive_c" / windows_path[3:].replace("\\", "/")


def registry_values(key):
    """The values of a key in the 64-bit view as {name: text}, or None when the key does not exist."""
    code, output = run(*windows("reg", "query", key))
    if code != 0:
        if "Unable to find" not in output:
            print(output, end="")
        return None
    values = {}
    for line in output.splitlines():
        match = re.match(r"^ {4}(\S.*?) {4}(REG_\w+) {4}(.*?)\s*$", line)
        if match:
            values[match[1]] = match[3]
    return values


def contents(folder):
    """Every folder and file below a folder, by relative path, with the bytes of the files."""
    return {path.relative_to(folder).as_posix(): path.read_bytes() if path.is_file() else None
            for path in sorted(folder.rglob("*"))}


def ours(path):
    """A path new in the prefix that we may have left: anything named for the product or its maker, and
    anything outside Wine's own windows folder but the empty folders left in the temporary folder."""
    if any(name.lower() in path.lower() for name in (product, vendor)):
        return True
    full = prefix / path
    return not path.startswith("drive_c/windows/") and not (
        "/Temp/" in path and full.is_dir() and not any(full.iterdir()))


def snapshot_of_prefix():
    return {path.relative_to(prefix).as_posix() for path in (prefix / "drive_c").rglob("*")}


info = json.loads((bundle / "Contents/Resources/moduleinfo.json").read_text())
product = info["Classes"][0]["Name"]
vendor = info["Factory Info"]["Vendor"]
installed_bundle = PLUGIN_DIR + "\\" + bundle.name
installed_module = installed_bundle + "\\Contents\\x86_64-win\\" + bundle.name
bundle_files = contents(bundle)
bundle_kib = sum(len(data) for data in bundle_files.values() if data is not None) // 1024


def check_installed(when):
    check(contents(linux_path(installed_bundle)) == bundle_files,
          f"{when}: {installed_bundle} holds exactly the built bundle's folders and files")
    check(wine(probe, installed_module) == 0, f"{when}: the installed module loads and processes a block")
    entry = registry_values(UNINSTALL_KEY + "\\" + product)
    if not check(entry is not None, f"{when}: the uninstall entry {product} exists"):
        return
    expected = {"DisplayName": product, "DisplayVersion": info["Version"],
                "Publisher": vendor, "URLInfoAbout": info["Factory Info"]["URL"],
                "InstallLocation": installed_bundle}
    for name, value in expected.items():
        check(entry.get(name) == value, f"{when}: {name} is {value!r} (found {entry.get(name)!r})")
    size = int(entry.get("EstimatedSize", "0"), 16)
    check(abs(size - bundle_kib) <= 1, f"{when}: EstimatedSize is the bundle's {bundle_kib} KiB (found {size})")
    uninstaller = re.fullmatch(r'"([^"]+)"', entry.get("UninstallString", ""))
    check(uninstaller is not None and linux_path(uninstaller[1]).is_file(),
          f"{when}: UninstallString names the uninstaller, quoted")
    check(entry.get("QuietUninstallString") == entry.get("UninstallString", "") + " /S",
          f"{when}: QuietUninstallString runs it with /S")
    entries = run(*windows("reg", "query", UNINSTALL_KEY))[1]
    check(entries.count(product) == 1, f"{when}: there is one uninstall entry for {product}")


def held(path, milliseconds):
    """Starts HOLDER on a file and returns it once the file is open, or None when it could not open it."""
    with tempfile.TemporaryFile(mode="w+") as said:
        process = subprocess.Popen(windows(holder, path, str(milliseconds)), env=env,
                                   stdout=said, stderr=subprocess.STDOUT)
        while process.poll() is None:
            said.seek(0)
            if "held" in said.read():
                return process
            time.sleep(0.05)
        said.seek(0)
        print(said.read(), end="")
        return None


def uninstall(when, in_use_ms=0):
    entry = registry_values(UNINSTALL_KEY + "\\" + product) or {}
    command = re.fullmatch(r'"([^"]+)" /S', entry.get("QuietUninstallString", ""))
    if not check(command is not None, f"{when}: there is a silent uninstall command"):
        return
    # The uninstaller hands over to a copy of itself in the temporary folder and returns at once. When
    # the original has not quite ended, the copy finds it still in use: HOLDER stands in for that.
    holding = None
    if in_use_ms:
        holding = held(command[1], in_use_ms)
        if not check(holding is not None, f"{when}: the uninstaller is held open for {in_use_ms} ms"):
            return
    check(wine(command[1], "/S", wait_for_children=True) == 0, f"{when}: the silent uninstaller succeeds")
    if holding:
        holding.wait(timeout=60)
    check(not linux_path(installed_bundle).exists(), f"{when}: the bundle is gone")
    check(registry_values(UNINSTALL_KEY + "\\" + product) is None, f"{when}: the uninstall entry is gone")
    check(not linux_path(command[1]).exists(), f"{when}: the uninstaller is gone")


def main():
    shutil.rmtree(prefix, ignore_errors=True)
    if run("sh", ROOT / "scripts/wine-prefix.sh", prefix)[0] != 0:
        print(f"cannot create the Wine prefix {prefix}")
        return 1
    before = snapshot_of_prefix()

    check(wine(installer, "/S") == 0, "the silent installer succeeds")
    check_installed("first install")
    check(wine(installer, "/S") == 0, "a second install over the first succeeds")
    check_installed("second install")
    uninstall("uninstall")

    # A manual installation of the single-file module leaves a file where the bundle folder goes.
    single_file = linux_path(installed_bundle)
    single_file.parent.mkdir(parents=True, exist_ok=True)
    shutil.copyfile(bundle / "Contents/x86_64-win" / bundle.name, single_file)
    check(wine(installer, "/S") == 0, "an install over a single-file module succeeds")
    check_installed("over a single-file module")
    uninstall("uninstall again, the uninstaller in use for a moment", in_use_ms=1500)

    # The uninstaller runs from a copy in the temporary folder that Windows deletes at the next restart.
    run(*windows("wineboot", "-r"))
    run("wineserver", "-w")
    left = sorted(path for path in snapshot_of_prefix() - before if ours(path))
    check(not left, "no file or folder of ours is left: " + ", ".join(left))
    registry = "".join((prefix / name).read_text(errors="replace") for name in ("system.reg", "user.reg"))
    mentions = [name for name in (product, vendor) if name.lower() in registry.lower()]
    check(not mentions, "the registry mentions nothing of ours: " + ", ".join(mentions))

    if failures:
        print(f"the prefix is kept for a look: {prefix}")
        return 1
    shutil.rmtree(prefix, ignore_errors=True)
    return 0


sys.exit(main())
