"""The window as a screen reader reads it, through AT-SPI, and a whole update from the keyboard.

Run by accessible_window.sh, with the runner's window on a display of its own, a session bus of
its own and a virtual meter in its update mode on COM3. Every focusable control must have a name
(or, for the port list, a label that names it); the list's label and the bar's name and text are
compared with the texts written out below. Then the keys alone pick the meter's entry, press
"Upload Firmware" and answer the message of the end; the focus is left on the port list.
"""

import subprocess
import sys
import time

import pyatspi

RUNNER = "r462xe-fwupdate-runner"
LIST_LABEL = "COM Port :"
BAR_NAME = "Progress"
UPDATE_MODE_TEXT = (
    'The meter on COM3 is in its update mode: choose its entry and press "Upload Firmware"'
)
UPLOAD = "Upload Firmware"
SUCCESS = "Firmware Update was completed successfully."

failures = []


def fail(why):
    print("FAILED: " + why, file=sys.stderr)
    failures.append(why)


def until(holds, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            found = holds()
        except Exception:  # the tree changes under the reader
            found = None
        if found:
            return found
        time.sleep(0.2)
    fail("waited %g s for %s" % (seconds, what))
    sys.exit(1)


def children(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield child


def walk(node):
    yield node
    for child in children(node):
        yield from walk(child)


def runner_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        if app.name == RUNNER and app.childCount:
            return app
    return None


def has(node, state):
    return node.getState().contains(state)


def labelled_by(node):
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for i in range(relation.getNTargets()):
                names.append(relation.getTarget(i).name)
    return names


def one(app, role, name=None):
    found = [n for n in walk(app) if n.getRole() == role and (name is None or n.name == name)]
    return found[0] if len(found) == 1 else None


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "100", *keys], check=True)
    time.sleep(0.5)


def focused(app):
    """The control with the focus; an entry of the closed list keeps its own focused state."""
    for node in walk(app):
        if has(node, pyatspi.STATE_FOCUSED) and node.getRole() != pyatspi.ROLE_LIST_ITEM:
            return node
    return None


# A start on a busy machine (the real-time tests run side by side) may take a while.
app = until(runner_app, 90, "the runner's window in the accessibility tree")
bar = until(lambda: one(app, pyatspi.ROLE_PROGRESS_BAR), 10, "the progress bar")
until(lambda: bar.description == UPDATE_MODE_TEXT, 60, "the bar to tell the update mode")

# Every control that takes the focus says what it is.
for node in walk(app):
    if has(node, pyatspi.STATE_FOCUSABLE) and not node.name and not labelled_by(node):
        fail("a focusable %s without a name" % node.getRoleName())
combo = one(app, pyatspi.ROLE_COMBO_BOX)
if combo is None:
    fail("no single port list")
elif labelled_by(combo) != [LIST_LABEL]:
    fail("the port list is labelled by %r, not by %r" % (labelled_by(combo), LIST_LABEL))
if bar.name != BAR_NAME:
    fail("the bar is named %r, not %r" % (bar.name, BAR_NAME))

# A whole update from the keyboard: Tab to the list, pick the entry, Tab to the button, Space.
for _ in range(4):
    if focused(app) is not None and focused(app).getRole() == pyatspi.ROLE_COMBO_BOX:
        break
    key("Tab")
until(lambda: focused(app).getRole() == pyatspi.ROLE_COMBO_BOX, 5, "the focus on the port list")
key("alt+Down")
key("Return")
upload = one(app, pyatspi.ROLE_PUSH_BUTTON, UPLOAD)
until(lambda: has(upload, pyatspi.STATE_SENSITIVE), 30, '"Upload Firmware" to be enabled')
until(lambda: bar.description == "", 5, "the bar's text to go with the pick")
for _ in range(4):
    if focused(app) is not None and focused(app).name == UPLOAD:
        break
    key("Tab")
until(lambda: focused(app).name == UPLOAD, 5, 'the focus on "Upload Firmware"')
key("space")
until(lambda: bar.description.startswith("Entering the update mode"), 10, "the update to start")
until(
    lambda: any(SUCCESS in (n.name or "") for n in walk(app)), 240, "the message of a success"
)
key("Return")
until(lambda: focused(app).getRole() == pyatspi.ROLE_COMBO_BOX, 10, "the focus back on the port list")

if failures:
    sys.exit(1)
print("accessible window: passed")
