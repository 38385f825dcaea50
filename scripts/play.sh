#!/usr/bin/env bash
# Installs what is needed, builds the engine and the launcher, and plays the demo game.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

build=${VELMOTH_PLAY_BUILD:-build/play}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMOTH_TESTS=OFF
cmake --build "$build" -j "$(nproc)" --target velmoth

# The engine writes its logs and screenshots into its working folder and reads "Engine.config" there: the demo's
# folder. Where the build makes the demo's content (target demo_game), the demo is played from its copy in the
# build tree, which holds the generated core packs.
game_folder=demo
if cmake --build "$build" --target help | grep -w demo_game >/dev/null; then
  cmake --build "$build" -j "$(nproc)" --target demo_game
  game_folder="$build/demo"
fi
engine="$(cd "$build" && pwd)/engine/host/velmoth"
cd "$game_folder"
exec "$engine" "$@" Demo.eb5
