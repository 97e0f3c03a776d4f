# What the scripts share: a made-up firmware image, the virtual meter started in the
# background, and a virtual display. Sourced, not run:
#   source "$root/scripts/lib.sh"

# The file name the updater looks for beside itself or in --folder.
image_name=R462XE_V307_20200521.QF

# A virtual X display of its own, with a window manager on it: Xvfb picks a free number and
# writes it into WORK/display. Sets DISPLAY, xvfb_pid and openbox_pid (for the caller's clean-up).
start_display() {  # WORK
    exec 3>"$1/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$1/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$1/display" ] && break; sleep 0.1; done
    export DISPLAY=:$(head -1 "$1/display")
    openbox >/dev/null 2>&1 &
    openbox_pid=$!
}

# make_image FOLDER [TEXT]: writes a made-up image of the right length (61,440 bytes) into FOLDER
# under the image's name: TEXT repeated, or zero bytes when TEXT is empty. Never a real firmware.
make_image() {
    local folder=$1 text=${2:-}
    if [ -n "$text" ]; then
        head -c 61440 <(yes "$text") >"$folder/$image_name"
    else
        head -c 61440 /dev/zero >"$folder/$image_name"
    fi
}

# start_meter BUILD OUT LOG [meter options...]: starts the virtual meter of the build folder in
# the background, its standard output into OUT and its log into LOG (the same file may be given
# for both), and waits up to 5 s for its first line, the pseudo-terminal it listens on. Sets
# meter_pid and meter_pty; fails with the log on standard error when the meter did not start.
start_meter() {
    local build=$1 out=$2 log=$3
    shift 3
    if [ "$out" = "$log" ]; then
        "$build/r462xe-meter-sim" "$@" >"$out" 2>&1 &
    else
        "$build/r462xe-meter-sim" "$@" >"$out" 2>"$log" &
    fi
    meter_pid=$!
    meter_pty=
    local _
    for _ in $(seq 50); do
        # A whole first line, not one still being written.
        if [ "$(wc -l <"$out")" -ge 1 ]; then
            meter_pty=$(head -1 "$out")
            [[ $meter_pty == /* ]] && return 0
        fi
        sleep 0.1
    done
    meter_pty=
    echo "the virtual meter did not start" >&2
    cat "$log" >&2
    return 1
}
