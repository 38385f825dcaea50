// World events: delivery to the components and the game shell, the entity event codes that walk a subtree,
// the sweeps over the entity table and the initial copies of the tree.

#include "engine/world/world.h"

#include "engine/host/services/core_render.h"

#include <algorithm>

namespace
{

// The resource variables that a rebind passes through the empty text and back, by kind.
struct RebindStep
{
    const char* kinds[3];
    const char* variables[2];
};

const RebindStep REBIND_STEPS[] = {
    {{"Model", nullptr, nullptr}, {"model", nullptr}},
    {{"Billboard2D", "Billboard3D", "Spot"}, {"image", nullptr}},
    {{"Label2D", "Label3D", nullptr}, {"text", nullptr}},
    {{"SkeletonAnimation", nullptr, nullptr}, {"animation", nullptr}},
    {{"Sound", "Film", nullptr}, {"sample", nullptr}},
    {{"ParticleEmitter", nullptr, nullptr}, {"particle", nullptr}},
    {{"Film", nullptr, nullptr}, {"film", "subtitles"}},
};

// Visits each child of parent in list order. Handlers run inside visit and may add children, edit records
// or destroy entities: each of these moves the World's count of name changes, and only then is the parent
// fetched again by handle and its child list read again (a list is only ever appended to, so the index
// stands). While the count stands, the list read before is the list.
template <typename Visit> void VisitChildren(const World& world, EntityHandle parent, Visit visit)
{
    const Entity* current = world.GetEntity(parent);
    const uint8_t* slots = nullptr;
    uint32_t count = 0;
    if (current == nullptr || !current->ChildSlots(slots, count))
    {
        return;
    }
    uint32_t changes = world.NameChanges();
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint16_t slot = Entity::ChildSlotAt(slots, i);
        Entity* child = slot != 0 ? world.GetEntity(static_cast<EntityHandle>(slot) << 16) : nullptr;
        if (child != nullptr)
        {
            visit(child);
        }
        if (world.NameChanges() != changes)
        {
            current = world.GetEntity(parent);
            if (current == nullptr || !current->ChildSlots(slots, count))
            {
                return;
            }
            changes = world.NameChanges();
        }
    }
}

} // namespace

void World::PostEvent(WorldEvent* event)
{
    if (event == nullptr)
    {
        return;
    }
    if (event->kind == EVENT_NOTICE || event->kind == EVENT_PRESENT || event->kind == EVENT_UNPRESENT)
    {
        Entity* receiver = GetEntity(event->receiver);
        if (receiver == nullptr)
        {
            return;
        }
        receiver->NotifyComponents(*event);
        if (event->kind != EVENT_NOTICE)
        {
            PostToGameShell(event);
        }
    }
}

void World::NotifyEntity(EntityHandle handle)
{
    const LentEvent event(spare_events_, EVENT_NOTICE, handle);
    PostEvent(event.Get());
}

void World::SendEntityEvent(EntityHandle entity, int code, int argument)
{
    (void)argument;
    SendEntityEvent(GetEntity(entity), code);
}

void World::SendEntityEvent(Entity* entity, int code)
{
    if (entity != nullptr)
    {
        WalkEntityEvent(entity, code);
    }
}

void World::RebindVariables(Entity* entity, const char* const* names, int count)
{
    const EntityHandle handle = entity->GetHandle();
    EngineString saved[2];
    const EngineString empty;
    for (int i = 0; i < count; ++i)
    {
        GetVariable(handle, names[i], &saved[i]);
        SetVariable(handle, names[i], &empty);
    }
    NotifyEntity(handle);
    for (int i = 0; i < count; ++i)
    {
        SetVariable(handle, names[i], &saved[i]);
    }
}

