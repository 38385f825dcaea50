/*
 * Looks up a component of a given kind on an entity, or the nearest Model from the entity upwards,
 * and returns an object whose Exists() is false when the search finds nothing, so callers need no
 * null pointer.
 */
#include "engine/world/handlers/other_component.h"

#include "engine/world/entity.h"
#include "engine/world/world.h"

OtherComponent::OtherComponent(const Entity& owner, uint32_t kind_index)
{
    ComponentHandle handle = COMPONENT_NONE;
    if (owner.FindComponent(kind_index, &handle) != nullptr)
    {
        kind_ = owner.GetWorld().GetComponentType(kind_index);
        handle_ = handle;
    }
}

OtherComponent FindModelUpwards(const Entity& entity)
{
    const Entity* at = &entity;
    while (at != nullptr)
    {
        OtherComponent model(*at, KIND_INDEX_MODEL);
        if (model.Exists())
            return model;
        at = at->GetParent();
    }
    return OtherComponent(entity, KIND_INDEX_MODEL);
}
