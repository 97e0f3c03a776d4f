#!/bin/bash
# One end-to-end case in real time under Wine: r462xe-fwupdate-runner.exe against the virtual meter
# of the Linux build (r462xe-meter-sim) on a pseudo-terminal, which the Wine prefix maps as a COM
# port (dosdevices/comN). The checks are written out here: the meter's flash against the image,
# the block numbers the bar shows, the meter's log of what it heard, the message boxes.
#   wine_runner_e2e.sh CASE COM-NUMBER
# CASE: clean, rejected, silent, update-mode, wrong-digest, record-replay, ctrl-c, names,
# above-16 (a meter on a port above COM16, run with no other case beside it: it searches COM1 to
# COM16).
# Needs WINEPREFIX (set up by scripts/test-windows.sh, one Wine server kept for the run),
# R462XE_RUNNER (the .exe), R462XE_METER_SIM (the Linux meter tool) and, for ctrl-c, R462XE_CONSOLE_CTRL_C (the helper that
# presses Ctrl+C in the runner's console).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/lib.sh"
case_name=$1
com=$2
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
: "${WINEPREFIX:?}" "${R462XE_RUNNER:?}" "${R462XE_METER_SIM:?}"
[ -x "$R462XE_METER_SIM" ] || { echo "no meter tool at $R462XE_METER_SIM" >&2; exit 1; }
[ -f "$R462XE_RUNNER" ] || { echo "no runner at $R462XE_RUNNER" >&2; exit 1; }

work=$(mktemp -d /tmp/r462xe-wine-e2e-XXXXXX)
meter_pid=
link=$WINEPREFIX/dosdevices/com$com
serialcomm='HKLM\HARDWARE\DEVICEMAP\SERIALCOMM'
listed=
cleanup() {
    [ -n "$meter_pid" ] && kill "$meter_pid" 2>/dev/null && wait "$meter_pid" 2>/dev/null
    # The port goes back to leading nowhere, and to no listing.
    ln -sfn "$WINEPREFIX/no-port" "$link"
    [ -n "$listed" ] && "$wine" reg delete "$serialcomm" /v "$listed" /f </dev/null >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}
