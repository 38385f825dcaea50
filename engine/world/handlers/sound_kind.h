#pragma once

// The Sound kind: binds "sample" to a sample resource for the sound service, gives the entity's Playback the
// sample's length as its duration, and has a playing sound follow its entity. Starting and stopping is the
// Playback handler's.

#include "engine/world/handlers/handler_kind.h"

class SoundKind : public KindHandler
{
  public:
    SoundKind(World& world, const char* name, uint32_t kind_code) : KindHandler(world, name, kind_code) {}

  protected:
    void Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data) override;
    // Unpresenting stops the sound whether or not a node is left.
    bool RequiresRenderNode() const override { return false; }
};
