#!/usr/bin/python3
"""What a screen reader finds of the installer through AT-SPI (pyatspi on the session's accessibility bus).

  atspi_walk.py tree TITLE            prints the window TITLE's role and its children, one per line:
                                      role<TAB>name<TAB>states<TAB>value
  atspi_walk.py press TITLE NAME      carries out the action of the child named NAME of the window TITLE
  atspi_walk.py apps                  prints the accessible applications' names
Exit code 1 when the window or the child is not there.
"""
import sys

import pyatspi


def windows():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        for window in app:
            if window is not None:
                yield app, window


def find_window(title):
    for _, window in windows():
        if window.name == title:
            return window
    return None


def value_of(child):
    try:
        return str(int(child.queryValue().currentValue))
    except NotImplementedError:
        return ""


def main(argv):
    if argv[1] == "apps":
        for app in pyatspi.Registry.getDesktop(0):
            print(app.name)
        return 0
    window = find_window(argv[2])
    if window is None:
        return 1
    if argv[1] == "tree":
        print("%s\t%s\t\t" % (window.getRoleName(), window.name))
        for child in window:
            states = ",".join(sorted(pyatspi.stateToString(s) for s in child.getState().getStates()))
            value = value_of(child) if child.getRole() == pyatspi.ROLE_PROGRESS_BAR else ""
            print("%s\t%s\t%s\t%s" % (child.getRoleName(), child.name, states, value))
        return 0
    if argv[1] == "press":
        for child in window:
            if child.name == argv[3]:
                action = child.queryAction()
                return 0 if action.nActions > 0 and action.doAction(0) else 1
        return 1
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
