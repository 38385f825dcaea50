#pragma once

// The walk over an entity and its subtree in pre-order (an entity before its children, children in child-list
// order), on a stack of its own: the depth of a tree, which a file decides, never becomes the depth of calls.

#include "engine/world/entity.h"
#include "engine/world/world.h"

#include <vector>

// visit(entity) runs the walk's step for an entity and says whether its children are walked; leave(handle)
// follows once every child of the entity has been walked, a leaf's at once (not for an entity that its own
// step took out of the table, nor when the walk of its children ended because the entity went).
//
// Handlers run inside the steps and may add children, edit records or destroy entities: each of these moves
// the World's count of name changes, and only then is an entity fetched again by handle and its child list
// read again (a list is only ever appended to, so the index stands). While the count stands, the list read
// before is the list.
template <typename Visit, typename Leave>
void WalkEntityTree(const World& world, Entity* start, Visit visit, Leave leave)
{
    struct Level
    {
        EntityHandle entity;
        const uint8_t* slots;
        uint32_t count;
        uint32_t next;
        uint32_t changes;
        bool after_child; // a child was just walked: the list may have moved
    };
    std::vector<Level> levels;
    // After an entity's step: its children come next, or it is left at once.
    auto open = [&](EntityHandle handle)
    {
        const Entity* entity = world.GetEntity(handle);
        if (entity == nullptr)
        {
            return;
        }
        Level level{handle, nullptr, 0, 0, world.NameChanges(), false};
        if (!entity->ChildSlots(level.slots, level.count))
        {
            leave(handle);
            return;
        }
        levels.push_back(level);
    };
    if (start == nullptr)
    {
        return;
    }
    const EntityHandle first = start->GetHandle();
    if (visit(start))
    {
        open(first);
    }
    while (!levels.empty())
    {
        Level& top = levels.back();
        if (top.after_child && world.NameChanges() != top.changes)
        {
            const Entity* current = world.GetEntity(top.entity);
            if (current == nullptr || !current->ChildSlots(top.slots, top.count))
            {
                levels.pop_back();
                continue;
            }
            top.changes = world.NameChanges();
        }
        top.after_child = true;
        if (top.next >= top.count)
        {
            const EntityHandle done = top.entity;
            levels.pop_back();
            leave(done);
            continue;
        }
        const uint16_t slot = Entity::ChildSlotAt(top.slots, top.next++);
        Entity* child = slot != 0 ? world.GetEntity(static_cast<EntityHandle>(slot) << 16) : nullptr;
        if (child != nullptr)
        {
            // The child's handle before its step, which may run anything.
            const EntityHandle handle = child->GetHandle();
            if (visit(child))
            {
                open(handle);
            }
        }
    }
}

template <typename Visit> void WalkEntityTree(const World& world, Entity* start, Visit visit)
{
    WalkEntityTree(world, start, visit, [](EntityHandle) {});
}
