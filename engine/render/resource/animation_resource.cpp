#include "engine/render/resource/animation_resource.h"

const AnimationEntity* AnimationResource::entityNamed(const char* entityName) const
{
    if (entityName == nullptr)
        return nullptr;
    for (const AnimationEntity& entity : entities)
        if (entity.name == entityName)
            return &entity;
    return nullptr;
}
