#pragma once

// Spot: an image of the entity projected onto the scene, listed as one record of the render core's spot
// list and replaced at every apply. The spot is listed also while its image is missing or loading.

#include "engine/world/handlers/handler_kind.h"

class SpotKind : public KindHandler
{
  public:
    SpotKind(World& world, const char* name, uint32_t kind_code);

  protected:
    void Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data) override;
};
