#pragma once

// A kind that a build's scripts define (code 0xC023). Its handler turns the frame event into script calls:
// once per frame the function "<kind>Main" of the entity that owns the first instance, then "<kind>Entity"
// of every instance's entity that is present and active, each the entity's script-code variable of that
// name, run by the game shell.

#include "engine/world/component_type.h"

class ScriptComponentType : public ComponentType
{
  public:
    // It gets the per-frame event only when its build record asks.
    ScriptComponentType(World& world, const char* name) : ComponentType(world, name, KIND_CODE_SCRIPT)
    {
        SetEventFlag(EVENT_FLAG_FRAME, false);
    }

    // Only the frame event is answered. The event's name and receiver are rewritten on the way: the later
    // kinds of the same pass see them, and no built-in handler reads them.
    void OnMessage(int message, ComponentHandle handle, WorldEvent* event) override;
};
