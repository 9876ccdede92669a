#!/usr/bin/python3
"""Checks the include layering of the source tree.

    check_layering.py ROOT

Every top folder that holds sources must be declared below: a product folder with the lower folders it may
include, or a folder outside the product (tests/, tools/) with its own rule. Inside the toolkit, each
sub-folder may include only those before it. Both include forms count ("x/..." and <x/...>), and a quoted
include is resolved as the compiler does (beside the including file first), so "../" cannot climb past
the rules. Operating-system headers (window system, GLib, libsoup, POSIX) and "/proc/" or "/sys/" paths
belong to platform/ alone. Prints one line per violation (file:line: what) and exits with 1 when there is
any, 0 otherwise.
"""
import os
import re
import sys

# Product folder -> the folders of ours it may include (besides itself), lowest layer first.
PRODUCT = {
    "platform": set(),
    "common": {"platform"},
    "utility": {"platform", "common"},
    "net": {"platform", "common", "utility"},
    "model": {"platform", "common", "utility", "net"},
    # The toolkit reads its colour theme with utility's INI reader and uses its path helpers.
    "skinui": {"platform", "common", "utility"},
    "ui": {"platform", "common", "utility", "net", "model", "skinui"},
    "app": {"platform", "common", "utility", "net", "model", "skinui", "ui"},
}
# Folders outside the product: nothing of the product includes them, and they may reach the operating
# system directly. None: no include rule (tests include whatever they test). A set: what it may include.
OUTSIDE = {
    "tests": None,
    # Tools (packer, renderer, benchmarks) build on the product and on the tests' support code.
    "tools": set(PRODUCT) | {"tests"},
    # The build's own sources (the release link's stand-ins for newer C library functions) include nothing
    # of ours.
    "cmake": set(),
}
OURS = set(PRODUCT) | set(OUTSIDE)
# Include roots other than the repository's own: "support/..." is tests/support/.
INCLUDE_ROOTS = {"support": "tests"}

# The toolkit's sub-folders, lowest first: each may include itself and those before it.
SKINUI_ORDER = ["base", "resources", "render", "core", "layout", "controls", "builder"]

# Operating-system headers, by family: the first piece of the include path (".h" dropped) names it.
OS_HEADERS = {
    "window-system": {"gtk", "gdk", "gdkx", "X11"},
    "GLib": {"glib", "glib-object", "gobject", "gio", "gmodule"},
    "libsoup": {"libsoup"},
    "POSIX": {"fcntl", "unistd", "sys", "dirent", "pwd", "grp", "spawn", "signal", "poll", "dlfcn"},
}
OS_PATH = re.compile(r'"/(proc|sys)/')
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".hxx", ".inl", ".ipp", ".cpp", ".cc", ".cxx", ".c")


def os_family(name):
    first = name.split("/")[0]
    if first.endswith(".h"):
        first = first[:-2]
    for family, names in OS_HEADERS.items():
        if first in names:
            return family
    return None


def resolve(root, folder, name, quoted):
    """The include's path relative to ROOT, or None when it is not one of our files."""
    if quoted:
        beside = os.path.normpath(os.path.join(folder, name))
        if name.startswith(".") or os.path.isfile(os.path.join(root, beside)):
            return beside
    path = os.path.normpath(name)
    first = path.split(os.sep)[0]
    if first in INCLUDE_ROOTS:
        return os.path.join(INCLUDE_ROOTS[first], path)
    if first not in OURS:
        return None
    # <net/if.h> is the system's: the angle form names ours only where we have that file.
    if not quoted and not os.path.isfile(os.path.join(root, path)):
        return None
    return path


def check_file(root, rel, top, problems):
    parts = rel.split(os.sep)
    sub = parts[1] if top == "skinui" and len(parts) > 2 else None
    folder = os.path.dirname(rel)
    product = top in PRODUCT
    allowed = PRODUCT[top] if product else OUTSIDE[top]
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            where = f"{rel}:{number}"
            m = INCLUDE.search(line)
            if m:
                quoted, name = m.group(1) == '"', m.group(2)
                target = resolve(root, folder, name, quoted)
                if target is not None and target.split(os.sep)[0] == "..":
                    problems.append(f"{where}: includes a file outside the source tree ({name})")
                elif target is not None and allowed is not None:
                    pieces = target.split(os.sep)
                    if pieces[0] != top and pieces[0] not in allowed:
                        problems.append(f"{where}: {top}/ may not include {pieces[0]}/ ({name})")
                    elif sub in SKINUI_ORDER and pieces[0] == "skinui" and len(pieces) > 2:
                        target_sub = pieces[1]
                        if target_sub in SKINUI_ORDER and SKINUI_ORDER.index(target_sub) > SKINUI_ORDER.index(sub):
                            problems.append(f"{where}: skinui/{sub}/ may not include skinui/{target_sub}/ ({name})")
                if product and top != "platform" and target is None:
                    family = os_family(name)
                    if family:
                        problems.append(f"{where}: <{name}> is a {family} header: it belongs to platform/")
            if product and top != "platform" and OS_PATH.search(line):
                problems.append(f"{where}: /proc and /sys are read in platform/ only")


def is_build_tree(path):
    # CMakeFiles/ comes first: a tree still being configured (beside running tests) holds CMake's probe sources.
    return os.path.isfile(os.path.join(path, "CMakeCache.txt")) or os.path.isdir(os.path.join(path, "CMakeFiles"))


def sources_under(root, top):
    """Source files under ROOT/TOP relative to ROOT, in a stable order; build trees and hidden folders skipped."""
    found = []
    for dirpath, dirs, files in os.walk(os.path.join(root, top)):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and not is_build_tree(os.path.join(dirpath, d)))
        found += [os.path.relpath(os.path.join(dirpath, n), root) for n in sorted(files) if n.endswith(SOURCE_SUFFIXES)]
    return found


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = sys.argv[1]
    problems = []
    checked = 0
    for name in sorted(os.listdir(root)):
        path = os.path.join(root, name)
        if name.endswith(SOURCE_SUFFIXES) and os.path.isfile(path):
            problems.append(f"{name}: a source outside every declared folder")
            continue
        if name.startswith(".") or not os.path.isdir(path) or is_build_tree(path):
            continue
        files = sources_under(root, name)
        if not files:
            continue
        if name not in OURS:
            problems.append(f"{name}/: a folder of sources that the layering does not declare")
            continue
        if name == "skinui":
            for sub in sorted({f.split(os.sep)[1] if f.count(os.sep) > 1 else "" for f in files}):
                if sub not in SKINUI_ORDER:
                    problems.append(f"skinui/{sub}{'/' if sub else ''}: sources outside the toolkit's folders "
                                    f"({', '.join(SKINUI_ORDER)})")
        for rel in files:
            check_file(root, rel, name, problems)
            checked += 1
    for p in problems:
        print(p)
    if problems:
        print(f"layering: {len(problems)} violation(s)")
        return 1
    print(f"layering: {checked} files checked, no violation")
    return 0


if __name__ == "__main__":
    sys.exit(main())
