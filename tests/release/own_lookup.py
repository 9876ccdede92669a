#!/usr/bin/python3
"""Fails unless PROGRAM defines _dl_find_object itself and does not take it from the C library, so that the
unwind test runs through the program's own frame lookup.

    own_lookup.py PROGRAM
"""
import subprocess
import sys

program = sys.argv[1]
dynamic = subprocess.run(["objdump", "-T", program], capture_output=True, text=True, check=True).stdout
symbols = subprocess.run(["nm", program], capture_output=True, text=True, check=True).stdout
imported = [line for line in dynamic.splitlines() if line.split()[-1:] == ["_dl_find_object"] and "*UND*" in line]
defined = [line for line in symbols.splitlines() if line.split()[1:] in (["T", "_dl_find_object"], ["t", "_dl_find_object"])]
if imported:
    print(f"{program} takes _dl_find_object from the C library: {imported[0].strip()}")
if not defined:
    print(f"{program} does not define _dl_find_object")
sys.exit(1 if imported or not defined else 0)
