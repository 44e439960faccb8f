#!/usr/bin/env bash
# The Windows-only sources under clang-tidy with the checked-in .clang-tidy: the Linux tree's
# ClangTidy test cannot compile them. The compile commands are the Windows tree's (mingw-w64's
# g++), read by clang for the same target with mingw-w64's C++ headers; any finding fails.
#   run-clang-tidy-windows.sh SOURCE_DIR WINDOWS_TREE
set -euo pipefail
source=$(cd "$1" && pwd)
tree=$2
cxx=/usr/lib/gcc/x86_64-w64-mingw32/12-posix/include/c++
files="^$source/(platform/window/win32|platform/window/ExecutableFolder|platform/blit/src/(Wic|Win32)|platform/blit/tests/WicReference|bench/window/CountingWin32|apps/moravel/WinMain)"
status=0
run-clang-tidy-14 -clang-tidy-binary clang-tidy-14 -p "$tree" -j 2 -quiet \
    -extra-arg=--target=x86_64-w64-mingw32 -extra-arg=-isystem$cxx \
    -extra-arg=-isystem$cxx/x86_64-w64-mingw32 "$files" >"$tree/tidy-windows.log" 2>&1 || status=$?
files=$(grep -c '^clang-tidy-14 ' "$tree/tidy-windows.log" || true)
findings=$(grep -cE '(warning|error): ' "$tree/tidy-windows.log" || true)
grep -E -A3 '(warning|error): ' "$tree/tidy-windows.log" || true
echo "clang-tidy: $files Windows files, $findings findings"
[[ $status -eq 0 && $files -gt 0 && $findings -eq 0 ]]
