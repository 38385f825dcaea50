#pragma once

// A shader file with its contexts and variants. Its reader is not part of the render core yet: a load only
// marks the resource loaded.

#include "engine/render/resource/resource.h"

class ShaderResource : public Resource
{
  public:
    static constexpr int TYPE = 6;

    ShaderResource(const char* name, int flags) : Resource(TYPE, name, flags) {}
    static Resource* create(const char* name, int flags) { return new ShaderResource(name, flags); }
};
