// The inherited flags of the entities as the World finds them, from what it knows of the nearest ancestors,
// and the clear subtrees that walks leave out.

#include "engine/world/world.h"

namespace
{

// The parent chain is climbed by parent slot; the limit keeps a damaged chain from looping (no chain of
// living entities is longer than the table).
const uint32_t MOST_STEPS = 0xFFFF;

uint32_t SlotOf(const Entity& entity)
{
    return entity.GetHandle() >> 16;
}

} // namespace

bool World::InheritedFlag(const Entity& entity, int kind)
{
    // Up the chain to the first entity whose value is known or whose own setting fails, or past the root.
    // Every entity passed on the way holds its setting, so each takes the value found, and is known after.
    bool value = true;
    uint32_t passed = 0;
    for (const Entity* at = &entity; at != nullptr; at = at->GetParent(), ++passed)
    {
        if (passed > MOST_STEPS)
        {
            return true;
        }
        if (inherited_.Find(SlotOf(*at), kind, value))
        {
            break;
        }
        if (!at->HasOwnSetting(kind))
        {
            value = false;
            inherited_.Keep(SlotOf(*at), kind, false);
            break;
        }
    }
    const Entity* at = &entity;
    for (uint32_t i = 0; i < passed && at != nullptr; ++i, at = at->GetParent())
    {
        inherited_.Keep(SlotOf(*at), kind, value);
    }
    return value;
}

void World::KeepInheritedFlag(const Entity& entity, int kind, bool value)
{
    inherited_.Keep(SlotOf(entity), kind, value);
}

void World::NoteSettingChange(const Entity& entity, int kind)
{
    if (!entity.GetFlag(FLAG_HAS_CHILD_LIST))
    {
        // No entity rests on one without children.
        inherited_.Forget(SlotOf(entity), kind);
        return;
    }
    // What is known of the entities below changes, and it is not told apart from what is known elsewhere;
    // the parent's value rests only on the entities above it.
    const Entity* parent = entity.GetParent();
    inherited_.ForgetAllBut(kind, parent != nullptr ? SlotOf(*parent) : 0);
}

void World::NoteInheritedFlagRaised(const Entity& entity, int kind)
{
    // An entity without the mark has no ancestor with it: the climb ends there.
    uint32_t steps = 0;
    for (const Entity* at = &entity; at != nullptr && steps <= MOST_STEPS; at = at->GetParent(), ++steps)
    {
        const uint32_t slot = SlotOf(*at);
        if (!inherited_.IsClearBelow(slot, kind))
        {
            return;
        }
        inherited_.SetClearBelow(slot, kind, false);
    }
}

void World::MarkClearBelowIfSo(EntityHandle handle, int kind)
{
    const Entity* entity = GetEntity(handle);
    if (entity == nullptr || entity->GetFlag(InheritedFlagOfKind(kind)) ||
        (kind == INHERITED_PRESENCE && entity->GetNode() != 0))
    {
        return;
    }
    const uint8_t* slots = nullptr;
    uint32_t count = 0;
    entity->ChildSlots(slots, count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint16_t slot = Entity::ChildSlotAt(slots, i);
        if (slot != 0 && GetEntity(static_cast<EntityHandle>(slot) << 16) != nullptr &&
            !inherited_.IsClearBelow(slot, kind))
        {
            return;
        }
    }
    inherited_.SetClearBelow(SlotOf(*entity), kind, true);
}
