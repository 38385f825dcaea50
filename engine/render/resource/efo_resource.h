#pragma once

// A bitmap font. Its reader is not part of the render core yet: a load only marks the resource loaded and the
// font has no glyphs.

#include "engine/render/resource/resource.h"

class EfoResource : public Resource
{
  public:
    static constexpr int TYPE = 16;

    EfoResource(const char* name, int flags) : Resource(TYPE, name, flags) {}
    static Resource* create(const char* name, int flags) { return new EfoResource(name, flags); }

    // Fills the texture rectangle (two corners) and the advance of a character; false when it has no glyph.
    bool glyph(int, float*, float*, float*, float*, float*) const { return false; }
};
