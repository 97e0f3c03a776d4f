#!/bin/bash
# The runner's window read through AT-SPI as a screen reader reads it, and a whole update done
# from the keyboard (accessible_window.py): on a virtual X display of its own with a window
# manager, a session bus of its own, and the virtual meter in its update mode on COM3.
#   accessible_window.sh BUILD
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/lib.sh"
build=$(realpath "$1")
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -z "${R462XE_OWN_BUS:-}" ]; then
    # The accessibility bus and its registry start on this bus as the reader asks for them.
    exec env R462XE_OWN_BUS=1 dbus-run-session -- "$0" "$@"
fi
work=$(mktemp -d /tmp/r462xe-accessible-XXXXXX)
xvfb_pid= openbox_pid= meter_pid= runner_pid=
cleanup() {
    for pid in $runner_pid $meter_pid $openbox_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

start_display "$work"

make_image "$work" "read aloud"
start_meter "$build" "$work/meter.out" "$work/meter.log" --update-mode \
    --expect-image "$work/$image_name"
# The accessibility bus and its registry up before the runner starts, so that the runner finds
# them at once instead of starting them itself on a busy machine, within the wait of its call.
/usr/bin/python3 -c 'import pyatspi; pyatspi.Registry.getDesktop(0).childCount' ||
    { echo "FAILED: no accessibility bus" >&2; exit 1; }
# The boxes wait for the keys; the update history goes to the scratch folder.
mkdir -p -m 700 "$work/runtime"
# On the X display even where the tests run offscreen: an offscreen window has no bridge to the
# accessibility bus.
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state" \
    "$build/r462xe-fwupdate-runner" --port "3=$meter_pty" --folder "$work" --stay \
    --answer-after 3600 >"$work/runner.out" 2>"$work/runner.err" &
runner_pid=$!

status=0
/usr/bin/python3 "$root/tests/accessibility/accessible_window.py" || status=$?
if [ $status -eq 0 ] && ! grep -q "flash matches image" "$work/meter.out" "$work/meter.log"; then
    echo "FAILED: the meter's flash does not hold the image" >&2
    status=1
fi
if [ $status -ne 0 ]; then
    echo "--- runner" >&2
    tail -20 "$work/runner.err" >&2
    tail -5 "$work/meter.log" >&2
fi
exit $status
