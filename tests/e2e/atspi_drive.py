#!/usr/bin/python3
"""Drives the program's controls through the accessibility tree, as a screen reader finds them.

    atspi_drive.py PID set-text "Subject:" "Hello"   # an editable text found by its accessible name
    atspi_drive.py PID press "Send"                   # a button's default action
    atspi_drive.py PID text "To:"                     # prints a text's content
    atspi_drive.py PID enabled "Send"                 # exits 0 when the control is enabled
    atspi_drive.py PID shown "Invalid recipients"     # exits 0 when anything of that name is showing

Controls are searched in the showing windows of the application with that process id; exits 1 when none
has the name (the caller polls).
"""
import sys

import pyatspi


def find_app(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


TEXT_ROLES = (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT)
ROLES = {"set-text": TEXT_ROLES, "text": TEXT_ROLES, "press": (pyatspi.ROLE_PUSH_BUTTON,),
         "enabled": (pyatspi.ROLE_PUSH_BUTTON,) + TEXT_ROLES, "shown": None}


def find(node, name, roles, depth=0):
    if node is None or depth > 40:
        return None
    try:
        states = node.getState()
        if node.name == name and states.contains(pyatspi.STATE_SHOWING) and (
                roles is None or node.getRole() in roles):
            return node
        for child in node:
            hit = find(child, name, roles, depth + 1)
            if hit is not None:
                return hit
    except Exception:
        return None
    return None


def main():
    pid, command, name = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    app = find_app(pid)
    control = find(app, name, ROLES[command]) if app is not None else None
    if control is None:
        return 1
    if command == "set-text":
        control.queryEditableText().setTextContents(sys.argv[4])
    elif command == "press":
        control.queryAction().doAction(0)
    elif command == "text":
        text = control.queryText()
        print(text.getText(0, text.characterCount))
    elif command == "enabled":
        return 0 if control.getState().contains(pyatspi.STATE_ENABLED) else 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
