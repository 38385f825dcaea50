#pragma once

// A kind that acts on the frame event as a whole (the cursor scan and its events) rather than instance by
// instance: it overrides OnMessage, and the shared frame's per-instance apply has nothing to do.

#include "engine/world/handlers/handler_kind.h"

class FrameDrivenKind : public KindHandler
{
  public:
    FrameDrivenKind(World& world, const char* name, uint32_t kind_code) : KindHandler(world, name, kind_code)
    {
    }

    // The frame-driven kinds answer notices in their own OnMessage.
    bool NoticeWithoutNodeOnlyClearsChanged() const override { return false; }

  protected:
    void Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data) override
    {
        (void)message;
        (void)event_kind;
        (void)handle;
        (void)owner;
        (void)data;
    }
};
