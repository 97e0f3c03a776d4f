#!/usr/bin/env python3
"""The desktop entry's action "Update history", read as a desktop reads it: the file passes
desktop-file-validate, the entry lists the action, and its command line, unquoted by the rules of
desktop entries and run with a stand-in xdg-open, makes the user's state folder and opens it, for
each way the user's environment names that folder.
    desktop_action_check.py FILE.desktop
"""
import os
import subprocess
import sys
import tempfile


def groups_of(text):
    groups, current = {}, None
    for line in text.splitlines():
        if line.startswith("[") and line.endswith("]"):
            current = groups.setdefault(line[1:-1], {})
        elif "=" in line and current is not None and not line.startswith("#"):
            key, value = line.split("=", 1)
            current[key.strip()] = value.strip()
    return groups


def unescape_string(value):
    """A value of type string: \\s, \\n, \\t, \\r and \\\\ stand for one character each."""
    out, i = [], 0
    escapes = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
    while i < len(value):
        if value[i] == "\\" and i + 1 < len(value) and value[i + 1] in escapes:
            out.append(escapes[value[i + 1]])
            i += 2
        else:
            out.append(value[i])
            i += 1
    return "".join(out)


def split_exec(command):
    """The arguments of an Exec key: separated by spaces; a double-quoted argument takes \\",
    \\`, \\$ and \\\\ for those characters; %% is a percent sign."""
    args, current, quoted, started, i = [], [], False, False, 0
    while i < len(command):
        c = command[i]
        if quoted:
            if c == "\\" and i + 1 < len(command) and command[i + 1] in '"`$\\':
                current.append(command[i + 1])
                i += 1
            elif c == '"':
                quoted = False
            else:
                current.append(c)
        elif c == '"':
            quoted, started = True, True
        elif c == " ":
            if started:
                args.append("".join(current))
            current, started = [], False
        else:
            current.append(c)
            started = True
        i += 1
    if quoted:
        raise ValueError("an unclosed quote in Exec")
    if started:
        args.append("".join(current))
    return [arg.replace("%%", "%") for arg in args]


def main():
    path = sys.argv[1]
    failures = []
    validate = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
    if validate.returncode != 0 or validate.stdout.strip():
        failures.append("desktop-file-validate: " + (validate.stdout + validate.stderr).strip())

    groups = groups_of(open(path, encoding="utf-8").read())
    actions = groups.get("Desktop Entry", {}).get("Actions", "").split(";")
    action = groups.get("Desktop Action history")
    if "history" not in actions or action is None:
        print("FAILED: the entry has no action history", file=sys.stderr)
        return 1
    if action.get("Name") != "Update history":
        failures.append("the action is named %r" % action.get("Name"))
    argv = split_exec(unescape_string(action.get("Exec", "")))

    with tempfile.TemporaryDirectory(prefix="r462xe-desktop-") as work:
        bin_dir = os.path.join(work, "bin")
        os.mkdir(bin_dir)
        opened = os.path.join(work, "opened")
        with open(os.path.join(bin_dir, "xdg-open"), "w") as stand_in:
            stand_in.write('#!/bin/sh\nprintf "%%s\\n" "$#" "$@" >"%s"\n' % opened)
        os.chmod(os.path.join(bin_dir, "xdg-open"), 0o755)
        home = os.path.join(work, "home dir")
        state = os.path.join(work, "state 'dir' $x")
        # What the environment says -> the folder the action opens, written out.
        cases = [
            ({"XDG_STATE_HOME": state}, state + "/r462xe-fwupdate"),
            ({}, home + "/.local/state/r462xe-fwupdate"),
            ({"XDG_STATE_HOME": ""}, home + "/.local/state/r462xe-fwupdate"),
            ({"XDG_STATE_HOME": "relative/state"}, home + "/.local/state/r462xe-fwupdate"),
        ]
        for extra, expected in cases:
            env = {"PATH": bin_dir + ":/usr/bin:/bin", "HOME": home}
            env.update(extra)
            if os.path.exists(opened):
                os.remove(opened)
            run = subprocess.run(argv, env=env, cwd=work, capture_output=True, text=True)
            said = open(opened).read() if os.path.exists(opened) else "(xdg-open not run)\n"
            if run.returncode != 0 or said != "1\n" + expected + "\n":
                failures.append("with %r: status %d, xdg-open got %r, expected %r %s" %
                                (extra, run.returncode, said, expected, run.stderr.strip()))
            elif not os.path.isdir(expected):
                failures.append("with %r: the folder %s was not made" % (extra, expected))
    for failure in failures:
        print("FAILED: " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
