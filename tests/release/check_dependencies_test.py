#!/usr/bin/python3
"""The dependency check on planted faults: a table of changes to a saved `objdump -p` of the installer, and a
real program linked against an extra library.

    check_dependencies_test.py CHECKER PLANTED_PROGRAM
"""
import importlib.util
import os
import re
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER, PLANTED = sys.argv[1], sys.argv[2]
spec = importlib.util.spec_from_file_location("check_dependencies", CHECKER)
check = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check)

with open(os.path.join(HERE, "fixtures", "installer.objdump.txt"), encoding="utf-8") as f:
    BASELINE = f.read()


def with_needed(text, soname):
    return re.sub(r"^(\s*NEEDED\s+\S+\n)", lambda m: m.group(1) + f"  NEEDED               {soname}\n", text,
                  count=1, flags=re.M)


def with_version(text, library, name):
    line = f"    0x0d696914 0x00 99 {name}\n"
    block = re.compile(rf"^(\s*required from {re.escape(library)}:\n)", re.M)
    if block.search(text):
        return block.sub(lambda m: m.group(1) + line, text, count=1)
    return text.replace("Version References:\n", f"Version References:\n  required from {library}:\n{line}", 1)


# (what is planted, the changed text, a piece of the expected problem line or None when it must pass)
CASES = [
    ("nothing", BASELINE, None),
    ("the shared stb", with_needed(BASELINE, "libstb.so.0"), "needs libstb.so.0"),
    ("the shared fmt", with_needed(BASELINE, "libfmt.so.9"), "needs libfmt.so.9"),
    ("the shared C++ run-time", with_needed(BASELINE, "libstdc++.so.6"), "needs libstdc++.so.6"),
    ("the shared libgcc", with_needed(BASELINE, "libgcc_s.so.1"), "needs libgcc_s.so.1"),
    ("another soname of an allowed library", with_needed(BASELINE, "libcurl-gnutls.so.4"),
     "needs libcurl-gnutls.so.4"),
    ("an allowed library by a development name", with_needed(BASELINE, "libgtk-3.so"), "needs libgtk-3.so,"),
    ("GLIBC_2.34, the newest allowed", with_version(BASELINE, "libc.so.6", "GLIBC_2.34"), None),
    ("GLIBC_2.4, older although its text sorts after 2.34", with_version(BASELINE, "libc.so.6", "GLIBC_2.4"), None),
    ("GLIBC_2.3.4, three parts", with_version(BASELINE, "libc.so.6", "GLIBC_2.3.4"), None),
    ("GLIBC_2.35", with_version(BASELINE, "libc.so.6", "GLIBC_2.35"), "needs GLIBC_2.35 from libc.so.6"),
    ("GLIBC_2.36 from libm", with_version(BASELINE, "libm.so.6", "GLIBC_2.36"), "needs GLIBC_2.36 from libm.so.6"),
    ("GLIBC_3.0", with_version(BASELINE, "libc.so.6", "GLIBC_3.0"), "GLIBC_3.0"),
    ("GLIBC_PRIVATE", with_version(BASELINE, "libc.so.6", "GLIBC_PRIVATE"), "GLIBC_PRIVATE"),
    ("a GLIBCXX version", with_version(BASELINE, "libstdc++.so.6", "GLIBCXX_3.4"), "GLIBCXX_3.4"),
    ("a CXXABI version", with_version(BASELINE, "libstdc++.so.6", "CXXABI_1.3"), "CXXABI_1.3"),
    ("nothing readable", "objdump: not an ELF file\n", "no NEEDED entries"),
]


class Table(unittest.TestCase):
    def test_cases(self):
        for what, text, expected in CASES:
            with self.subTest(what):
                found = check.problems(text)
                if expected is None:
                    self.assertEqual(found, [])
                else:
                    self.assertTrue(any(expected in p for p in found), found)
                    # Only the planted fault is reported.
                    self.assertEqual(len(found), 1, found)


class RealPrograms(unittest.TestCase):
    def run_checker(self, *args):
        return subprocess.run([sys.executable, CHECKER, *args], capture_output=True, text=True)

    def test_a_program_with_a_planted_library_fails(self):
        run = self.run_checker(PLANTED)
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        self.assertIn("needs librelease_planted.so", run.stdout)

    def test_the_saved_text_passes_from_a_file(self):
        run = self.run_checker("--objdump-text", os.path.join(HERE, "fixtures", "installer.objdump.txt"))
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn("ok, needs", run.stdout)

    def test_a_file_that_is_no_program_fails(self):
        run = self.run_checker(os.path.join(HERE, "fixtures", "installer.objdump.txt"))
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
