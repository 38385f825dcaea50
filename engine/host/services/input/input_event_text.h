#pragma once

// The frame's input as the scripts read it: the key words of KeyboardInput and the button words and position
// text of MouseInput. Each text is empty when its device object is missing.

#include "engine/host/base/engine_string.h"

struct InputEventText
{
    EngineString key_text;    // " A_DOWN RETURN_UP" ...
    EngineString button_text; // " MOUSELEFT_UP" ...
    EngineString mouse_text;  // "MOUSEX_%d MOUSEDX_%d MOUSEY_%d MOUSEDY_%d MOUSEWHEEL_%d "
};
