#!/usr/bin/env python3
"""checksums_test.py SCRIPT: the release folder's SHA256SUMS covers every file in it, also those in
subfolders; with LUMEO_GPG_KEY it is signed (SHA256SUMS.asc, detached) with that key, which gpg
verifies; without one the script says so plainly; a key the keyring lacks fails rather than
leaving the sums unsigned. The keys live in a throwaway GnuPG home made here."""
import os
import subprocess
import sys
import tempfile
from pathlib import Path

script = Path(sys.argv[1])
problems = []


def run(*arguments, cwd=None, environment=None):
    return subprocess.run(arguments, cwd=cwd, env=environment, capture_output=True, text=True)


with tempfile.TemporaryDirectory(dir="/tmp") as scratch:
    home, dist = Path(scratch, "gnupg"), Path(scratch, "dist")
    home.mkdir(mode=0o700)
    (dist / "updates/v1/linux").mkdir(parents=True)
    (dist / "Orvex-Lumeo-2.0.0-linux-x86_64.tar.gz").write_bytes(b"archive")
    (dist / "updates/v1/linux/lumeo.json").write_text("{}\n")
    gnupg = dict(os.environ, GNUPGHOME=str(home))
    made = run("gpg", "--batch", "--passphrase", "", "--quick-gen-key", "Lumeo Release Test <test@example.invalid>",
               "ed25519", "sign", "never", environment=gnupg)
    if made.returncode != 0:
        sys.exit(f"cannot make a throwaway key:\n{made.stderr}")
    try:
        cases = [  # (case, LUMEO_GPG_KEY, succeeds, says, signed)
            ("no key", "", True, "SHA256SUMS is not signed", False),
            ("throwaway key", "test@example.invalid", True, "signed", True),
            ("key not in the keyring", "nobody@example.invalid", False, "", False),
        ]
        for case, key, succeeds, says, signed in cases:
            result = run("sh", str(script), str(dist), environment=dict(gnupg, LUMEO_GPG_KEY=key))
            output = result.stdout + result.stderr
            if (result.returncode == 0) != succeeds or says not in output:
                problems.append(f"{case}: exit {result.returncode}, expected to say {says!r}:\n{output}")
            if (dist / "SHA256SUMS.asc").exists() != signed:
                problems.append(f"{case}: SHA256SUMS.asc {'missing' if signed else 'present'}")
            if result.returncode != 0:
                continue
            listed = sorted(line.split("  ", 1)[1] for line in (dist / "SHA256SUMS").read_text().splitlines())
            if listed != ["Orvex-Lumeo-2.0.0-linux-x86_64.tar.gz", "updates/v1/linux/lumeo.json"]:
                problems.append(f"{case}: SHA256SUMS lists {listed}")
            if run("sha256sum", "--check", "--strict", "SHA256SUMS", cwd=dist).returncode != 0:
                problems.append(f"{case}: sha256sum --check fails")
            if signed:
                verified = run("gpg", "--verify", "SHA256SUMS.asc", "SHA256SUMS", cwd=dist, environment=gnupg)
                if verified.returncode != 0 or "test@example.invalid" not in verified.stderr:
                    problems.append(f"{case}: gpg --verify:\n{verified.stderr}")
                with open(dist / "SHA256SUMS", "a") as sums:
                    sums.write("0" * 64 + "  forged\n")
                if run("gpg", "--verify", "SHA256SUMS.asc", "SHA256SUMS", cwd=dist, environment=gnupg).returncode == 0:
                    problems.append(f"{case}: the signature also verifies a changed SHA256SUMS")
    finally:
        run("gpgconf", "--kill", "gpg-agent", environment=gnupg)

print("\n".join(problems) if problems else "SHA256SUMS covers the release and is signed exactly when a key is given")
sys.exit(1 if problems else 0)
