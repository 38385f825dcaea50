#!/usr/bin/env bash
# Installs what is needed, builds the engine and the launcher, and plays the demo game.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

build=${VELMOTH_PLAY_BUILD:-build/play}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMOTH_TESTS=OFF
cmake --build "$build" -j "$(nproc)" --target velmoth

# The engine writes its logs and screenshots into its working folder and reads "Engine.config" there: the demo's
# own folder.
engine="$(cd "$build" && pwd)/engine/host/velmoth"
cd demo
exec "$engine" "$@" Demo.eb5
