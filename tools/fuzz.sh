#!/usr/bin/env bash
# Fuzzes the ball file path (fuzz/BallFileTarget.cpp) with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, in a clang build tree of its own. `make fuzz` runs it.
#
#   FUZZ_SECONDS  how long to fuzz, seconds (default 600)
#   FUZZ_TREE     the clang build tree (default build/fuzz); its corpus/ keeps what the runs
#                 found, so that the next run starts from there
#   FUZZ_JOBS     fuzzing processes side by side (default 1)
#
# The seeds are every file of tests/data/bmpsuite and fuzz/regressions. A crash, a sanitizer
# report, a hang (over 30 s for one input) or a fault that the target checks stops the run with
# its input in $FUZZ_TREE/artifacts/: add that file to fuzz/regressions/, which every build
# tree replays (the BallFile.ReplaysSeedsAndRegressions test), then fix the fault.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-600}
tree=${FUZZ_TREE:-$root/build/fuzz}
jobs=${FUZZ_JOBS:-1}
werror=$([[ ${CI:-} == true ]] && echo ON || echo OFF)

echo "fuzz: building the clang tree $tree"
started=$SECONDS
mkdir -p "$tree"
cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
    -DMORAVEL_SANITIZE=ON -DMORAVEL_FUZZ=ON -DMORAVEL_WERROR="$werror" >"$tree/configure.log" ||
    { cat "$tree/configure.log"; exit 1; }
cmake --build "$tree" --target ball_file_fuzzer
echo "fuzz: built in $((SECONDS - started)) s"

corpus=$tree/corpus
artifacts=$tree/artifacts
mkdir -p "$corpus" "$artifacts"
log=$tree/fuzz.log
options=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1
    -dict="$root/fuzz/bmp.dict" -artifact_prefix="$artifacts/")
[[ $jobs -gt 1 ]] && options+=(-fork="$jobs")

echo "fuzz: $seconds s, $jobs process(es); log in $log"
status=0
"$tree/bin/ball_file_fuzzer" "${options[@]}" "$corpus" "$root/tests/data/bmpsuite" \
    "$root/fuzz/regressions" >"$log" 2>&1 || status=$?

# One process reports its total at the end; several report it in their last status line.
executions=$(grep -oE '^stat::number_of_executed_units: [0-9]+' "$log" | grep -oE '[0-9]+$' |
    tail -n 1 || true)
[[ -n $executions ]] ||
    executions=$(grep -oE '^#[0-9]+' "$log" | tr -d '#' | tail -n 1 || true)
echo "fuzz: ${executions:-unknown} executions, corpus of $(find "$corpus" -type f | wc -l) files"

if [[ $status -ne 0 ]]; then
    tail -n 60 "$log"
    echo "fuzz: FAILED (status $status); inputs that failed:" >&2
    find "$artifacts" -type f >&2
    echo "fuzz: add them to fuzz/regressions/ so that every tree replays them" >&2
    exit 1
fi
