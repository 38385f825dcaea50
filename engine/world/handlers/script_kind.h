#pragma once

// A kind that a build's scripts define (code 0xC023).

#include "engine/world/component_type.h"

class ScriptComponentType : public ComponentType
{
  public:
    // It gets the per-frame event only when its build record asks.
    ScriptComponentType(World& world, const char* name) : ComponentType(world, name, KIND_CODE_SCRIPT)
    {
        SetEventFlag(EVENT_FLAG_FRAME, false);
    }
};
