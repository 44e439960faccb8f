#!/usr/bin/env bash
# Runs clang-tidy with the checked-in .clang-tidy over our own sources, files in parallel, and
# fails on any finding. The compile commands come from a clang tree that is configured only,
# never built, so that clang-tidy reads its own compiler's flags (a gcc tree carries gcc-only
# ones, which clang refuses).
#   run-clang-tidy.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source=$(cd "$1" && pwd)
work=$2
mkdir -p "$work"
cmake -S "$source" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_COMPILER=clang++-14 >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; exit 1; }

sources="^$source/(apps|bench|fuzz|model|platform|raster|tests|tools|windows)/"
status=0
run-clang-tidy-14 -clang-tidy-binary clang-tidy-14 -p "$work" -j "$(nproc)" -quiet "$sources" \
    >"$work/tidy.log" 2>&1 || status=$?
files=$(grep -c '^clang-tidy-14 ' "$work/tidy.log" || true)
findings=$(grep -cE '(warning|error): ' "$work/tidy.log" || true)
grep -E -A3 '(warning|error): ' "$work/tidy.log" || true
echo "clang-tidy: $files files, $findings findings"
[[ $status -eq 0 && $findings -eq 0 ]]
