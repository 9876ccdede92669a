#!/usr/bin/python3
"""Checks the include layering of the source tree.

    check_layering.py ROOT

Each top folder may include only the top folders listed for it below, and the toolkit's sub-folders only
those below them. Window-system and HTTP library headers and /proc belong to platform/ alone. Prints one
line per violation (file:line: what) and exits with 1 when there is any, 0 otherwise.
"""
import os
import re
import sys

# Top folder -> the top folders of ours it may include (besides itself).
ALLOWED = {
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
# The toolkit's sub-folders, lowest first: each may include itself and those before it.
SKINUI_ORDER = ["base", "resources", "render", "core", "layout", "controls", "builder"]

PLATFORM_ONLY_HEADERS = re.compile(r"#\s*include\s*<(gtk/|gdk/|gdkx|X11/|libsoup/|gio/gdesktopappinfo)")
PROC_PATH = re.compile(r'"/proc/')
OUR_INCLUDE = re.compile(r'#\s*include\s*"([a-z_]+)/([^"]*)"')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")


def check_file(root, path, top, problems):
    rel = os.path.relpath(path, root)
    parts = rel.split(os.sep)
    sub = parts[1] if top == "skinui" and len(parts) > 2 else None
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            where = f"{rel}:{number}"
            m = OUR_INCLUDE.search(line)
            if m:
                target, rest = m.group(1), m.group(2)
                if target in ALLOWED and target != top and target not in ALLOWED[top]:
                    problems.append(f"{where}: {top}/ may not include {target}/ ({target}/{rest})")
                if top == "skinui" and target == "skinui" and sub in SKINUI_ORDER:
                    target_sub = rest.split("/")[0]
                    if target_sub in SKINUI_ORDER and SKINUI_ORDER.index(target_sub) > SKINUI_ORDER.index(sub):
                        problems.append(f"{where}: skinui/{sub}/ may not include skinui/{target_sub}/ ({rest})")
            if top != "platform":
                if PLATFORM_ONLY_HEADERS.search(line):
                    problems.append(f"{where}: window-system and HTTP library headers belong to platform/")
                if PROC_PATH.search(line):
                    problems.append(f"{where}: /proc is read in platform/ only")


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = sys.argv[1]
    problems = []
    checked = 0
    for top in ALLOWED:
        folder = os.path.join(root, top)
        for dirpath, _, files in os.walk(folder):
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    check_file(root, os.path.join(dirpath, name), top, problems)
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
