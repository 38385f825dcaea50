#pragma once

// An image for the samplers of materials. Its reader is not part of the render core yet: a load only marks
// the resource loaded.

#include "engine/render/resource/resource.h"

class TextureResource : public Resource
{
  public:
    static constexpr int TYPE = 7;

    TextureResource(const char* name, int flags) : Resource(TYPE, name, flags) {}
    static Resource* create(const char* name, int flags) { return new TextureResource(name, flags); }
};
