#!/usr/bin/env bash
# Installs and uninstalls the Windows installer silently under Wine, and checks the files, not
# the exit codes (an installer can exit 0 having installed nothing).
#   test-installer.sh SETUP_EXE WINEPREFIX
set -euo pipefail
setup=$1
export WINEPREFIX=$2 WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
unset DISPLAY WAYLAND_DISPLAY
# NSIS takes /D= only unquoted, so the folder has no blank.
folder='C:\Moravel-test'
unix=$WINEPREFIX/drive_c/Moravel-test
menu=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Moravel.lnk
fail() { echo "test-installer: $*" >&2; exit 1; }

rm -rf "$unix"
wine "$setup" /S "/D=$folder" || true
for file in moravel.exe ball.bmp moravel-lab.exe README.txt uninstall.exe; do
  [[ -f $unix/$file ]] || fail "the installer did not put $file in $folder"
done
cmp -s "$unix/ball.bmp" "$(dirname "$setup")/Moravel/ball.bmp" || fail "ball.bmp differs"
[[ -f $menu ]] || fail "no Start-menu entry at $menu"

# Without _?= the uninstaller copies itself away and returns before it has finished.
wine "$folder\\uninstall.exe" /S "_?=$folder" || true
for file in moravel.exe ball.bmp moravel-lab.exe README.txt; do
  [[ ! -e $unix/$file ]] || fail "the uninstaller left $file"
done
[[ ! -e $menu ]] || fail "the uninstaller left the Start-menu entry"
# Run in place, the uninstaller cannot remove itself; the folder goes with it.
rm -rf "$unix"
echo "installed and uninstalled: all files checked"
