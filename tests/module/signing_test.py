#!/usr/bin/env python3
"""signing_test.py PREFIX MODULE MODULE_TEST INSTALLER_SCRIPT FACTS: release signing with a
throwaway certificate authority and code-signing certificate made here (its password in a file, never
on a command line). packaging/sign.sh signs a copy of the built MODULE, which osslsigncode verifies
against that authority and which still passes MODULE_TEST under Wine; makensis builds the installer
from INSTALLER_SCRIPT and FACTS signed, with a signed uninstaller inside, which a silent install in a
Wine prefix of its own at PREFIX puts in place. Without a certificate sign.sh says the files are
unsigned; with one but no password file it fails and changes nothing."""
import os
import secrets
import shutil
import sys
import tempfile
import time
from pathlib import Path

from checklist import check, outcome, run

ROOT = Path(__file__).resolve().parents[2]
SIGN = ROOT / "packaging/sign.sh"
prefix, module, module_test, installer_script, facts = (Path(arg) for arg in sys.argv[1:6])


def make_certificate(folder):
    """A certificate authority and a code-signing certificate it issued, as PKCS#12 with a password
    that only a file holds."""
    password = folder / "password"
    password.write_text(secrets.token_hex(16))
    (folder / "leaf.ext").write_text("extendedKeyUsage = codeSigning\nkeyUsage = digitalSignature\n")
    steps = [
        ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Throwaway CA",
         "-keyout", folder / "ca.key", "-out", folder / "ca.pem"],
        ["openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=Orvex test signing",
         "-keyout", folder / "leaf.key", "-out", folder / "leaf.csr"],
        ["openssl", "x509", "-req", "-in", folder / "leaf.csr", "-CA", folder / "ca.pem", "-CAkey", folder / "ca.key",
         "-CAcreateserial", "-days", "2", "-extfile", folder / "leaf.ext", "-out", folder / "leaf.pem"],
        ["openssl", "pkcs12", "-export", "-inkey", folder / "leaf.key", "-in", folder / "leaf.pem",
         "-certfile", folder / "ca.pem", "-passout", f"file:{password}", "-out", folder / "signing.pfx"],
    ]
    for step in steps:
        code, output = run(*step)
        if code != 0:
            print(output, end="")
            return None
    return folder / "signing.pfx", password, folder / "ca.pem"


def verified(path, ca):
    code, output = run("osslsigncode", "verify", "-CAfile", ca, "-in", path)
    if code != 0:
        print(output, end="")
    return code == 0 and "Signature verification: ok" in output


def windows_env():
    return dict(os.environ, WINEPREFIX=str(prefix), WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")


def main():
    work = Path(tempfile.mkdtemp(prefix="lumeo-signing-"))
    try:
        certificate = make_certificate(work)
        if not check(certificate is not None, "a throwaway certificate authority and signing certificate"):
            return 1
        pfx, password, ca = certificate
        signing = dict(os.environ, LUMEO_SIGN_PFX=str(pfx), LUMEO_SIGN_PASSWORD_FILE=str(password),
                       SOURCE_DATE_EPOCH=str(int(time.time())))
        unsigned = {k: v for k, v in os.environ.items() if not k.startswith("LUMEO_SIGN_")}

        code, said = run("sh", SIGN, "--identity", work / "identity", env=unsigned)
        check(code == 0 and "UNSIGNED" in said, "without a certificate the build says the files are unsigned")
        code, said = run("sh", SIGN, "--identity", work / "identity", env=signing)
        check(code == 0 and str(pfx) in said, "with one it names the certificate it signs with")

        copy = work / module.name
        shutil.copyfile(module, copy)
        no_password = dict(signing, LUMEO_SIGN_PASSWORD_FILE="")
        code, said = run("sh", SIGN, "Orvex Lumeo", "https://example.invalid", copy, env=no_password)
        check(code != 0 and "LUMEO_SIGN_PASSWORD_FILE" in said and copy.read_bytes() == module.read_bytes(),
              "a certificate without its password file fails and leaves the file as it was")
        check(run("sh", SIGN, "Orvex Lumeo", "https://example.invalid", copy, env=signing)[0] == 0,
              "sign.sh signs a copy of the module")
        check(verified(copy, ca), "the signed module verifies against the throwaway authority")
        again = work / ("again-" + module.name)
        shutil.copyfile(module, again)
        run("sh", SIGN, "Orvex Lumeo", "https://example.invalid", again, env=signing)
        check(again.read_bytes() == copy.read_bytes(), "signing again at the same SOURCE_DATE_EPOCH gives the same bytes")
        check(not verified(module, ca), "the unsigned module does not")
        shutil.rmtree(prefix, ignore_errors=True)
        if not check(run("sh", ROOT / "scripts/wine-prefix.sh", prefix)[0] == 0, f"a Wine prefix at {prefix}"):
            return 1
        code, output = run("sh", ROOT / "cmake/wine-run.sh", prefix, module_test,
                           env=dict(windows_env(), LUMEO_MODULE=str(copy)))
        check(code == 0, "the signed module passes the module tests under Wine")
        if code != 0:
            print(output, end="")

        installer = work / "signed-setup.exe"
        code, output = run("makensis", "-V2", "-NOCD", f"-DFACTS={facts}", f"-DOUTFILE={installer}",
                           installer_script, env=signing)
        if not check(code == 0, "makensis builds the installer, signing it and its uninstaller"):
            print(output, end="")
            return 1
        check(verified(installer, ca), "the signed installer verifies")
        code, output = run("sh", ROOT / "cmake/wine-run.sh", prefix, installer, "/S", env=windows_env())
        check(code == 0, "the signed installer installs silently")
        uninstallers = list((prefix / "drive_c").glob("Program Files/*/*/Uninstall *.exe"))
        check(len(uninstallers) == 1 and verified(uninstallers[0], ca), "the uninstaller it wrote verifies")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return outcome(prefix)


sys.exit(main())
