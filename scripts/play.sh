#!/usr/bin/env bash
# Installs what is needed, builds the engine, the launcher and the demo game's content, and plays the demo game.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

build=${VELMOTH_PLAY_BUILD:-build/play}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMOTH_TESTS=OFF
cmake --build "$build" -j "$(nproc)" --target velmoth fennrow demo_game

# The engine writes its logs and screenshots into its working folder and reads "Engine.config" there. The demo is
# played from its copy in the build tree, which also holds the core packs the build generates.
engine="$(cd "$build" && pwd)/engine/host/velmoth"
cd "$build/demo"
exec "$engine" "$@" Demo.eb5
