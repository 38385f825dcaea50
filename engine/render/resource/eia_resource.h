#pragma once

// An animated image: one Texture per frame. Its reader is not part of the render core yet: a load only marks
// the resource loaded and leaves it without frames.

#include "engine/render/resource/resource.h"
#include "engine/render/resource/resource_ref.h"

#include <vector>

class EiaResource : public Resource
{
  public:
    static constexpr int TYPE = 11;

    EiaResource(const char* name, int flags) : Resource(TYPE, name, flags) {}
    ~EiaResource() override { release(); }
    static Resource* create(const char* name, int flags) { return new EiaResource(name, flags); }

    void release() override { frames.clear(); }
    // The Texture of a frame; 0 outside the frames.
    int frameTexture(int frame) const
    {
        return frame >= 0 && frame < static_cast<int>(frames.size()) ? frames[frame].handle() : 0;
    }

    std::vector<ResourceRef> frames;
};
