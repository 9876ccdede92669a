#!/usr/bin/python3
"""The layering check must catch each kind of wrong include in the fixture tree, and only those."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
checker = sys.argv[1]
run = subprocess.run([sys.executable, checker, os.path.join(here, "fixture")], capture_output=True, text=True)
found = sorted(line for line in run.stdout.splitlines() if not line.startswith("layering:"))
expected = sorted([
    "platform/window.cpp:1: platform/ may not include common/ (common/log.h)",
    "common/log.cpp:1: window-system and HTTP library headers belong to platform/",
    "net/transfer.cpp:1: /proc is read in platform/ only",
    "skinui/render/painter.cpp:1: skinui/render/ may not include skinui/core/ (core/control.h)",
    "skinui/core/control.cpp:2: skinui/ may not include app/ (app/model.h)",
])
if run.returncode != 1 or found != expected:
    print("exit code", run.returncode)
    print("found:\n  " + "\n  ".join(found))
    print("expected:\n  " + "\n  ".join(expected))
    sys.exit(1)
print("the fixture's", len(expected), "wrong includes were all reported")
