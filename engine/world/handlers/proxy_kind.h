#pragma once

// ProxyGeometry and SpotGeometry: a box scene hung under the entity's node in a group of its own, flattened
// over a GeometryGrid's extent or shown as the unit volume of a GeometryShape, so that an editor's grids and
// shapes can be seen (the core's proxy material draws them only while proxies are shown).

#include "engine/host/services/core_render.h"
#include "engine/world/handlers/handler_kind.h"

class ProxyKind : public KindHandler
{
  public:
    // box: the core's box scene; node_variable: the hidden variable that keeps the group node.
    ProxyKind(World& world, const char* name, uint32_t kind_code, CoreResource box,
              const char* node_variable);

  protected:
    void Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data) override;

  private:
    // A value of another kind's instance on the owner; 0 when the kind lacks it.
    float ReadOtherFloat(uint32_t kind_index, ComponentHandle component, const char* name) const;

    CoreResource box_;
    const char* node_variable_;
};
