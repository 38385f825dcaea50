#pragma once

// The CursorPresent kind: in a frame with key or button text, one "CursorPresent" event per entity of the
// scanner's hit list (sender and receiver the entity), or one with sender and receiver 0 for a click on
// nothing. Having the component also makes an entity a picking candidate.

#include "engine/world/handlers/frame_driven_kind.h"

class CursorPresentKind : public FrameDrivenKind
{
  public:
    CursorPresentKind(World& world, const char* name, uint32_t kind_code)
        : FrameDrivenKind(world, name, kind_code)
    {
    }

    // The frame event only, whatever the handle; the instances are not looked at.
    void OnMessage(int message, ComponentHandle handle, WorldEvent* event) override;
};
