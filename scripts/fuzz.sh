#!/usr/bin/env bash
# Runs one fuzz target for a given time: scripts/fuzz.sh <target> [seconds]
# The target's seed corpus is copied into a scratch folder so that new inputs do not touch the tree.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: scripts/fuzz.sh <target> [seconds]}
seconds=${2:-600}
build=${VELMOTH_TEST_BUILD:-build/test}

./scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B "$build" \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DVELMOTH_SANITIZE=ON -DVELMOTH_FUZZ=ON >/dev/null
# As in test.sh: VELMOTH_JOBS limits the build's jobs on a machine shared with other builds.
cmake --build "$build" -j "${VELMOTH_JOBS:-$(nproc)}" --target "$target"

binary=$(find "$build/tests/fuzz" -type f -name "$target" -perm -u+x | head -n 1)
corpus_name=${target#fuzz_}
scratch=$(mktemp -d)
cp -r "tests/fuzz/corpus/$corpus_name/." "$scratch/" 2>/dev/null || true
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# Targets that read into a World need a GL window; without an X server they would fuzz nothing.
export ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 # as in test.sh
# As in test.sh: the runtime's guess of the GL driver's dynamic TLS bounds can crash its leak check.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_tls_get_addr=0
run=()
if [ -z "${DISPLAY:-}" ]; then
  run=(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset")
fi
# The targets that load into a World write Engine.log where they run, one line per refused input: they run
# in a folder of their own that goes with the run, so a long run leaves no large log in the tree.
binary=$(realpath "$binary")
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
cd "$logs"
"${run[@]}" "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "$scratch"
