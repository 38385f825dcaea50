#pragma once

// Keyframe animation of the joints and meshes of a model: for every animated entity, named like the node it
// drives, one key a frame (or a single key for an entity stored compressed), each with its matrix built at
// load, so that playing a whole frame is a matrix copy. Model stages hold the resource by internal reference
// and its entities by pointer; the pointers stay valid until the resource is released.

#include "engine/render/api/render_params.h"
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

    void initDefault() override;
    void release() override { entities.clear(); }
    bool load(const char* data, int size) override;
    Resource* clone() override;
    int getParami(int param) override;
    float getParamf(int param) override;

    // Release and defaults, one error "Animation resource '%s': %s"; the loaded flag stays. Always false.
    bool raiseError(const std::string& message);

    // The first entity of that exact name, or null.
    const AnimationEntity* entityNamed(const char* entityName) const;
    // The first entity of that exact name; failing that the first entity, so that a node named like no entity
    // still follows the animation. Null only without entities.
    const AnimationEntity* findEntity(const char* entityName) const;

    uint32_t frameCount = 0;
    float framesPerSecond = formats::kDefaultFramesPerSecond;
    std::vector<AnimationEntity> entities;
};
