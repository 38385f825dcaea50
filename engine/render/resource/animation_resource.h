#pragma once

// Keyframe animation of the joints and meshes of a model: for every animated entity, named like the node it
// drives, one key a frame (or a single key for an entity stored compressed), each with its matrix built at
// load, so that playing a whole frame is a matrix copy. Model stages hold the resource by internal reference
// and its entities by pointer; the pointers stay valid until the resource is released or loaded again, which
// the entity list's version tells.

#include "engine/render/core/render_params.h"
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
    static Resource* create(ResourceManager& manager, const char* name, int flags)
    {
        return new (manager) AnimationResource(name, flags);
    }

    void initDefault() override;
    void release() override;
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

    // Moves on whenever the entity list is emptied or filled anew. A pack unloaded and loaded again keeps the
    // resource and its handle, so a holder of entity pointers compares this with the value it looked them up
    // at instead of waiting for a new handle.
    uint32_t entityListVersion() const { return entityListVersion_; }

    uint32_t frameCount = 0;
    float framesPerSecond = formats::kDefaultFramesPerSecond;
    std::vector<AnimationEntity> entities;

  private:
    uint32_t entityListVersion_ = 0;
};
