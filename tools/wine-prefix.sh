#!/usr/bin/env bash
# Makes a Wine prefix of a Windows build tree once; later runs find it made. No display is
# needed. With --serve it also starts the prefix's server for tests without a display:
#   wine-prefix.sh PREFIX [--serve]
set -euo pipefail
prefix=$1
serve=${2:-}
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
unset DISPLAY WAYLAND_DISPLAY
if [[ ! -f $prefix/.moravel-ready ]]; then
  rm -rf "$prefix"
  wineboot -i >/dev/null 2>&1
  # Wine draws the Windows frame itself, so that the X window is the whole Windows window as
  # on Windows; and the Chinese texts (宋体 and the menus' and dialogs' UI fonts) get a font
  # that has their glyphs.
  settings=$prefix/moravel-settings.reg
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Decorated"="N"\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
    for font in 宋体 SimSun Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif"; do
      printf '"%s"="WenQuanYi Zen Hei"\r\n' "$font"
    done
  } | iconv -f UTF-8 -t UTF-16 >"$settings"
  wine regedit /S "$settings" >/dev/null 2>&1
  # wineboot hands its work to the server; it is done when the server has written the registry.
  wineserver -w
  touch "$prefix/.moravel-ready"
fi
[[ $serve == --serve ]] || exit 0
# A server started by the first test program, and the services that Wine starts beside the
# first program of a server, would hold that test's output open until they exit, and ctest
# would wait for them. These hold nothing of ctest's; the server stays 30 seconds after its
# last program, and the Wine.StopServer test ends it at once. The services belong to the
# server's desktop, which has no display then: prefixes for real windows are not served so.
wineserver -p30 </dev/null >/dev/null 2>&1
wine cmd.exe /c exit </dev/null >/dev/null 2>&1
