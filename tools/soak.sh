#!/usr/bin/env bash
# The long run: 10,000,000 ticks through moravel-probe at each of the five volume levels (level 3
# is the default size), a temperature command every 100,000 ticks, the handle count and the
# resident set sampled every 1,000,000; the levels run side by side. `make soak` runs it on the
# Release tree. Checks and figures: tests/reliability/SoakDriver.cpp, docs/reliability.md.
#   tools/soak.sh [TREE]     TREE defaults to build/release
#   SOAK_TICKS=N             ticks at each level instead of 10,000,000
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=$(cd "${1:-$root/build/release}" && pwd)
ticks=${SOAK_TICKS:-10000000}
cmake --build "$tree" --target moravel-probe soak_driver art >/dev/null
logs=$tree/soak
mkdir -p "$logs"

echo "soak: $ticks ticks at each volume level; logs in $logs"
started=$SECONDS
pids=()
for volume in 1 2 3 4 5; do
  "$tree/bin/soak_driver" "$tree/bin/moravel-probe" "$volume" "$ticks" 100000 1000000 \
    >"$logs/volume$volume.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    failed=1
    echo "soak: volume $((i + 1)) FAILED:" >&2
    tail -n 5 "$logs/volume$((i + 1)).log" >&2
  fi
done
tail -q -n 1 "$logs"/volume*.log

# The real window: a minute of random keys, drags, minimising and About, then a dying X server.
if ! python3 "$(dirname "$0")/../apps/moravel/tests/storm_test.py" "$tree/bin" "${STORM_SECONDS:-60}"; then
  failed=1
  echo "soak: the real-window storm FAILED" >&2
fi
echo "soak: $((SECONDS - started)) s"
exit "$failed"
