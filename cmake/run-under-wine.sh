#!/bin/bash
# How ctest runs a Windows test program: under Wine (the first argument), with the program and its
# arguments after it. The test programs write a line, and flush it, before any test runs. Once in
# a few thousand starts on a loaded machine Wine has ended within 10 ms with a failure status and
# nothing written: the program never ran, so no test did. Such a start is made once more and said
# on standard error (scripts/test-windows.sh counts them); a program that wrote anything keeps its
# status.
wine=$1
shift
output=$(mktemp)
trap 'rm -f "$output"' EXIT
"$wine" "$@" >"$output"
status=$?
if [ "$status" -ne 0 ] && [ ! -s "$output" ]; then
    echo "WINE START FAILED: status $status and nothing written; starting the program once more" >&2
    "$wine" "$@" >"$output"
    status=$?
fi
cat "$output"
exit "$status"
