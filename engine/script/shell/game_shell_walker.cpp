/*
 * Walks an entity tree depth first with a stack of levels instead of recursion. Begin fills level
 * 0 from the start entity. Next then goes down into the current entity or on to its sibling,
 * leaving finished levels behind, and skip_ tells it that the current subtree is to be left out.
 */
#include "engine/script/shell/game_shell_walker.h"

#include "engine/world/entity.h"
#include "engine/world/world.h"

EntityHandle EntityWalker::Current() const
{
    if (depth_ < 0)
        return 0;
    const Level& level = levels_[depth_];
    Entity* parent = world_.GetEntity(level.parent);
    // The live child count is checked too, because children can go away between two calls.
    Entity* child = parent != nullptr && level.index < parent->GetChildCount() ? parent->GetChild(level.index) : nullptr;
    return child != nullptr ? child->GetHandle() : 0;
}

bool EntityWalker::Takes(EntityHandle entity, bool all) const
{
    if (all)
        return true;
    Entity* found = world_.GetEntity(entity);
    return found != nullptr && found->GetFlag(FLAG_PRESENT_INHERITED);
}

EntityHandle EntityWalker::Begin(EntityHandle start, bool all)
{
    skip_ = false;
    depth_ = 0;
    Entity* entity = world_.GetEntity(start);
    const uint32_t count = entity != nullptr ? entity->GetChildCount() : 0;
    levels_[0] = Level{start, count, 0};
    if (count == 0)
    {
        depth_ = -1;
        return 0;
    }
    const EntityHandle first = Current();
    if (first != 0 && Takes(first, all))
        return first;
    // The first child was refused, so Next must step to its sibling, not into its children.
    skip_ = true;
    return Next(all);
}

EntityHandle EntityWalker::Next(bool all)
{
    for (;;)
    {
        if (depth_ < 0)
            return 0;
        const EntityHandle current = Current();
        Entity* entity = current != 0 ? world_.GetEntity(current) : nullptr;
        const uint32_t children = entity != nullptr ? entity->GetChildCount() : 0;
        if (!skip_ && children > 0)
        {
            // Reaching this depth ends the whole walk, not just the branch.
            if (depth_ + 1 >= MAX_DEPTH)
            {
                depth_ = -1;
                return 0;
            }
            levels_[++depth_] = Level{current, children, 0};
        }
        else
        {
            skip_ = false;
            // With level 0 at index 0 of 3 and level 1 at index 1 of 2, level 1 is left and level
            // 0 moves to index 1.
            while (levels_[depth_].index + 1 >= levels_[depth_].count)
            {
                if (--depth_ < 0)
                    return 0;
            }
            ++levels_[depth_].index;
        }
        const EntityHandle next = Current();
        if (next != 0 && Takes(next, all))
            return next;
        // Not present (or gone): its subtree is passed over.
        skip_ = true;
    }
}
