"""What the script tests of the shipped files share: checks that are said as they are made and
counted, and commands run to their end."""
import shutil
import subprocess
import tempfile

failures = []


def check(condition, what):
    print(("ok      " if condition else "FAILED  ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def run(*command, env=None):
    """Runs a command to its end; returns its exit code and output. The output goes through a file:
    the wineserver that Wine starts would hold a pipe open for seconds after the program ended."""
    with tempfile.TemporaryFile(mode="w+") as output:
        code = subprocess.run([*map(str, command)], env=env, stdout=output, stderr=subprocess.STDOUT,
                              timeout=600).returncode
        output.seek(0)
        return code, output.read()


def outcome(prefix):
    """The exit code of a test that ran in a Wine prefix of its own: kept for a look when a check
    failed, removed otherwise."""
    if failures:
        print(f"the prefix is kept for a look: {prefix}")
        return 1
    shutil.rmtree(prefix, ignore_errors=True)
    return 0
