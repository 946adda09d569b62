#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows build under Wine; the game as a player named Пётр (the Wine user's
# name, so his profile folder C:\users\Пётр holds his data):
#   under_wine.sh BUILD INSTALLER
# 0. the manifest Windows reads before the game starts (per-monitor DPI);
# 1. the unit suites through CTest (the cross-compiling emulator is wine);
# 2. brindlewick.exe headless through the driver: intro, menu, level 1
#    cleared, the save read back by a second start;
# 3. the default data folder: %APPDATA%\Brindlewick under the Cyrillic name;
# 4. a real window under Xvfb, its screenshot kept as BUILD/screens/windows-menu.png;
# 5. the installer installed silently into a fresh Wine, the installed game
#    started to its menu, then uninstalled silently, leaving only the
#    player's data.
# Each Wine folder holds a copy of Wine's own DLLs (about 700 MB): each is
# removed once its tests are done.
set -euo pipefail
build=$(realpath "$1")
installer=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
scratch=$build/wine-tests
rm -rf "$scratch"
mkdir -p "$scratch" "$build/screens"

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export SDL_AUDIODRIVER=dummy
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "windows tests: $*" >&2; }

# Wine's own services start once and stay (a persistent server) for every
# test; started by a test instead, they would hold its output pipe open and
# CTest would wait for them.
start_wine() {
  export WINEPREFIX=$1
  mkdir -p "$WINEPREFIX"
  wineserver -p
  wine cmd /c exit >/dev/null 2>&1
}
prefixes=("$build"/wine-units "$build"/wine-player "$build"/wine-install)
stop_wine() {
  for p in "$@"; do
    WINEPREFIX=$p wineserver -k 2>/dev/null || true
    rm -rf "$p"
  done
}
trap 'stop_wine "${prefixes[@]}"' EXIT

step "the game's manifest"
python3 "$here/check_manifest.py" "$build/brindlewick.exe"

# The suites under an ASCII user name: GoogleTest finds its temporary folder
# through the code page, which has no Cyrillic letters. The stack trace names
# no functions on Windows (module and offset only), which one case asks for.
step "unit suites"
start_wine "$build/wine-units"
(cd "$build" && ctest --output-on-failure -j "${BRIND_JOBS:-$(nproc)}" --timeout 300 \
  -E '^UnhandledErrors\.TheStackTraceNamesItsFrames$')
stop_wine "$build/wine-units"

export USER=Пётр LOGNAME=Пётр
start_wine "$build/wine-player"
profile=$WINEPREFIX/drive_c/users/$USER
[ -d "$profile" ] || fail "the Wine user's profile is not $profile"

step "level 1 cleared and reopened"
SDL_VIDEODRIVER=dummy python3 "$here/play_level_one.py" "$scratch/data" \
  wine "$build/brindlewick.exe"

step "the data folder of a user named $USER"
appdata=$profile/AppData/Roaming/Brindlewick
rm -rf "$appdata"
menu=$(printf 'advance 6300\ndump\nquit\n' |
  SDL_VIDEODRIVER=dummy wine "$build/brindlewick.exe" --driver --seed 3 | sed -n 2p)
grep -q '^{"app":{[^}]*"scene":"menu"' <<<"$menu" || fail "no menu: ${menu:0:300}"
[ -s "$appdata/savedata.db" ] || fail "no savedata.db in $appdata"

step "a real window under Xvfb"
# Wine's desktop must start on this display: the player's server is stopped
# and started again inside the virtual screen, and stopped before it closes.
shot=$build/screens/windows-menu.png
rm -f "$shot"
wineserver -k
xvfb-run -a -s "-screen 0 1366x768x24" bash -c '
  wineserver -p
  wine cmd /c exit >/dev/null 2>&1
  wine "$1" --data-dir "$2" --seed 3 --window 1366x768 &
  sleep 25
  import -window root "$3"
  wineserver -k
' window "$build/brindlewick.exe" "$scratch/window-data" "$shot"
[ -s "$shot" ] || fail "no screenshot"
spread=$(convert "$shot" -colorspace Gray -format '%[fx:standard_deviation]' info:)
awk -v s="$spread" 'BEGIN { exit !(s > 0.05) }' || fail "the window shows a blank screen ($spread)"

stop_wine "$build/wine-player"
step "installer: installed, played and uninstalled"
# A fresh Wine stands for the machine the installer comes to: what is there
# before it runs is all that may be there after the uninstaller, with the
# player's data beside it. Both run silently (/S), as a deployment tool runs
# them. The uninstaller's copy of itself in the temporary folder (~nsu*.tmp)
# is left out of the comparison: Windows deletes it at the next restart.
start_wine "$build/wine-install"
profile=$WINEPREFIX/drive_c/users/$USER
appdata=$profile/AppData/Roaming/Brindlewick
program_files=$WINEPREFIX/drive_c/Program\ Files/Brindlewick
start_menu=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Brindlewick'
machine() {
  (cd "$WINEPREFIX/drive_c" && find . -name '~nsu*.tmp' -prune -o -print | LC_ALL=C sort)
}
before=$(machine)
wine "$installer" /S
for file in brindlewick.exe uninstall.exe resources/words.db resources/fonts/faces.txt; do
  [ -s "$program_files/$file" ] || fail "the installer left no $file"
done
ls "$program_files"/licences/*OFL* >/dev/null 2>&1 || fail "the installer left no licences"
shortcut=$start_menu/Brindlewick\ HD.lnk
[ -s "$shortcut" ] || fail "no Start-menu entry"
# The shortcut names its target's whole path as text.
target='C:\Program Files\Brindlewick\brindlewick.exe'
grep -qFx "$target" <<<"$(strings -a "$shortcut")" ||
  fail "the Start-menu entry does not start $target"
uninstall=$(wine reg query "$key" /v UninstallString 2>/dev/null | tr -d '\r') ||
  fail "no entry in Apps and features"
grep -qi 'Brindlewick\\uninstall\.exe' <<<"$uninstall" || fail "Apps and features starts: $uninstall"
[ ! -e "$appdata" ] || fail "the installer made the player's folder"
menu=$(printf 'advance 6300\ndump\nquit\n' |
  SDL_VIDEODRIVER=dummy wine "$program_files/brindlewick.exe" --driver --seed 3 | sed -n 2p)
grep -q '^{"app":{[^}]*"scene":"menu"' <<<"$menu" || fail "the installed game shows no menu"
[ -s "$appdata/savedata.db" ] || fail "the installed game kept no data in $appdata"
wine "$program_files/uninstall.exe" /S
# The uninstaller hands over to its copy and returns at once; the copy removes
# the folder.
for _ in $(seq 60); do [ -e "$program_files" ] || break; sleep 1; done
[ ! -e "$program_files" ] || fail "the uninstaller left $(cd "$program_files" && find . | head)"
! wine reg query "$key" >/dev/null 2>&1 || fail "the uninstaller left its entry in Apps and features"
[ -s "$appdata/savedata.db" ] || fail "the uninstaller took the player's data"
left=$(LC_ALL=C comm -13 <(printf '%s\n' "$before") <(machine) |
  grep -v "^\./users/$USER/AppData/Roaming\(/Brindlewick\(/.*\)\?\)\?$" || true)
[ -z "$left" ] || fail "the uninstaller left behind: $(head -20 <<<"$left")"
step "all passed"
