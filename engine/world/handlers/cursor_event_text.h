#pragma once

// The text of the cursor events: the frame's key text, mouse button text and mouse position text joined by
// "%s %s %s"; a text is empty when its device object is missing. The game shell tells a click by the words
// before "MOUSEX_".

#include "engine/host/base/engine_string.h"

class World;

EngineString CursorEventText(const World& world);
