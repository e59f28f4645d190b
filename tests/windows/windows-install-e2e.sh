#!/usr/bin/env bash
# The installer and the installed program under Wine, as a user or an administrator runs
# them: a silent install with the log-in start, the installed program's --version and a
# console poll (its data in the per-user folder, nothing under Program Files), then a silent
# uninstall that takes the files, the Start-menu entry and the keys, and leaves the history.
#
# Arguments: kevrola-<version>-setup.exe, the version, kevrola-demo-server.exe, the build's
# wine-run.sh.
set -uo pipefail
SETUP=$1
VERSION=$2
DEMO=$3
WINE_RUN=$4

WORK=$(mktemp -d)
SERVER_PID=
MON_PID=
# shellcheck source=wine-lib.sh
source "$(dirname "$0")/wine-lib.sh"
trap 'stop "$MON_PID" "$SERVER_PID"; rm -rf "$WORK"' EXIT
trap 'exit 130' INT TERM
export LC_ALL=C.UTF-8
unset LANG LANGUAGE

# Wine's C: drive and the folders Windows gives an installer and a user.
DRIVE_C=$("$WINE_RUN" winepath -u 'C:\' 2> /dev/null | tr -d '\r')
DRIVE_C=${DRIVE_C%/}
[ -d "$DRIVE_C" ] || give_up "no C: drive in the Wine prefix"
LOCAL_APPDATA=$("$WINE_RUN" cmd /c 'echo %LOCALAPPDATA%' 2> /dev/null | tr -d '\r')
PER_USER=$("$WINE_RUN" winepath -u "$LOCAL_APPDATA\\kevrola\\kevrola" 2> /dev/null | tr -d '\r')
INSTALLED="$DRIVE_C/Program Files/Kevrola"
MENU_ENTRY="$DRIVE_C/ProgramData/Microsoft/Windows/Start Menu/Programs/Kevrola.lnk"
UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kevrola'
RUN_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
[ ! -e "$INSTALLED" ] || give_up "Kevrola is already installed in the Wine prefix"
rm -rf "$PER_USER"

# --- silent install, with the log-in start
"$WINE_RUN" "$SETUP" /S /AUTOSTART > "$WORK/setup.out" 2>&1
check "the silent install ends with 0" test $? = 0
check "it puts kevrola.exe into Program Files\\Kevrola" test -f "$INSTALLED/kevrola.exe"
check "... with Qt's platform plugin and the C++ runtime beside it" \
    test -f "$INSTALLED/plugins/platforms/qwindows.dll" -a -f "$INSTALLED/libstdc++-6.dll"
check "... and the uninstaller" test -f "$INSTALLED/uninstall.exe"
check "a Start-menu entry is there" test -f "$MENU_ENTRY"
check "the Apps list's key names the version" test "$(reg_value "$UNINSTALL_KEY" DisplayVersion)" = "$VERSION"
check "... the publisher" test "$(reg_value "$UNINSTALL_KEY" Publisher)" = Kevrola
check "... the icon" test "$(reg_value "$UNINSTALL_KEY" DisplayIcon)" = 'C:\Program Files\Kevrola\kevrola.exe,0'
check "... and the uninstaller" grep -qF 'C:\Program Files\Kevrola\uninstall.exe' <<< "$(reg_value "$UNINSTALL_KEY" UninstallString)"
run_value=$(reg_value "$RUN_KEY" Kevrola)
check "the log-in start is the program's own Run value" \
    grep -qF '"C:\Program Files\Kevrola\kevrola.exe"' <<< "$run_value"
[ "$failures" = 0 ] || cat "$WORK/setup.out"

# --- the installed program
"$WINE_RUN" "$INSTALLED/kevrola.exe" --version > "$WORK/version" 2>&1
check "the installed program's --version names $VERSION" grep -qF "$VERSION" "$WORK/version"

roster "Duel" -- Ann "Иван Петров" > "$WORK/status.dat"
start_server || give_up "the demo server did not start under Wine" "$WORK/server.out"
"$WINE_RUN" "$INSTALLED/kevrola.exe" --console --server "127.0.0.1:$PORT" --interval 1 \
    > "$WORK/out" 2> "$WORK/err" &
MON_PID=$!
check "a console poll of the installed program prints the history" \
    wait_for 30 grep -q 'New user:Ann' "$WORK/out"
stop "$SERVER_PID"
SERVER_PID=
check "... and ends with 1 when the server goes" exits_with "$MON_PID" 1 30
check "its data went to the per-user folder" test -f "$PER_USER/log.txt" -a -f "$PER_USER/server.dat"
check "... and none under Program Files" test ! -e "$INSTALLED/log.txt" -a ! -e "$INSTALLED/server.dat"
[ "$failures" = 0 ] || cat "$WORK/err"

# --- silent uninstall; NSIS' uninstaller runs on from a copy of itself, so wait for it
"$WINE_RUN" "$INSTALLED/uninstall.exe" /S > "$WORK/uninstall.out" 2>&1
gone() { [ ! -e "$INSTALLED" ] && [ ! -e "$MENU_ENTRY" ]; }
check "the silent uninstall removes the program's folder" wait_for 60 gone
check "... the Apps list's key" test -z "$(reg_value "$UNINSTALL_KEY" DisplayName)"
check "... and the Run value" test -z "$(reg_value "$RUN_KEY" Kevrola)"
check "... and leaves the user's history" test -s "$PER_USER/log.txt"
rm -rf "$PER_USER"

echo "$passes passed, $failures failed"
[ "$failures" = 0 ]
