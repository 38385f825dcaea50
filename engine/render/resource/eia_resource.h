#pragma once

// An animated image ("EIA " file): one Texture resource "[%d]%s" per frame, each held with a user reference
// until the animation is released.

#include "engine/render/core/render_params.h"
#include "engine/render/resource/resource.h"

#include <cstdint>
#include <vector>

class EiaResource : public Resource
{
  public:
    static constexpr int TYPE = 11;
    static constexpr uint32_t DEFAULT_FPS = 15;

    EiaResource(const char* name, int flags) : Resource(TYPE, name, flags) {}
    static Resource* create(ResourceManager& manager, const char* name, int flags)
    {
        return new (manager) EiaResource(name, flags);
    }

    Resource* clone() override;
    void initDefault() override;
    // Drops the user reference of every frame Texture.
    void release() override;
    bool load(const char* data, int size) override;
    int getParami(int param) override;

    // The Texture of a frame; 0 outside the frames.
    int frameTexture(int frame) const
    {
        return frame >= 0 && frame < static_cast<int>(frames.size()) ? frames[frame] : 0;
    }

    uint32_t frameCount = 0;
    uint32_t fps = DEFAULT_FPS;
    std::vector<int> frames; // Texture handles, one user reference each
};
