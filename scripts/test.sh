#!/usr/bin/env bash
# Installs what is needed, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang, with the fuzz targets) and runs every test under a virtual X server with OpenAL's null backend.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

./scripts/install-deps.sh

# The libraries' layers point one way: no include or link runs upward, no link cycle.
python3 ./scripts/check-layers.py

build=${VELMOTH_TEST_BUILD:-build/test}
jobs=${VELMOTH_JOBS:-$(nproc)}

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# The benchmarks are built too (not run), so a change that breaks one is seen here rather than at the next
# measurement.
CC=clang CXX=clang++ cmake -S . -B "$build" "${launcher[@]}" \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DVELMOTH_SANITIZE=ON -DVELMOTH_FUZZ=ON -DVELMOTH_TESTS=ON -DVELMOTH_BENCH=ON
cmake --build "$build" -j "$jobs"

export ALSOFT_DRIVERS=null
export LIBGL_ALWAYS_SOFTWARE=1
# Fewer rasterizer threads than the one a core Mesa starts: the tests run many engines at once on a shared
# machine, and two threads draw the same pixels.
export LP_NUM_THREADS=2
# intercept_tls_get_addr=0: the runtime (clang 14) guesses the bounds of a block of dynamic thread-local storage
# from what lies before it, where older glibc versions kept a header. The glibc here (2.36) takes those blocks from
# malloc, so when one lands 16 bytes past a page boundary the guess reads the sanitizer's own chunk header as
# bounds (for libLLVM's 24-byte block, loaded with the GL driver: start 0x10cd, size 0x1800001102) and the leak
# check at the engine's exit crashed ("Tracer caught signal 11: addr=0x10d0"). Without that guess the blocks
# are still scanned: glibc's table of them is reached from each thread's static TLS, which is scanned as before.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

cd "$build"
# -noreset: by default the X server resets whenever its last client leaves, and a test that connects during
# the reset finds no display.
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure --timeout 300 -j "$jobs" "$@"
