#!/usr/bin/env python3
"""Finds Brimora's controls through the desktop's accessibility interface (AT-SPI), by accessible name and
role, as a screen reader does, so that the end-to-end tests never depend on where a control is drawn.

    atspi.py --pid PID [--role ROLE] [--in WINDOW] COMMAND NAME [ARGS]

COMMAND is one of
    find NAME                 exits 0 when a showing object of that name is there
    absent NAME               exits 0 when the program answers and shows no object of that name
    click NAME [BUTTON [N]]   clicks the middle of it with the mouse (xdotool): BUTTON 1 (3: the menu), N times
    press NAME                does its first action (press, toggle) through the interface
    state NAME STATE          exits 0 when it has the state (checked, enabled, focused, selected...);
                              !STATE: when it is there without it
    tree                      prints the tree of the program's windows (name, role), for a failing test's log
ROLE is AT-SPI's role name ("push button", "check box", "table cell", "table column header"...); WINDOW the name
of the top-level window to look in (its title). click also takes --column HEADER (the cell of the found cell's
row in that column). Controls are searched before the rows of lists and tables. It exits 1 when nothing matches,
so a test polls it with a deadline.
"""

import argparse
import subprocess
import sys

import pyatspi

# The children of these are rows of data: they are searched after the controls, or first for a cell's role.
DATA_ROLES = {"table", "tree table", "tree", "list"}
CELL_ROLES = {"table cell", "table column header", "table row header", "list item", "tree item", "table row"}


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that ended while we looked
            continue
    return None


def showing(obj):
    try:
        return obj.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def walk(obj, into_data):
    """Every showing object below obj, depth first."""
    try:
        children = list(obj)
    except Exception:
        return
    for child in children:
        if child is None or not showing(child):
            continue
        yield child
        if into_data or child.getRoleName() not in DATA_ROLES:
            yield from walk(child, into_data)


def find(args):
    app = application(args.pid)
    if app is None:
        return None
    windows = [w for w in app if w is not None and showing(w) and (args.window is None or w.name == args.window)]
    # The controls first; the rows of lists and tables only when no control has the name.
    for into_data in ([True] if args.role in CELL_ROLES else [False, True]):
        for window in windows:
            for obj in [window, *walk(window, into_data)]:
                if matches(obj, args):
                    return obj
    return None


def matches(obj, args):
    return obj.name == args.name and (args.role is None or obj.getRoleName() == args.role)


def header_of(cell, column):
    """The column header named column in the table of the cell."""
    table = cell.parent
    for child in table:
        if child is not None and child.getRoleName() == "table column header" and child.name == column:
            return child
    return None


def extents(obj):
    return obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)


def place(obj, args):
    """Where to click: the middle of obj, or (for a cell) the middle of the cell of its row in args.column."""
    box = extents(obj)
    if box.width <= 0 or box.height <= 0:  # not laid out yet
        return None
    x, y = box.x + box.width // 2, box.y + box.height // 2
    if args.column is not None:
        header = header_of(obj, args.column)
        if header is None:
            return None
        column = extents(header)
        x = column.x + column.width // 2
    return x, y


def print_tree(obj, depth=0):
    try:
        state = obj.getState()
        flags = [n for n in ("checked", "selected", "expandable", "expanded", "focused")
                 if state.contains(getattr(pyatspi, "STATE_" + n.upper()))]
        print("%s%s [%s]%s" % ("  " * depth, obj.name, obj.getRoleName(), " " + ",".join(flags) if flags else ""))
        children = list(obj)
    except Exception as error:
        print("%s(%s)" % ("  " * depth, error))
        return
    for child in children:
        if child is not None and showing(child):
            print_tree(child, depth + 1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--role")
    parser.add_argument("--in", dest="window")
    parser.add_argument("--column", help="click: the cell of the found cell's row in this column")
    parser.add_argument("command", choices=["find", "absent", "click", "press", "state", "tree"])
    parser.add_argument("name", nargs="?")
    parser.add_argument("extra", nargs="*")
    args = parser.parse_intermixed_args()

    if args.command == "tree":
        app = application(args.pid)
        if app is None:
            print("atspi: no application of process %d on the accessibility bus" % args.pid, file=sys.stderr)
            return 1
        print_tree(app)
        return 0
    if args.command == "absent":
        return 0 if application(args.pid) is not None and find(args) is None else 1
    obj = find(args)
    if obj is None:
        return 1
    if args.command == "click":
        button = args.extra[0] if args.extra else "1"
        repeat = args.extra[1] if len(args.extra) > 1 else "1"
        at = place(obj, args)
        if at is None:
            return 1
        x, y = at
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "--repeat", repeat, "--delay", "80",
                        button], check=True)
    elif args.command == "press":
        action = obj.queryAction()
        if action.nActions < 1:
            return 1
        action.doAction(0)
    elif args.command == "state":
        wanted = args.extra[0]
        state = getattr(pyatspi, "STATE_" + wanted.lstrip("!").upper())
        return 0 if obj.getState().contains(state) != wanted.startswith("!") else 1
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Exception as error:  # the bus or the program went away while we asked: not found, ask again
        print("atspi: %s" % error, file=sys.stderr)
        sys.exit(1)
