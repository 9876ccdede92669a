#!/usr/bin/python3
"""The layering check must catch each kind of wrong include in the fixture tree, and only those.

Beside the wrong ones the fixture holds what must pass: the same OS headers and /proc paths in platform/,
tests/ and tools/, a commented-out include, <net/if.h> (the system's, not our net/), <csignal>, <cairo.h>,
a "/proc" without a path under it, and a build tree (out/, with its CMakeCache.txt) whose sources are not ours.
"""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
checker = sys.argv[1]
run = subprocess.run([sys.executable, checker, os.path.join(here, "fixture")], capture_output=True, text=True)
found = sorted(line for line in run.stdout.splitlines() if not line.startswith("layering:"))
expected = sorted([
    # Folders the check does not know.
    "vendor/: a folder of sources that the layering does not declare",
    "stray.cpp: a source outside every declared folder",
    "skinui/widgets/: sources outside the toolkit's folders "
    "(base, resources, render, core, layout, controls, builder)",
    # Upward includes, in both forms and through relative paths.
    "platform/window.cpp:1: platform/ may not include common/ (common/log.h)",
    "skinui/core/control.cpp:2: skinui/ may not include app/ (app/model.h)",
    "utility/paths.cpp:2: utility/ may not include net/ (net/transfer.h)",
    "common/log.cpp:2: common/ may not include ui/ (../ui/main_frame.h)",
    "common/log.cpp:3: includes a file outside the source tree (../../outside.h)",
    "net/transfer.cpp:5: net/ may not include tests/ (support/test_env.h)",
    # The toolkit's sub-folder order.
    "skinui/render/painter.cpp:1: skinui/render/ may not include skinui/core/ (skinui/core/control.h)",
    # Operating-system headers outside platform/, one line per family member.
    "ui/window_system.cpp:1: <gtk/gtk.h> is a window-system header: it belongs to platform/",
    "ui/window_system.cpp:2: <gdk/gdkkeysyms.h> is a window-system header: it belongs to platform/",
    "ui/window_system.cpp:3: <gdkx.h> is a window-system header: it belongs to platform/",
    "ui/window_system.cpp:4: <X11/Xlib.h> is a window-system header: it belongs to platform/",
    "model/glib.cpp:1: <glib.h> is a GLib header: it belongs to platform/",
    "model/glib.cpp:2: <glib/gstdio.h> is a GLib header: it belongs to platform/",
    "model/glib.cpp:3: <gio/gio.h> is a GLib header: it belongs to platform/",
    "model/glib.cpp:4: <libsoup/soup.h> is a libsoup header: it belongs to platform/",
    "utility/posix.cpp:1: <fcntl.h> is a POSIX header: it belongs to platform/",
    "utility/posix.cpp:2: <unistd.h> is a POSIX header: it belongs to platform/",
    "utility/posix.cpp:3: <sys/stat.h> is a POSIX header: it belongs to platform/",
    "utility/posix.cpp:4: <dirent.h> is a POSIX header: it belongs to platform/",
    "utility/posix.cpp:5: <pwd.h> is a POSIX header: it belongs to platform/",
    "utility/posix.cpp:6: <grp.h> is a POSIX header: it belongs to platform/",
    "utility/posix.cpp:7: <spawn.h> is a POSIX header: it belongs to platform/",
    "utility/posix.cpp:8: <signal.h> is a POSIX header: it belongs to platform/",
    "utility/posix.cpp:9: <poll.h> is a POSIX header: it belongs to platform/",
    "utility/posix.cpp:10: <dlfcn.h> is a POSIX header: it belongs to platform/",
    # /proc and /sys paths outside platform/.
    "net/transfer.cpp:2: /proc and /sys are read in platform/ only",
    "net/transfer.cpp:3: /proc and /sys are read in platform/ only",
])
if run.returncode != 1 or found != expected:
    print("exit code", run.returncode)
    print("missing:\n  " + "\n  ".join(sorted(set(expected) - set(found))))
    print("unexpected:\n  " + "\n  ".join(sorted(set(found) - set(expected))))
    sys.exit(1)
print("every wrong include of the fixture was reported, and nothing else")
