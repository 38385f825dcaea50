#pragma once

// The Environment kind: ambient light, fog and the ambient map of the scene. The settings last until another
// Environment is applied; unpresenting one leaves them as they are.

#include "engine/world/handlers/handler_kind.h"

class EnvironmentKind : public KindHandler
{
  public:
    EnvironmentKind(World& world, const char* name, uint32_t kind_code) : KindHandler(world, name, kind_code)
    {
    }

  protected:
    void Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data) override;
};
