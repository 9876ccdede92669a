#!/usr/bin/python3
"""Checks what an executable needs at run time against what every GTK 3 desktop has.

    check_dependencies.py BINARY
    check_dependencies.py --objdump-text FILE   (a saved `objdump -p` of a binary)

Fails when the binary needs a shared library outside ALLOWED (by exact soname), a GLIBC symbol version above
GLIBC_2.34, or any GLIBCXX or CXXABI version (the C++ run-time must be linked in). Prints one line per
problem and exits with 1 when there is any, else prints what it needs and exits with 0.
"""
import re
import subprocess
import sys

ALLOWED = {
    # glibc
    "libc.so.6", "libm.so.6", "libpthread.so.0", "libdl.so.2", "librt.so.1", "ld-linux-x86-64.so.2",
    # the GTK 3 stack
    "libgtk-3.so.0", "libgdk-3.so.0", "libpango-1.0.so.0", "libpangocairo-1.0.so.0", "libcairo.so.2",
    "libgdk_pixbuf-2.0.so.0", "libglib-2.0.so.0", "libgobject-2.0.so.0", "libgio-2.0.so.0",
    # GTK's accessibility toolkit, which GTK 3 itself needs: the windows' accessible objects are ATK objects
    "libatk-1.0.so.0",
    # network, archives, TLS, compression
    "libcurl.so.4", "libsoup-3.0.so.0", "libarchive.so.13", "libssl.so.3", "libcrypto.so.3", "libz.so.1",
}
NEWEST_GLIBC = (2, 34)

NEEDED = re.compile(r"^\s*NEEDED\s+(\S+)\s*$")
REQUIRED_FROM = re.compile(r"^\s*required from (\S+):\s*$")
VERSION_LINE = re.compile(r"^\s*0x[0-9a-f]+\s+0x[0-9a-f]+\s+\d+\s+(\S+)\s*$")


def parse(text):
    """The NEEDED sonames and the (library, version name) pairs of the version references."""
    needed, versions = [], []
    library = None
    for line in text.splitlines():
        m = NEEDED.match(line)
        if m:
            needed.append(m.group(1))
            continue
        m = REQUIRED_FROM.match(line)
        if m:
            library = m.group(1)
            continue
        m = VERSION_LINE.match(line)
        if m and library:
            versions.append((library, m.group(1)))
    return needed, versions


def glibc_version(name):
    """(2, 34) for GLIBC_2.34, (2, 3, 4) for GLIBC_2.3.4; None for GLIBC_PRIVATE and other names."""
    m = re.fullmatch(r"GLIBC_(\d+(?:\.\d+)*)", name)
    return tuple(int(part) for part in m.group(1).split(".")) if m else None


def problems(text):
    needed, versions = parse(text)
    found = []
    if not needed:
        found.append("no NEEDED entries: not the objdump -p of a dynamically linked program")
    for soname in needed:
        if soname not in ALLOWED:
            found.append(f"needs {soname}, which a desktop need not have")
    for library, name in versions:
        if name.startswith(("GLIBCXX_", "CXXABI_")):
            found.append(f"needs {name} from {library}: the C++ run-time must be linked statically")
        elif name.startswith("GLIBC_"):
            version = glibc_version(name)
            if version is None:
                found.append(f"needs {name} from {library}, which no other glibc has")
            elif version > NEWEST_GLIBC:
                found.append(f"needs {name} from {library}, newer than GLIBC_2.34")
    return found


def main(argv):
    if len(argv) == 3 and argv[1] == "--objdump-text":
        with open(argv[2], encoding="utf-8") as f:
            text = f.read()
        what = argv[2]
    elif len(argv) == 2:
        what = argv[1]
        run = subprocess.run(["objdump", "-p", what], capture_output=True, text=True)
        if run.returncode != 0:
            print(f"{what}: objdump failed: {run.stderr.strip()}")
            return 1
        text = run.stdout
    else:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    found = problems(text)
    for problem in found:
        print(f"{what}: {problem}")
    if found:
        return 1
    needed, versions = parse(text)
    newest = max((glibc_version(n) for _, n in versions if glibc_version(n)), default=None)
    print(f"{what}: ok, needs {' '.join(needed)}; newest glibc version "
          f"{'GLIBC_' + '.'.join(map(str, newest)) if newest else 'none'}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
