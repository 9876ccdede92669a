#!/usr/bin/env python3
"""Prints a ctest -I list for `scripts/test.sh --quick`: every unit test, and the integration tests whose
program (or script) changed since the stamp file's time, that is since the last quick run that passed.
Without a stamp every integration test is chosen. GUI tests are left to the full run.
By number, not by a pattern of names: a pattern of some hundred names is more than ctest's regular expressions
take (it then runs nothing), and the names of value-parameterised tests can carry bytes that change from build
to build. The tree is fully built, so ctest's numbers are the listing's.

usage: quick_tests.py BUILD_DIR STAMP  (reads `ctest --show-only=json-v1` on standard input)
"""
import json
import os
import sys

build, stamp = sys.argv[1], sys.argv[2]
since = os.path.getmtime(stamp) if os.path.exists(stamp) else None
installer = os.path.join(build, "app", "nimbaro-installer")


def changed(path):
    return since is None or (os.path.isfile(path) and os.path.getmtime(path) > since)


def chosen(test):
    props = {p["name"]: p["value"] for p in test.get("properties", [])}
    labels = props.get("LABELS", [])
    if "unit" in labels:
        return True
    if "gui" in labels:
        return False
    files = [a for a in test.get("command") or [] if a.startswith(("/", ".")) and not a.startswith(("/bin/", "/usr/"))]
    if any(changed(f) for f in files):
        return True
    # Tests that run the installer binary itself do not relink when it changes.
    runs_installer = any(os.sep + os.path.join("tests", g) + os.sep in f for f in files for g in ("app", "ui"))
    return runs_installer and changed(installer)


tests = json.load(sys.stdin)["tests"]
numbers = [str(i + 1) for i, t in enumerate(tests) if chosen(t)]
# No range (0,0,0), then the chosen tests' numbers.
print(",".join(["0", "0", "0"] + numbers))
