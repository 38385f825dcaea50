#pragma once

// Vertex and index data of models. Its reader is not part of the render core yet: a load only marks the
// resource loaded.

#include "engine/render/resource/resource.h"

class GeometryResource : public Resource
{
  public:
    static constexpr int TYPE = 2;

    GeometryResource(const char* name, int flags) : Resource(TYPE, name, flags) {}
    static Resource* create(const char* name, int flags) { return new GeometryResource(name, flags); }
};
