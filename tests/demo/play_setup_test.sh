#!/bin/sh
# The demo's play set-up as a new player meets it: a rebuild keeps the player's "Engine.config", and the
# launcher's play command, run in the build tree's demo folder, starts the engine built beside it.
set -eu
source_dir=$1
cmake=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

copy_demo() { "$cmake" -DSOURCE="$source_dir/demo" -DDESTINATION="$work/build/demo" -P "$source_dir/demo/copy_demo.cmake"; }

copy_demo
cmp -s "$source_dir/demo/Engine.config" "$work/build/demo/Engine.config" || fail "a fresh copy has the demo's settings"
[ -x "$work/build/demo/Setup/play.sh" ] || fail "the play command stays executable"
echo "player's settings" > "$work/build/demo/Engine.config"
copy_demo
[ "$(cat "$work/build/demo/Engine.config")" = "player's settings" ] || fail "a rebuild overwrote the player's settings"

# A stand-in engine where the build tree puts the real one: it writes where and how it was started.
mkdir -p "$work/build/engine/host"
printf '#!/bin/sh\necho "$PWD|$*" > "%s/started"\n' "$work" > "$work/build/engine/host/velmoth"
chmod +x "$work/build/engine/host/velmoth"
(cd "$work/build/demo" && env -u VELMOTH_ENGINE PATH=/usr/bin:/bin ./Setup/play.sh Demo.eb5)
[ "$(cat "$work/started")" = "$work/build/demo|Demo.eb5" ] || fail "play started: $(cat "$work/started" 2>/dev/null)"
echo "play set-up passed"