bool World::ClearChangedOfIdleNotice(Entity* entity)
{
    // A build being presented is walked whole after its first pack loads, while most of its entities wait
    // for their nodes: their handlers would skip the notice after clearing the bit, so the bit is cleared
    // without the delivery. The handles and kinds are read once; an entity with more components than are
    // kept here is notified as usual.
    const uint32_t MOST_KEPT = 16;
    const uint32_t count = entity->GetComponentCount();
    if (entity->GetNode() != 0 || count > MOST_KEPT)
    {
        return false;
    }
    ComponentHandle handles[MOST_KEPT];
    ComponentType* kinds[MOST_KEPT];
    for (uint32_t slot = 0; slot < count; ++slot)
    {
        handles[slot] = entity->GetComponentHandle(slot);
        kinds[slot] = GetComponentType(handles[slot] >> 16);
        if (kinds[slot] != nullptr && !kinds[slot]->IdleNoticeOnlyClearsChanged())
        {
            return false;
        }
    }
    for (uint32_t slot = 0; slot < count; ++slot)
    {
        if (kinds[slot] != nullptr)
        {
            kinds[slot]->SetChanged(handles[slot] & 0xFFFF, false);
        }
    }
    return true;
}

void World::WalkNotice(Entity* entity)
{
    const EntityHandle handle = entity->GetHandle();
    if (entity->GetFlag(FLAG_PRESENT_INHERITED) && !ClearChangedOfIdleNotice(entity))
    {
        NotifyEntity(handle);
    }
    VisitChildren(*this, handle, [this](Entity* child) { WalkNotice(child); });
}

void World::WalkEntityEvent(Entity* entity, int code, const PresenceAbove* above)
{
    if (code == ENTITY_EVENT_NOTICE_PRESENT)
    {
        WalkNotice(entity);
        return;
    }
    // Handlers run inside the steps: the entity is fetched again by handle before its children are walked.
    const EntityHandle handle = entity->GetHandle();
    PresenceAbove presence{false, presence_flag_changes_};
    switch (code)
    {
    case ENTITY_EVENT_PRESENCE:
        presence.present =
            above != nullptr && above->flag_changes == presence_flag_changes_
                ? above->present && (entity->GetFlag(FLAG_PRESENT) || entity->GetFlag(FLAG_CAMERA_CHAIN))
                : entity->GetInheritedFlag(FLAG_PRESENT);
        entity->SetFlag(FLAG_PRESENT_INHERITED, presence.present);
        break;
    case ENTITY_EVENT_SHOWN:
        entity->SetFlag(FLAG_SHOW_INHERITED, entity->GetInheritedFlag(FLAG_SHOW));
        break;
    case ENTITY_EVENT_ACTIVITY:
        entity->SetFlag(FLAG_ACTIVE_INHERITED, entity->GetInheritedFlag(FLAG_ACTIVE));
        break;
    case ENTITY_EVENT_PRESENT_ANIMATED:
    case ENTITY_EVENT_UNPRESENT_ANIMATED:
        if (entity->GetFlag(FLAG_PRESENT_INHERITED) && (entity->FindComponentByName("SkeletonAnimation") != COMPONENT_NONE ||
                                                         entity->FindComponentByName("Bone") != COMPONENT_NONE))
        {
            WorldEvent event(code == ENTITY_EVENT_PRESENT_ANIMATED ? EVENT_PRESENT : EVENT_UNPRESENT, "", "", 0,
                             handle);
            PostEvent(&event);
        }
        break;
    case ENTITY_EVENT_RESTORE_FLAGS:
        for (int flag = 0; flag <= FLAG_CAMERA_CHAIN; ++flag)
        {
            Entity* current = GetEntity(handle);
            if (current != nullptr)
            {
                current->SetFlag(flag, current->GetFlag(flag + FLAG_INITIAL_FIRST));
            }
        }
        break;
    case ENTITY_EVENT_RELOAD_RESOURCES:
        for (const RebindStep& step : REBIND_STEPS)
        {
            Entity* current = GetEntity(handle);
            bool has_kind = false;
            for (const char* kind : step.kinds)
            {
                has_kind = has_kind || (kind != nullptr && current != nullptr &&
                                        current->FindComponentByName(kind) != COMPONENT_NONE);
            }
            if (has_kind)
            {
                RebindVariables(current, step.variables, step.variables[1] ? 2 : 1);
            }
        }
        break;
    default:
        break;
    }
    VisitChildren(*this, handle,
                  [&](Entity* child)
                  { WalkEntityEvent(child, code, code == ENTITY_EVENT_PRESENCE ? &presence : nullptr); });
}

