#!/usr/bin/env python3
"""installer_test.py PREFIX INSTALLER BUNDLE PROBE HOLDER RUNNER ICON DOCUMENT...: the Windows installer
under Wine, in a Wine prefix of its own made afresh at PREFIX.

A silent install puts the bundle into the 64-bit Common Files VST3 folder with the built bundle's files
(the folder icon's files hidden system files), the README and licence (DOCUMENTs) beside the
uninstaller, the installed module loads and processes through the test host (PROBE), the uninstall
entry carries the product facts, and installer and uninstaller show the product's icon (ICON). A second
install and an install over a single-file module upgrade in place; an upgrade while a host holds the
module (HOLDER keeps it open) fails and leaves the earlier installation as it was. /CURRENTUSER installs
for the user alone, /D= into another folder, replacing the installation it moves. The silent uninstall
command, run as Windows runs it (RUNNER), has removed the installation when it returns, also when the
uninstaller is still in use for a moment, and leaves nothing of ours behind."""
import datetime
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import checklist
from checklist import check, outcome

ROOT = Path(__file__).resolve().parents[2]
WINE_RUN = ROOT / "cmake/wine-run.sh"
UNINSTALL_KEYS = {"all users": r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall",
                  "current user": r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall"}
ALL_USERS_VST3 = r"C:\Program Files\Common Files\VST3"
ERROR_SHARING_VIOLATION = 32
ERROR_INVALID_PARAMETER = 87

prefix, installer, bundle, probe, holder, runner, icon = (Path(arg) for arg in sys.argv[1:8])
documents = [Path(arg) for arg in sys.argv[8:]]
env = dict(os.environ, WINEPREFIX=str(prefix), WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")


def run(*command):
    return checklist.run(*command, env=env)


def windows(*args):
    """The command that runs a Windows program in the prefix."""
    return ["sh", WINE_RUN, prefix, *args]


def wine(*args):
    """Runs a Windows program until that program ends, and returns its exit code."""
    code, output = run(*windows(*args))
    if code != 0:
        print(output, end="")
    return code


def install(*arguments):
    """Runs the installer with a command line as typed, /D= unquoted at its end, as Windows passes it."""
    return wine(runner, " ".join(['"Z:' + str(installer).replace("/", "\\") + '"', *arguments]))


def linux_path(windows_path):
    assert windows_path[1:3] == ":\\", windows_path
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


def icon_images(path):
    """The images of an .ico file, which a program's icon resources carry as they are."""
    data = path.read_bytes()
    count = struct.unpack_from("<H", data, 4)[0]
    entries = (struct.unpack_from("<II", data, 6 + 16 * index + 8) for index in range(count))
    return [data[offset:offset + size] for size, offset in entries]


def attributes(windows_path):
    """The attribute letters Wine's attrib shows for a file."""
    output = run(*windows("attrib", windows_path))[1]
    return set(output.split(windows_path)[0].replace(" ", "")) if windows_path in output else set()


info = json.loads((bundle / "Contents/Resources/moduleinfo.json").read_text())
product = info["Classes"][0]["Name"]
vendor = info["Factory Info"]["Vendor"]
web_site = info["Factory Info"]["URL"]
bundle_files = contents(bundle)
bundle_kib = sum(len(data) for data in bundle_files.values() if data is not None) // 1024
product_icon = icon_images(icon)


def installation(who="all users", vst3_folder=ALL_USERS_VST3):
    local = local_app_data()
    vst3_folder = vst3_folder or local + r"\Programs\Common\VST3"
    return {"key": UNINSTALL_KEYS[who] + "\\" + product, "bundle": vst3_folder + "\\" + bundle.name,
            "product folder": (r"C:\Program Files" if who == "all users" else local + r"\Programs")
                              + f"\\{vendor}\\{product}"}


def local_app_data():
    if not hasattr(local_app_data, "path"):
        local_app_data.path = run(*windows("cmd", "/c", "echo %LOCALAPPDATA%"))[1].strip()
    return local_app_data.path


def check_installed(when, where):
    installed = linux_path(where["bundle"])
    check(contents(installed) == bundle_files, f"{when}: {where['bundle']} holds exactly the built bundle")
    plain = [name for name in ("desktop.ini", "PlugIn.ico")
             if not {"H", "S"} <= attributes(where["bundle"] + "\\" + name)]
    check(not plain, f"{when}: the folder icon's files are hidden system files " + ", ".join(plain))
    check(wine(probe, where["bundle"] + "\\Contents\\x86_64-win\\" + bundle.name) == 0,
          f"{when}: the installed module loads and processes a block")
    placed = {d: linux_path(where["product folder"] + "\\" + d.name) for d in documents}
    missing = [d.name for d, path in placed.items()
               if not path.is_file() or path.read_bytes() != d.read_bytes()]
    check(not missing, f"{when}: README and licence are in {where['product folder']} " + ", ".join(missing))
    entry = registry_values(where["key"])
    if not check(entry is not None, f"{when}: the uninstall entry {where['key']} exists"):
        return
    expected = {"DisplayName": product, "DisplayVersion": info["Version"], "Publisher": vendor,
                "URLInfoAbout": web_site, "HelpLink": web_site + "/#/plugins/lumeo",
                "URLUpdateInfo": web_site + "/#/plugins/lumeo",
                "InstallDate": datetime.date.today().strftime("%Y%m%d"), "InstallLocation": where["bundle"]}
    wrong = [f"{name} is {entry.get(name)!r}, not {value!r}" for name, value in expected.items()
             if entry.get(name) != value]
    check(not wrong, f"{when}: the uninstall entry carries the product facts " + "; ".join(wrong))
    size = int(entry.get("EstimatedSize", "0"), 16)
    check(abs(size - bundle_kib) <= 1, f"{when}: EstimatedSize is the bundle's {bundle_kib} KiB (found {size})")
    uninstaller = where["product folder"] + f"\\Uninstall {product}.exe"
    check(entry.get("UninstallString") == f'"{uninstaller}" _?={where["product folder"]}',
          f"{when}: UninstallString runs the uninstaller in its folder, quoted")
    check(entry.get("QuietUninstallString") == f'"{uninstaller}" /S _?={where["product folder"]}',
          f"{when}: QuietUninstallString runs it with /S")
    images = linux_path(uninstaller).read_bytes() if linux_path(uninstaller).is_file() else b""
    check(all(image in images for image in product_icon), f"{when}: the uninstaller shows the product icon")
    entries = run(*windows("reg", "query", where["key"].rsplit("\\", 1)[0]))[1]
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


def eventually(condition, seconds=10):
    deadline = time.monotonic() + seconds
    while not condition() and time.monotonic() < deadline:
        time.sleep(0.1)
    return condition()


def uninstall(when, where, in_use_ms=0):
    command = (registry_values(where["key"]) or {}).get("QuietUninstallString", "")
    uninstaller = re.match(r'"([^"]+)"', command)
    if not check(uninstaller is not None, f"{when}: there is a silent uninstall command"):
        return
    # A moment's other use of the uninstaller file, as when a previous run has not quite ended.
    holding = None
    if in_use_ms:
        holding = held(uninstaller[1], in_use_ms)
        if not check(holding is not None, f"{when}: the uninstaller is held open for {in_use_ms} ms"):
            return
    check(wine(runner, command) == 0, f"{when}: the silent uninstall command succeeds")
    # Checked the moment it returned: whoever ran it may go on at once.
    check(not linux_path(where["bundle"]).exists(), f"{when}: the bundle is gone when it returns")
    check(registry_values(where["key"]) is None, f"{when}: the uninstall entry is gone when it returns")
    check(not any(linux_path(where["product folder"] + "\\" + d.name).exists() for d in documents),
          f"{when}: README and licence are gone when it returns")
    # A running program cannot delete its own file under Wine: a copy does, once it has ended.
    check(eventually(lambda: not linux_path(uninstaller[1]).exists(), seconds=60),
          f"{when}: the uninstaller goes")
    if holding:
        holding.wait(timeout=60)


def upgrade_while_in_use():
    """A host holds the module of an earlier version: the upgrade fails and changes nothing."""
    where = installation()
    check(install("/S") == 0, "install of the 'earlier version'")
    installed = linux_path(where["bundle"])
    moduleinfo = installed / "Contents/Resources/moduleinfo.json"
    moduleinfo.write_text(moduleinfo.read_text().replace(info["Version"], "1.9.0"))
    run(*windows("reg", "add", where["key"], "/v", "DisplayVersion", "/d", "1.9.0", "/f"))
    before = contents(installed)
    holding = held(where["bundle"] + "\\Contents\\x86_64-win\\" + bundle.name, 120000)
    if not check(holding is not None, "a host holds the installed module"):
        return
    check(install("/S") == ERROR_SHARING_VIOLATION, "an upgrade while it is held fails (sharing violation)")
    run(*windows("taskkill", "/f", "/im", holder.name))
    holding.wait(timeout=60)
    check(contents(installed) == before, "the earlier bundle is whole: old module, old moduleinfo.json")
    check((registry_values(where["key"]) or {}).get("DisplayVersion") == "1.9.0",
          "Add/Remove Programs still shows the earlier version")
    left = sorted(path.name for path in installed.parent.iterdir() if path.name != bundle.name)
    check(not left, "nothing else is left in the VST3 folder: " + ", ".join(left))
    check(install("/S") == 0, "the upgrade succeeds once the host has let go")
    check_installed("upgrade after the host let go", where)
    uninstall("uninstall after the upgrade", where)


def main():
    shutil.rmtree(prefix, ignore_errors=True)
    if run("sh", ROOT / "scripts/wine-prefix.sh", prefix)[0] != 0:
        print(f"cannot create the Wine prefix {prefix}")
        return 1
    before = snapshot_of_prefix()
    installer_bytes = installer.read_bytes()
    check(all(image in installer_bytes for image in product_icon), "the installer shows the product icon")

    all_users = installation()
    check(install("/S") == 0, "the silent installer succeeds")
    check_installed("first install", all_users)
    check(install("/S") == 0, "a second install over the first succeeds")
    check_installed("second install", all_users)
    uninstall("uninstall", all_users)

    # A manual installation of the single-file module leaves a file where the bundle folder goes.
    single_file = linux_path(all_users["bundle"])
    single_file.parent.mkdir(parents=True, exist_ok=True)
    shutil.copyfile(bundle / "Contents/x86_64-win" / bundle.name, single_file)
    check(install("/S") == 0, "an install over a single-file module succeeds")
    check_installed("over a single-file module", all_users)
    uninstall("uninstall again, the uninstaller in use for a moment", all_users, in_use_ms=1500)

    upgrade_while_in_use()

    studio = "C:\\Studio VST 3"
    for arguments, who, folder in ((["/CURRENTUSER"], "current user", None),
                                   (["/currentuser", "/D=" + studio], "current user", studio)):
        where = installation(who, folder)
        check(install("/S", *arguments) == 0, f"{' '.join(arguments)}: the silent installer succeeds")
        check_installed(" ".join(arguments), where)
        check(registry_values(installation()["key"]) is None, f"{' '.join(arguments)}: no all-users entry")
    # The second install above moved the per-user installation: the first folder is empty again.
    moved_from = linux_path(installation("current user")["bundle"])
    check(not moved_from.exists(), "an installation moved by /D= leaves nothing where it was")
    uninstall("per-user uninstall", where)

    check(install("/S", "/ALLUSERS", "/CURRENTUSER") == ERROR_INVALID_PARAMETER,
          "/ALLUSERS with /CURRENTUSER is refused")
    check(not linux_path(installation()["bundle"]).exists(), "a refused command line installs nothing")

    # The uninstaller's copies in the temporary folder are deleted at the next restart.
    run(*windows("wineboot", "-r"))
    run("wineserver", "-w")
    left = sorted(path for path in snapshot_of_prefix() - before if ours(path))
    check(not left, "no file or folder of ours is left: " + ", ".join(left))
    registry = "".join((prefix / name).read_text(errors="replace") for name in ("system.reg", "user.reg"))
    mentions = [name for name in (product, vendor) if name.lower() in registry.lower()]
    check(not mentions, "the registry mentions nothing of ours: " + ", ".join(mentions))
    return outcome(prefix)


sys.exit(main())
