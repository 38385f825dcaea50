#pragma once

// The Camera kind: a camera node under the entity's node, "orbit" units along the entity's local z axis, so
// that turning the entity orbits the camera around it. The Viewport kind reads the view settings.

#include "engine/world/handlers/handler_kind.h"

class CameraKind : public KindHandler
{
  public:
    CameraKind(World& world, const char* name, uint32_t kind_code) : KindHandler(world, name, kind_code) {}

  protected:
    void Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data) override;
};
