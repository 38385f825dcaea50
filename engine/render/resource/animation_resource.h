#pragma once

// Keyframe animation of the joints and meshes of a model. Its reader is not part of the render core yet: a
// load only marks the resource loaded and the animation has no entities.

#include "engine/render/formats/animation_file.h"
#include "engine/render/resource/resource.h"

#include <string>
#include <vector>

// The entities as the animation file reader gives them.
using AnimationFrame = formats::AnimationFrame;
using AnimationEntity = formats::AnimationEntity;

class AnimationResource : public Resource
{
  public:
    static constexpr int TYPE = 3;

    AnimationResource(const char* name, int flags) : Resource(TYPE, name, flags) {}
    ~AnimationResource() override { release(); }
    static Resource* create(const char* name, int flags) { return new AnimationResource(name, flags); }

    void release() override { entities.clear(); }
    // The first entity of that exact name, or null.
    const AnimationEntity* entityNamed(const char* entityName) const;

    uint32_t frameCount = 0;
    float framesPerSecond = formats::kDefaultFramesPerSecond;
    std::vector<AnimationEntity> entities;
};
