#!/bin/bash
# The installer under Wine, in a Wine prefix of its own (so that it runs beside the other tests):
# a silent install puts the program, the runner, the notice written for Windows and the
# uninstaller into Program Files, with a Start menu folder named without the version (the program,
# "Update history", the uninstaller) and an uninstall entry, and no firmware image and no DLL; the
# shortcuts start the program and open the history's folder; without a desktop the program says so
# and ends with status 1; an uninstall while the runner runs stops with status 2 and keeps what it
# needs to run again; a second install into another folder removes the first, and an upgrade goes
# where the last install is; a silent uninstall leaves nothing of it, in the folders or in the
# registry.
#   wine_installer.sh INSTALLER.exe
set -euo pipefail
installer=$1
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
work=$(mktemp -d /tmp/r462xe-wine-installer-XXXXXX)
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"
cleanup() {
    "$wineserver" --kill 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
"$wineserver" --persistent </dev/null >/dev/null 2>&1
"$wine" wineboot --init </dev/null >/dev/null 2>&1
"$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}
folder="$WINEPREFIX/drive_c/Program Files/r462xe-fwupdate"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
entry='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\r462xe-fwupdate'
vendor_key='HKLM\Software\R462xE service tools'
notice=$(dirname "$0")/../../packaging/windows/copyright.txt
# The one Start menu folder, whatever the release: the name a user finds it under.
menu_folder="$menu/R462xE Firmware Update"
# A value of the uninstall entry, as reg prints it.
entry_value() {
    "$wine" reg query "$entry" /v "$1" </dev/null 2>/dev/null | tr -d '\r' |
        awk -v name="$1" '$1 == name { sub(/^ *[^ ]+ +[^ ]+ +/, ""); print }'
}
# The programs under Wine that run from a folder of Program Files, by a part of their path.
running() {
    pgrep -f "$1" >/dev/null
}

"$wine" "$installer" /S </dev/null >/dev/null 2>&1 || fail "the silent install ended with $?"
expected="copyright.txt
r462xe-fwupdate-runner.exe
r462xe-fwupdate.exe
Uninstall.exe"
got=$(ls "$folder" 2>/dev/null | LC_ALL=C sort -f)
[ "$got" = "$expected" ] || fail "installed files: expected [$expected], got [$got]"
# The sizes promised: the installer under 1 MB, the window program under 1.5 MB on its own.
[ "$(stat -c %s "$installer")" -lt 1000000 ] || fail "the installer has 1 MB or more"
[ "$(stat -c %s "$folder/r462xe-fwupdate.exe" 2>/dev/null || echo 0)" -lt 1500000 ] ||
    fail "the window program has 1.5 MB or more"
# The notice written for the Windows program, not Debian's copyright file (which names Qt, which
# the Windows program does not use, and Debian's packages).
cmp -s "$folder/copyright.txt" "$notice" || fail "the notice differs from $notice"
grep -q -i -e debian -e 'Qt ' "$folder/copyright.txt" && fail "the notice names Debian or Qt"
grep -q 'firmware image is not included' "$folder/copyright.txt" ||
    fail "the notice does not say that the image is not included"
"$wine" reg query "$entry" /v UninstallString </dev/null 2>/dev/null | grep -q -i "Uninstall.exe" ||
    fail "no uninstall entry"
expected="R462xE Firmware Update"
got=$(cd "$menu" && find . -iname '*R462xE*' -type d | sed 's|^\./||')
[ "$got" = "$expected" ] || fail "Start menu folders: expected [$expected], got [$got]"
expected="R462xE Firmware Update.lnk
Uninstall.lnk
Update history.lnk"
got=$(ls "$menu_folder" 2>/dev/null | LC_ALL=C sort -f)
[ "$got" = "$expected" ] || fail "Start menu shortcuts: expected [$expected], got [$got]"
[ "$(entry_value DisplayName)" = "R462xE Firmware Update" ] ||
    fail "the uninstall entry's name: $(entry_value DisplayName)"
[ "$(entry_value InstallLocation)" = 'C:\Program Files\r462xe-fwupdate' ] ||
    fail "the uninstall entry's folder: $(entry_value InstallLocation)"
"$wine" reg query "$vendor_key" </dev/null >/dev/null 2>&1 && fail "the installer wrote $vendor_key"

shortcut="$menu_folder/R462xE Firmware Update.lnk"
local_data=$(find "$WINEPREFIX/drive_c/users" -maxdepth 3 -path '*/AppData/Local' | head -1)
if [ ! -e "$shortcut" ]; then
    fail "no Start menu shortcut"
else
    # The shortcut names the program in Program Files (as 8-bit or as UTF-16 text).
    { grep -a -q -F 'r462xe-fwupdate\r462xe-fwupdate.exe' "$shortcut" ||
        strings -el "$shortcut" | grep -q -F 'r462xe-fwupdate\r462xe-fwupdate.exe'; } ||
        fail "the shortcut does not name the program"
    # Started through the shortcut, with an image in the user's own folder: it runs.
    mkdir -p "$local_data/r462xe-fwupdate"
    head -c 61440 /dev/zero >"$local_data/r462xe-fwupdate/R462XE_V307_20200521.QF"
    "$wine" start /unix "$shortcut" </dev/null >/dev/null 2>&1
    # Up to 30 s: Wine starts a program slowly while the other Wine tests start theirs.
    started=0
    # Wine's null driver makes no windows: the program ends within half a second (below), so
    # it is looked for often.
    for _ in $(seq 1500); do
        pgrep -f 'r462xe-fwupdate\\r462xe-fwupdate.exe' >/dev/null && { started=1; break; }
        sleep 0.02
    done
    [ $started -eq 1 ] || fail "the shortcut did not start the program"
    "$wine" taskkill /f /im r462xe-fwupdate.exe </dev/null >/dev/null 2>&1 || true
    for _ in $(seq 50); do
        pgrep -f 'r462xe-fwupdate\\r462xe-fwupdate.exe' >/dev/null || break
        sleep 0.1
    done
    rm -rf "$local_data/r462xe-fwupdate"
fi

# Without a desktop to make its window on (Wine's null driver), the program says so in one line
# and ends with status 1, not with an abort.
status=0
"$wine" "$folder/r462xe-fwupdate.exe" </dev/null >/dev/null 2>"$work/err" || status=$?
[ $status -eq 1 ] || fail "without a desktop the program ended with $status, not 1"
said=$(tr -d '\r' <"$work/err")
[ "$said" = "r462xe-fwupdate: the window cannot be shown (CreateWindowExW failed for the window)" ] ||
    fail "without a desktop the program said: ${said:0:300}"

# "Update history" opens the user's own folder, made first when no update has been kept yet. The
# user's folder is named when the shortcut is opened: the installer's user is another.
history_link="$menu_folder/Update history.lnk"
rm -rf "$local_data/r462xe-fwupdate"
"$wine" start /unix "$history_link" </dev/null >/dev/null 2>&1 || fail "Update history did not start"
# The folder is opened in a window of the system's file manager, which names it.
opened='explorer\.exe C:\\users\\[^\\]+\\AppData\\Local\\r462xe-fwupdate$'
for _ in $(seq 300); do
    running "$opened" && break
    sleep 0.1
done
running "$opened" || fail "Update history opened no folder: $(pgrep -a -f 'explorer|cmd\.exe')"
[ -d "$local_data/r462xe-fwupdate" ] || fail "Update history made no folder $local_data/r462xe-fwupdate"
# Only that window ends: the explorer.exe of Wine's desktop is what the programs' windows need.
kill $(pgrep -f "$opened") 2>/dev/null || true
rm -rf "$local_data/r462xe-fwupdate"

# A second install into another folder replaces the first: one folder, one Start menu folder,
# one uninstall entry, all naming the new folder.
other="$WINEPREFIX/drive_c/Tools/R462xE"
"$wine" "$installer" /S '/D=C:\Tools\R462xE' </dev/null >/dev/null 2>&1 ||
    fail "the second install ended with $?"
[ -e "$folder" ] && fail "the second install left the first: $(ls -A "$folder")"
[ -e "$other/r462xe-fwupdate.exe" ] || fail "the second install put no program into $other"
[ "$(entry_value InstallLocation)" = 'C:\Tools\R462xE' ] ||
    fail "after the second install the entry names $(entry_value InstallLocation)"
{ grep -a -q -F 'Tools\R462xE\r462xe-fwupdate.exe' "$shortcut" ||
    strings -el "$shortcut" | grep -q -F 'Tools\R462xE\r462xe-fwupdate.exe'; } ||
    fail "after the second install the shortcut names another program"
folder=$other
# An upgrade, with no folder named, goes where the last install is.
"$wine" "$installer" /S </dev/null >/dev/null 2>&1 || fail "the upgrade ended with $?"
[ -e "$WINEPREFIX/drive_c/Program Files/r462xe-fwupdate" ] && fail "the upgrade went to Program Files"
[ "$(entry_value InstallLocation)" = 'C:\Tools\R462xE' ] ||
    fail "after the upgrade the entry names $(entry_value InstallLocation)"
[ -e "$other/r462xe-fwupdate.exe" ] || fail "the upgrade left no program in $other"

# An uninstall while the runner runs from the folder stops before the rest, with status 2 (a
# message, for a user), and keeps the uninstaller and its entry, so that it can run again once the
# runner ends: an uninstall that went on would leave the running program's file behind. Run in
# place (_?=, in a folder whose name needs no quotes) so that its status is the uninstall's.
# The runner needs Wine's null driver, which the services started before it was chosen do not
# know: a fresh server, and they start again with it.
"$wineserver" --kill 2>/dev/null || true
"$wineserver" --wait 2>/dev/null || true
"$wineserver" --persistent </dev/null >/dev/null 2>&1
"$wine" wineboot </dev/null >/dev/null 2>&1 || true
# It stays (--stay) with an image and a port that leads nowhere; it is taken as running once its
# transcript shows the search ended (the system lists a program's name only once it has started).
mkdir -p "$WINEPREFIX/drive_c/image"
head -c 61440 /dev/zero >"$WINEPREFIX/drive_c/image/R462XE_V307_20200521.QF"
"$wine" 'C:\Tools\R462xE\r462xe-fwupdate-runner.exe' --stay --folder 'C:\image' --port 3=/no-such-device \
    </dev/null >"$work/transcript" 2>"$work/runner.err" &
runner=$!
for _ in $(seq 300); do
    grep -q 'Command1.enabled true' "$work/transcript" && break
    sleep 0.1
done
grep -q 'Command1.enabled true' "$work/transcript" ||
    fail "the runner did not start: $(cat "$work/transcript" "$work/runner.err" | tail -n 3)"
status=0
"$wine" "$folder/Uninstall.exe" /S '_?=C:\Tools\R462xE' </dev/null >/dev/null 2>&1 ||
    status=$?
[ $status -eq 2 ] || fail "the uninstall beside a running runner ended with $status, not 2"
for file in copyright.txt r462xe-fwupdate-runner.exe Uninstall.exe; do
    [ -e "$folder/$file" ] || fail "the uninstall beside a running runner removed $file"
done
[ -e "$shortcut" ] || fail "the uninstall beside a running runner removed the shortcut"
[ -n "$(entry_value UninstallString)" ] || fail "the uninstall beside a running runner removed its entry"
"$wine" taskkill /f /im r462xe-fwupdate-runner.exe </dev/null >/dev/null 2>&1 || true
wait "$runner" 2>/dev/null || true

# The uninstaller copies itself away and works in the background: the folder first, then the
# Start menu, the uninstall entry last.
"$wine" "$folder/Uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "the silent uninstall ended with $?"
for _ in $(seq 150); do
    "$wine" reg query "$entry" </dev/null >/dev/null 2>&1 || break
    sleep 0.2
done
[ -e "$folder" ] && fail "left behind: $(ls -A "$folder")"
find "$menu" -iname '*R462xE*' | grep -q . && fail "Start menu entries left: $(find "$menu" -iname '*R462xE*')"
"$wine" reg query "$entry" </dev/null >/dev/null 2>&1 && fail "the uninstall entry is left"
"$wine" reg query "$vendor_key" </dev/null >/dev/null 2>&1 && fail "the key $vendor_key is left"
[ $failures -eq 0 ] || exit 1
echo "installer: passed"
