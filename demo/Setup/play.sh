#!/bin/sh
# The demo's play command (see Setup.config): starts the engine on the build it is given, from the demo folder that
# the launcher runs in. The engine is $VELMOTH_ENGINE, else the one built beside this copy of the demo (the build
# tree's demo folder, build/<name>/demo), else "velmoth" on the PATH, else the newest one built in this checkout.
engine=${VELMOTH_ENGINE:-}
if [ -z "$engine" ] && [ -x ../engine/host/velmoth ]; then
  engine=../engine/host/velmoth
fi
if [ -z "$engine" ]; then
  engine=$(command -v velmoth || true)
fi
if [ -z "$engine" ]; then
  engine=$(ls -t ../build/*/engine/host/velmoth 2>/dev/null | head -n 1)
fi
if [ -z "$engine" ]; then
  echo "play.sh: no velmoth engine found; set VELMOTH_ENGINE or build the engine" >&2
  exit 1
fi
exec "$engine" "$@"