expect_eq() {  # what, expected, got
    [ "$2" = "$3" ] || fail "$1: expected [$2], got [$3]"
}
# The folder as Windows programs name it: Wine's drive Z: is the root.
windows_path() {
    local path=$1
    echo "Z:${path//\//\\}"
}
# The values a transcript gives a control's property, one a line.
values_of() {  # transcript subject
    awk -v subject="$2" '$2 == subject { sub(/^[^ ]+ [^ ]+ /, ""); print }' "$1"
}
progress_of() {
    values_of "$1" ProgressBar1.value | tr '\n' ' ' | sed 's/ $//'
}
# 0 at the press, each block's number as it goes out, 0 at the end.
run_of() {  # first last [first last ...]
    local numbers="0"
    while [ $# -gt 0 ]; do
        numbers="$numbers $(seq -s ' ' "$1" "$2")"
        shift 2
    done
    echo "$numbers 0"
}
wait_for_line() {  # file pattern seconds
    local _
    for _ in $(seq $((10 * $3))); do
        grep -q -- "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}
meter() {  # start the meter on this case's COM port: options...
    start_meter "$(dirname "$R462XE_METER_SIM")" "$work/meter.out" "$work/meter.log" "$@"
    ln -sfn "$meter_pty" "$link"
}
stop_meter() {
    kill "$meter_pid" 2>/dev/null || true
    wait "$meter_pid" 2>/dev/null || true
    meter_pid=
}
runner() {  # transcript options...; sets status
    local transcript=$1
    shift
    status=0
    "$wine" "$R462XE_RUNNER" --port "$com=COM$com" --folder "$(windows_path "$work")" "$@" \
        </dev/null >"$transcript" 2>"$transcript.err" || status=$?
}
flash_matches() {
    wait_for_line "$work/meter.out" "flash" 5 || true
    grep -q "flash matches image" "$work/meter.out"
}
# The meter's log holds these entries in this order.
log_in_order() {
    local from=1 entry line
    for entry in "$@"; do
        # One reader, no pipe: a reader that stops at its first match would cut the writer of a
        # pipe short, and the pipe's failure would read as a missing entry.
        # The entry through the environment: awk's -v would read its backslashes as escapes.
        line=$(entry=$entry awk -v from="$from" \
            'NR >= from && index($0, ENVIRON["entry"]) { print NR; exit }' "$work/meter.log")
        [ -n "$line" ] || { fail "meter log lacks, in order: $entry"; return; }
        from=$((line + 1))
    done
}
success_box='"Firmware Update" "Firmware Update was completed successfully."'
power_cycle_box='"Power cycle the Meter" "Please power cycle the Meter before click on the OK button to continue the firmware updating."'

make_image "$work" "Wine $case_name"
image=$work/$image_name
t=$work/transcript
case $case_name in
    clean)
        meter --expect-image "$image"
        runner "$t" --upload --presses 1
        expect_eq "exit status" 0 "$status"
        expect_eq "boxes" "$success_box" "$(values_of "$t" msgbox)"
        expect_eq "blocks" "$(run_of 0 59)" "$(progress_of "$t")"
        expect_eq "firmware shown" '"V3.07"' "$(values_of "$t" Label4.caption | tail -1)"
        flash_matches || fail "the meter's flash differs from the image"
        ;;
    rejected)
        meter --expect-image "$image" --reject-block 5
        runner "$t" --upload --presses 1
        expect_eq "exit status" 0 "$status"
        expect_eq "boxes" "$success_box" "$(values_of "$t" msgbox)"
        expect_eq "blocks" "$(run_of 0 5 5 59)" "$(progress_of "$t")"
        log_in_order "block 4 ok" "block 5 rejected (fault)" "block 5 ok" "block 6 ok"
        flash_matches || fail "the meter's flash differs from the image"
        # The update history in the user's local application data folder, which the cases share:
        # this case's record is the last on its port.
        history=$(echo "$WINEPREFIX"/drive_c/users/*/AppData/Local/r462xe-fwupdate/history.csv)
        record=$(grep -a ",COM$com,COM$com," "$history" | tail -1 | tr -d '\r')
        expect_eq "history record" ",COM$com,COM$com,R4622E,SN55250001,V3.05,V3.07,$image_name,$(
            sha256sum "$image" | cut -d' ' -f1),updated,,61,1," \
            "$(echo "$record" | sed -E 's/^[^,]*,[^,]*(,.*,)[^,]*$/\1/')"
        ;;
    silent)
        # The meter hangs once while block 7 crosses (the tool stopped), and goes on at the power
        # cycle; the box answers itself after 2 s, which leaves time for the power cycle.
        meter --expect-image "$image"
        runner "$t" --upload --presses 2 --answer-after 2 &
        runner_pid=$!
        if wait_for_line "$t" " ProgressBar1.value 7$" 90; then
            kill -STOP "$meter_pid"
        else
            fail "block 7 never went out"
        fi
        asked=0
        wait_for_line "$t" 'msgbox "Power cycle the Meter"' 90 && asked=1
        kill -USR1 "$meter_pid"
        kill -CONT "$meter_pid"
        status=0
        wait "$runner_pid" || status=$?
        expect_eq "power-cycle box shown" 1 "$asked"
        expect_eq "exit status" 0 "$status"
        expect_eq "boxes" "$power_cycle_box
$success_box" "$(values_of "$t" msgbox)"
        # The second press sends the whole image again, from block 0.
        expect_eq "blocks" "$(run_of 0 7) $(run_of 0 59)" "$(progress_of "$t")"
        log_in_order "power cycled" '@19200: "UPGR 1\r\n" (masked): acknowledged'
        flash_matches || fail "the meter's flash differs from the image"
        ;;
    update-mode)
        meter --update-mode
        runner "$t" --upload
        expect_eq "exit status" 1 "$status"
        expect_eq "port list" "[\"COM$com  :Updating\"]" "$(values_of "$t" COM1.items | tail -1)"
        expect_eq "Label4" '"Updating"' "$(values_of "$t" Label4.caption | tail -1)"
        grep -q " Command2.enabled true$" "$t" && fail "\"Upload Firmware\" was offered"
        expect_eq "boxes" "" "$(values_of "$t" msgbox)"
        grep -q -F '"Upload Firmware" is disabled, no press made' "$t.err" ||
            fail "no word that no press was made: $(cat "$t.err")"
        grep -q UPGR "$work/meter.log" && fail "the meter was sent UPGR"
        ;;
    wrong-digest)
        # An image that is not the one expected: the file error before the port is opened, both
        # digests on standard error (the image's by the system's hash, here against sha256sum's),
        # and the image's exit status, as on Linux.
        # Beside it a mistyped cable, said at once on standard error; the real one is not.
        meter
        expected=$(printf '%064d' 0)
        runner "$t" --upload --expect-sha256 "$expected" --port 16=COM99
        expect_eq "exit status" 5 "$status"
        grep -q -F -- "--port 16=COM99: the device does not exist" "$t.err" ||
            fail "the mistyped port was not said: $(cat "$t.err")"
        if grep -q -F -- "--port $com=COM$com: the device does not exist" "$t.err"; then
            fail "the meter's port was said not to exist: $(cat "$t.err")"
        fi
        expect_eq "boxes" '"file error" " Firmware image file loading error!"' \
            "$(values_of "$t" msgbox)"
        grep -q -F "Its SHA-256:   $(sha256sum "$image" | cut -d' ' -f1) | " "$t.err" ||
            fail "no digest of the image: $(cat "$t.err")"
        grep -q -F "Expected:      $expected (--expect-sha256)" "$t.err" ||
            fail "no expected digest: $(cat "$t.err")"
        grep -q -F 'IDN' "$work/meter.log" && fail "the meter was asked who it is"
        ;;
    record-replay)
        meter --expect-image "$image"
        runner "$t" --upload --presses 1 --record "$(windows_path "$work/session.rec")"
        expect_eq "exit status, recording" 0 "$status"
        flash_matches || fail "the meter's flash differs from the image"
        stop_meter
        grep -q "^# outcome succeeded$" "$work/session.rec" || fail "no outcome in the recording"
        grep -q "^# image $image_name sha256 $(sha256sum "$image" | cut -d' ' -f1)$" \
            "$work/session.rec" || fail "the recording's image note: $(grep '^# image' "$work/session.rec")"
        : >"$work/meter.out"
        meter --replay "$work/session.rec"
        runner "$work/replayed" --upload --presses 1
        expect_eq "exit status, replay" 0 "$status"
        grep -q "replay diverged" "$work/meter.out" "$work/meter.log" && fail "the replay diverged"
        # The same window both times: the changes without their times and time-left estimates.
        window_of() {
            cut -d' ' -f2- "$1" | sed -E 's/ - about [0-9]+ s left//' | uniq
        }
        expect_eq "window, recorded vs replayed" "$(window_of "$t")" "$(window_of "$work/replayed")"
        ;;
    ctrl-c)
        # Ctrl+C at block 20 ends the runner as SIGINT does on Linux: the update broken off in the
        # history, said on standard error, and a status that is not 0, the status of "updated".
        meter
        : "${R462XE_CONSOLE_CTRL_C:?}"
        # The history's records on this case's port; the file may not be there yet.
        on_port() {
            cat "$WINEPREFIX"/drive_c/users/*/AppData/Local/r462xe-fwupdate/history.csv \
                2>/dev/null | grep -a ",COM$com,COM$com," | tr -d '\r' || true
        }
        before=$(on_port | wc -l)
        status=0
        "$wine" "$R462XE_CONSOLE_CTRL_C" "$(windows_path "$work/press")" \
            "$(windows_path "$R462XE_RUNNER")" \
            --port "$com=COM$com" --folder "$(windows_path "$work")" --upload --presses 1 \
            </dev/null >"$t" 2>"$t.err" &
        helper_pid=$!
        wait_for_line "$t" " ProgressBar1.value 20$" 90 || fail "block 20 never went out"
        touch "$work/press"
        wait "$helper_pid" || status=$?
        expect_eq "exit status" 130 "$status"
        grep -q -F "r462xe-fwupdate-runner: ended by signal 2 (Ctrl+C)" "$t.err" ||
            fail "no word of the end: $(cat "$t.err")"
        expect_eq "boxes" "" "$(values_of "$t" msgbox)"
        expect_eq "records on COM$com" $((before + 1)) "$(on_port | wc -l)"
        expect_eq "history record" \
            "broken off,ended by signal 2 (Ctrl+C) before the update ended" \
            "$(on_port | tail -1 | cut -d, -f11,12)"
        ;;
    above-16)
        # A meter on COM20, which the system lists as a serial port as Device Manager would: the
        # search looks at COM1 to COM16 only (which lead nowhere), finds nothing, and standard
        # error names COM20 and how to give it a number in reach. The meter is never asked.
        meter
        listed="\\Device\\R462xeTest$com"
        "$wine" reg add "$serialcomm" /v "$listed" /t REG_SZ /d "COM$com" /f </dev/null \
            >/dev/null 2>&1 || fail "the SERIALCOMM value could not be made"
        status=0
        "$wine" "$R462XE_RUNNER" --folder "$(windows_path "$work")" </dev/null >"$t" \
            2>"$t.err" || status=$?
        expect_eq "exit status (no meter found)" 3 "$status"
        grep -q -F "COM$com: a serial port above COM16, which the search does not reach" \
            "$t.err" || fail "COM$com not named on standard error: $(cat "$t.err")"
        grep -q -F "in Device Manager, open the port's Properties, then Port Settings, Advanced" \
            "$t.err" || fail "no word of Device Manager: $(cat "$t.err")"
        grep -q -F "COM$com (" "$t.err" && fail "COM$com was opened: $(cat "$t.err")"
        grep -q IDN "$work/meter.log" && fail "the meter on COM$com was asked"
        ;;
    names)
        # A folder named with letters that no code page holds together, "Иван日" (written out as
        # UTF-8 here): the image is found there, the recording written there, the history kept,
        # and the messages name it with its own letters.
        name_bytes='\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xE6\x97\xA5'
        named=$work/$(printf "$name_bytes")
        mkdir "$named"
        mv "$image" "$named/"
        on_port() {
            cat "$WINEPREFIX"/drive_c/users/*/AppData/Local/r462xe-fwupdate/history.csv \
                2>/dev/null | grep -a ",COM$com,COM$com," | tr -d '\r' || true
        }
        before=$(on_port | wc -l)
        meter --expect-image "$named/$image_name"
        status=0
        "$wine" "$R462XE_RUNNER" --port "$com=COM$com" --folder "$(windows_path "$named")" \
            --upload --presses 1 --record "$(windows_path "$named/session.rec")" \
            </dev/null >"$t" 2>"$t.err" || status=$?
        expect_eq "exit status" 0 "$status"
        expect_eq "boxes" "$success_box" "$(values_of "$t" msgbox)"
        flash_matches || fail "the meter's flash differs from the image"
        grep -q "^# outcome succeeded$" "$named/session.rec" || fail "no recording in the folder"
        expect_eq "records on COM$com" $((before + 1)) "$(on_port | wc -l)"
        stop_meter
        # Where the image is missing, the details name the folder; the transcript quotes their
        # bytes, a backslash doubled.
        status=0
        "$wine" "$R462XE_RUNNER" --port "$com=COM$com" --folder "$(windows_path "$named/empty")" \
            --answer-after 0.2 </dev/null >"$t" 2>"$t.err" || status=$?
        folder_quoted="$(windows_path "$work" | sed 's/\\/\\\\/g')\\\\$name_bytes\\\\empty"
        grep -q -F "msgbox-details \"The firmware image $folder_quoted\\\\$image_name is missing" \
            "$t" || fail "the details do not name the folder as $folder_quoted"
        # Standard error takes the name's bytes as they are.
        status=0
        "$wine" "$R462XE_RUNNER" --port "$com=COM$com" --folder "$(windows_path "$named")" \
            --record "$(windows_path "$named/none/session.rec")" </dev/null >"$t" 2>"$t.err" ||
            status=$?
        expect_eq "exit status, a recording that cannot be made" 2 "$status"
        grep -q -F -e "--record: cannot write $(windows_path "$work")\\$(printf "$name_bytes")\\none" \
            "$t.err" || fail "standard error does not name the folder: $(cat "$t.err")"
        ;;
    *)
        echo "unknown case $case_name" >&2
        exit 2
        ;;
esac
if [ $failures -gt 0 ]; then
    echo "--- transcript" >&2
    cat "$t" >&2
    cat "$t.err" >&2
    echo "--- meter" >&2
    cat "$work/meter.out" "$work/meter.log" >&2
    exit 1
fi
echo "$case_name: passed"
