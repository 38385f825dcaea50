#pragma once

// Keyframe animation of the joints and meshes of a model. Its reader is not part of the render core yet: a
// load only marks the resource loaded and the animation has no entities.

#include "engine/render/math/matrix4.h"
#include "engine/render/math/quaternion.h"
#include "engine/render/math/vec3.h"
#include "engine/render/resource/resource.h"

#include <string>
#include <vector>

struct AnimationFrame
{
    Quaternion rotation;
    Vec3 translation;
    Vec3 scale;
    Matrix4 matrix; // translation * rotation * scale
};

struct AnimationEntity
{
    std::string name;
    std::vector<AnimationFrame> frames; // the frame count, or one frame for a compressed entity
};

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
    float framesPerSecond = 15.0f;
    std::vector<AnimationEntity> entities;
};
