#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them; each prints its own figures beside its peer's and, for each
# comparison, one line "ratio <ours> / <peer> = N.NN": our time over the peer's in the same run, so below 1
# ours is faster. CMAKE_BUILD_PARALLEL_LEVEL limits the build's jobs (all cores by default).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=${VELMOTH_BENCH_BUILD:-build/bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMOTH_TESTS=OFF -DVELMOTH_BENCH=ON >/dev/null
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
# The start-up benchmark opens windows; without an X server each benchmark runs under a virtual one.
run=()
if [ -z "${DISPLAY:-}" ]; then
  run=(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset")
fi
for bench in $(find "$build/bench" -type f -name 'bench_*' -perm -u+x | sort); do
  "${run[@]}" "$bench"
done
