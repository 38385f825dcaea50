#pragma once

// The ParticleEmitter kind: instantiates the particle effect named by "particle" under the entity's node and
// advances its emitters by the game step at "speed", at every frame.

#include "engine/world/handlers/model_kind.h"

class ParticleKind : public SceneInstanceKind
{
  public:
    ParticleKind(World& world, const char* name, uint32_t kind_code)
        : SceneInstanceKind(world, name, kind_code)
    {
    }

  protected:
    void Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data) override;
    bool RequiresRenderNode() const override { return false; }
    bool AppliesEveryNotice() const override { return true; }
};
