#pragma once

// The Bone kind: the entity's node hangs under a joint of the nearest Model up the entity's chain, so that
// it moves with the joint; unpresenting it puts the node back under its entity parent's node.

#include "engine/world/handlers/handler_kind.h"

class BoneKind : public KindHandler
{
  public:
    BoneKind(World& world, const char* name, uint32_t kind_code) : KindHandler(world, name, kind_code) {}

  protected:
    void Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data) override;
};
