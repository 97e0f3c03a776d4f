#!/bin/bash
# The Windows serial port's line tests under Wine: a pseudo-terminal that echoes every byte it
# hears, linked in the prefix as COM<echo>, and COM<absent> linked to nothing; then the test
# program, which reads the two numbers from its environment.
#   wine_serial_line.sh TEST-PROGRAM ECHO-COM ABSENT-COM
# Needs WINEPREFIX (set up by scripts/test-windows.sh).
set -euo pipefail
program=$1
echo_com=$2
absent_com=$3
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
: "${WINEPREFIX:?}"
work=$(mktemp -d /tmp/r462xe-wine-line-XXXXXX)
peer_pid=
cleanup() {
    if [ -n "$peer_pid" ]; then
        kill "$peer_pid" 2>/dev/null || true
        wait "$peer_pid" 2>/dev/null || true
    fi
    ln -sfn "$WINEPREFIX/no-port" "$WINEPREFIX/dosdevices/com$echo_com"
    ln -sfn "$WINEPREFIX/no-port" "$WINEPREFIX/dosdevices/com$absent_com"
    rm -rf "$work"
}
trap cleanup EXIT

# The echoing end: raw, so that the line discipline neither echoes nor changes a byte. It keeps
# the terminal's own end open, so that a close by the test program is no hang-up for it.
/usr/bin/python3 -u - >"$work/peer.out" <<'PEER' &
import os, pty, tty
master, terminal = pty.openpty()
tty.setraw(terminal)
print(os.ttyname(terminal), flush=True)
while True:
    data = os.read(master, 4096)
    os.write(master, data)
PEER
peer_pid=$!
for _ in $(seq 50); do [ -s "$work/peer.out" ] && break; sleep 0.1; done
terminal=$(head -1 "$work/peer.out")
[ -n "$terminal" ] || { echo "the echoing terminal did not start" >&2; exit 1; }
ln -sfn "$terminal" "$WINEPREFIX/dosdevices/com$echo_com"
ln -sfn "$WINEPREFIX/no-port" "$WINEPREFIX/dosdevices/com$absent_com"
R462XE_ECHO_COM=$echo_com R462XE_ABSENT_COM=$absent_com WINEDEBUG=-all \
    "$wine" "$program" </dev/null
