#pragma once

// The SkeletonAnimation kind: drives one animation stage of the nearest Model (the entity's own or an
// ancestor's) with the animation named by "animation", sampled at "frame" with "weight"; the Playback of
// the entity moves "frame" and takes the animation's length as its duration.

#include "engine/world/handlers/handler_kind.h"

class AnimationKind : public KindHandler
{
  public:
    AnimationKind(World& world, const char* name, uint32_t kind_code) : KindHandler(world, name, kind_code) {}

  protected:
    void Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data) override;
};
