#pragma once

// The extension of a game-side file name, as the build loader, the texts loader and the save listing test it.

#include "engine/host/base/engine_string.h"

// The text after the last '.', scanning back from the end; the empty text when the scan meets '\', '/' or
// '#' first (the dot belongs to a folder or a pack entry then) or reaches the start.
EngineString GetExtension(const EngineString& name);
