#!/usr/bin/env bash
# Runs every *_bench program of a build tree and the instruction count of the tick, and writes
# docs/performance.md from them (bench/report.py); then measures the real window under Xvfb
# (tools/measure_window.py), which adds its section.
#   tools/bench.sh [BUILD_DIR]    default build/release, which must be built already
# REPETITIONS (default 15) and MIN_TIME (seconds a repetition, default 0.05) tune the run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
repetitions=${REPETITIONS:-15}
min_time=${MIN_TIME:-0.05}
ticks=2000

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

shopt -s nullglob
benches=("$build"/bin/*_bench)
if [[ ${#benches[@]} -eq 0 ]]; then
  echo "bench.sh: no *_bench program in $build/bin" >&2
  exit 1
fi
for bench in "${benches[@]}"; do
  name=$(basename "$bench")
  echo "bench.sh: $name"
  # Random interleaving puts the repetitions of all benchmarks side by side in time.
  "$bench" --benchmark_format=json --benchmark_out_format=json \
    --benchmark_out="$work/$name.json" \
    --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
    --benchmark_enable_random_interleaving=true --benchmark_min_time="$min_time" \
    >/dev/null
done

# Instructions of the whole probe run, less those of the same script without ticks.
instructions=""
probe="$build/bin/moravel-probe"
if command -v valgrind >/dev/null && [[ -x $probe ]]; then
  echo "bench.sh: callgrind on moravel-probe, $ticks ticks"
  count() {
    printf 'load\nkey Ctrl+B\ntimer %s\n' "$1" >"$work/ticks-$1.txt"
    valgrind --tool=callgrind --callgrind-out-file="$work/callgrind-$1.out" \
      "$probe" "$work/ticks-$1.txt" >/dev/null 2>&1
    awk '/^(summary|totals):/ { print $2; exit }' "$work/callgrind-$1.out"
  }
  with=$(count "$ticks")
  without=$(count 0)
  instructions=$(( (with - without) / ticks ))
else
  echo "bench.sh: no valgrind or no moravel-probe: instructions per tick not measured" >&2
fi

cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)
python3 "$root/bench/report.py" --out "$root/docs/performance.md" --cores "$(nproc)" \
  --date "$(date -u +%Y-%m-%d)" --cpu "$cpu" --instructions "$instructions" \
  --repetitions "$repetitions" "$work"/*.json
echo "bench.sh: wrote docs/performance.md"

# The real window's figures need an X server and a window manager to run under.
if command -v Xvfb >/dev/null && command -v openbox >/dev/null && command -v xdotool >/dev/null &&
  [[ -x $build/bin/bare-window && -x $build/bin/first-pixel ]]; then
  echo "bench.sh: the real window (tools/measure_window.py, about two minutes)"
  python3 "$root/tools/measure_window.py" "$build" >/dev/null
  echo "bench.sh: added the real window to docs/performance.md"
else
  echo "bench.sh: no Xvfb, openbox or xdotool: the real window not measured" >&2
fi

# The page's figure needs the page, node and a chromium.
page="$root/build/web/moravel.html"
if command -v node >/dev/null && [[ -f $page ]] && { [[ -x /usr/bin/chromium ]] || command -v chromium >/dev/null; }; then
  echo "bench.sh: the page in headless chromium (bench/web_cpu.mjs, about half a minute)"
  node "$root/bench/web_cpu.mjs" "$page" >/dev/null
  echo "bench.sh: added the page to docs/performance.md"
else
  echo "bench.sh: no node, chromium or build/web/moravel.html: the page not measured" >&2
fi