void World::SweepEntities(int code)
{
    if (code == 7)
    {
        present_.clear();
    }
    for (size_t slot = 1; slot < entities_.size(); ++slot)
    {
        Entity* entity = entities_[slot];
        if (entity == nullptr)
        {
            continue;
        }
        switch (code)
        {
        case 5:
            if (!entity->GetInheritedFlag(FLAG_PRESENT))
            {
                entity->SetFlag(FLAG_PRESENT_INHERITED, false);
            }
            entity = entities_[slot];
            if (entity != nullptr && entity->GetNode() != 0 && !isNodeValid(entity->GetNode()))
            {
                entity->SetNode(0);
            }
            break;
        case 7:
            if (entity->GetFlag(FLAG_PRESENT_INHERITED))
            {
                present_.push_back(entity->GetHandle());
            }
            break;
        case 16:
            if (entity->GetNode() != 0 && entity->FindComponentByName("Light") != COMPONENT_NONE)
            {
                entity->SetComponentsChanged(true);
                NotifyEntity(entity->GetHandle());
            }
            break;
        default:
            break;
        }
    }
}

void World::RemovePresent(EntityHandle handle)
{
    if (destroying_tree_)
    {
        // The whole tree goes: erasing each entity from the front of the list moved all the rest every
        // time. DestroyTree drops the entries of the entities that went in one pass afterwards.
        return;
    }
    auto found = std::find(present_.begin(), present_.end(), handle);
    if (found != present_.end())
    {
        present_.erase(found);
    }
}

void World::MarkCameraChain(EntityHandle camera)
{
    const bool mark = camera == frame_camera_;
    for (Entity* entity = GetEntity(camera); entity != nullptr; entity = entity->GetParent())
    {
        entity->SetFlag(FLAG_CAMERA_CHAIN, mark);
    }
}

void World::UpdateEntityTransform(EntityHandle handle)
{
    // The chain from the root down, so that each node's parent is current first.
    std::vector<EntityHandle> chain;
    for (Entity* entity = GetEntity(handle); entity != nullptr && chain.size() <= 0xFFFF; entity = entity->GetParent())
    {
        chain.push_back(entity->GetHandle());
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        Entity* entity = GetEntity(*it);
        if (entity == nullptr || entity->GetNode() == 0)
        {
            continue;
        }
        for (uint32_t kind_index : {KIND_INDEX_NODE2D, KIND_INDEX_NODE3D})
        {
            ComponentHandle component = COMPONENT_NONE;
            entity = GetEntity(*it);
            if (entity != nullptr && entity->FindComponent(kind_index, &component) != nullptr)
            {
                WorldEvent notice(EVENT_NOTICE, "", "", 0, *it);
                SendComponentMessage(MSG_REFRESH, component, &notice);
            }
        }
        entity = GetEntity(*it);
        if (entity != nullptr && entity->GetNode() != 0)
        {
            updateNode(entity->GetNode());
        }
    }
}

void World::StoreInitialValues(Entity* entity)
{
    if (entity == nullptr)
    {
        return;
    }
    const EntityHandle handle = entity->GetHandle();
    for (int flag = 0; flag <= FLAG_CAMERA_CHAIN; ++flag)
    {
        entity->SetFlag(flag + FLAG_INITIAL_FIRST, entity->GetFlag(flag));
    }
    entity->StoreAttributeInitials();
    Entity* child = nullptr;
    for (uint32_t i = 0; (entity = GetEntity(handle)) != nullptr && entity->ListedChild(i, child); ++i)
    {
        StoreInitialValues(child);
    }
}

void World::RestoreInitialValues(Entity* entity)
{
    if (entity == nullptr)
    {
        return;
    }
    const EntityHandle handle = entity->GetHandle();
    entity->RestoreAttributeInitials();
    Entity* child = nullptr;
    for (uint32_t i = 0; (entity = GetEntity(handle)) != nullptr && entity->ListedChild(i, child); ++i)
    {
        RestoreInitialValues(child);
    }
}
