#pragma once

// The Light kind: a light node under the entity's node with the light's radius, cone, colour, power and
// shadow settings. Shadows are cast only while the renderer runs at shadow level 2 or more.

#include "engine/world/handlers/handler_kind.h"

class LightKind : public KindHandler
{
  public:
    LightKind(World& world, const char* name, uint32_t kind_code) : KindHandler(world, name, kind_code) {}

  protected:
    void Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data) override;

  private:
    enum Field
    {
        RENDER_NODE,
        RADIUS,
        ANGLE,
        COLOR,
        POWER,
        SHADOW_BIAS,
        SHADOW_POWER,
        CAST_SHADOWS,
        FIELD_COUNT
    };
    // Found at the first instance applied: every light of a build reads all of them.
    uint16_t offsets_[FIELD_COUNT] = {};
    bool offsets_found_ = false;
};
