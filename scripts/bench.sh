#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them; each prints its own figures beside its peer's and the ratio.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=${VELMOTH_BENCH_BUILD:-build/bench}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELMOTH_TESTS=OFF -DVELMOTH_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
for bench in $(find "$build/bench" -type f -name 'bench_*' -perm -u+x | sort); do
  "$bench"
done
