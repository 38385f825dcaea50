#pragma once

// A section of shader source code. Its reader is not part of the render core yet: a load only marks the
// resource loaded.

#include "engine/render/resource/resource.h"

class CodeResource : public Resource
{
  public:
    static constexpr int TYPE = 5;

    CodeResource(const char* name, int flags) : Resource(TYPE, name, flags) {}
    static Resource* create(const char* name, int flags) { return new CodeResource(name, flags); }
};
