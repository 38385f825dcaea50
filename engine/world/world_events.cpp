// World events: delivery to the components and the game shell, the entity event codes that walk a subtree,
// the sweeps over the entity table and the initial copies of the tree.

#include "engine/world/world.h"

#include "engine/host/services/core_render.h"
#include "engine/world/entity_walk.h"

#include <algorithm>

namespace
{

// The resource variables that a rebind passes through the empty text and back, by kind.
struct RebindStep
{
    // An entity matches the step when it has a component of one of these kinds; unused places are
    // null and skipped.
    const char* kinds[3];
    // A null second entry means the step rebinds one variable.
    const char* variables[2];
};

// The steps run from top to bottom. A kind may stand in two of them: an entity with a Film has
// "sample" rebound first, then "film" and "subtitles" together in one round.
const RebindStep REBIND_STEPS[] = {
    {{"Model", nullptr, nullptr}, {"model", nullptr}},
    {{"Billboard2D", "Billboard3D", "Spot"}, {"image", nullptr}},
    {{"Label2D", "Label3D", nullptr}, {"text", nullptr}},
    {{"SkeletonAnimation", nullptr, nullptr}, {"animation", nullptr}},
    {{"Sound", "Film", nullptr}, {"sample", nullptr}},
    {{"ParticleEmitter", nullptr, nullptr}, {"particle", nullptr}},
    {{"Film", nullptr, nullptr}, {"film", "subtitles"}},
};

} // namespace

// Delivers at once, before returning. Notice, present and unpresent events go to the receiver's
// components; an event of another kind, a null event or a receiver that is gone has no effect.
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
        // The game shell hears of presence changes after the components have handled them; plain
        // notices stay inside the entity.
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

// The handle form passes on whatever GetEntity finds, so a null entity ends here without a walk.
void World::SendEntityEvent(Entity* entity, int code)
{
    if (entity != nullptr)
    {
        WalkEntityEvent(entity, code);
    }
}

// Empties the named variables, lets the components see them empty through a notice, then writes
// the saved values back, so that each value arrives as a change. At most two names fit, the size
// of the saved array. Handlers run during the notice, so the entity pointer is used just once, to
// take the handle.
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

// Returns true when clearing the changed bits has stood in for the whole notice. On false nothing
// has been altered, and the caller has to deliver the notice itself.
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
        // A component handle carries the kind index in its upper 16 bits and the instance index in
        // its lower 16: 0x00050002 is instance 2 of kind 5.
        kinds[slot] = GetComponentType(handles[slot] >> 16);
        // Every kind is asked before the first bit is cleared. One kind that needs the real notice
        // sends the whole entity down the usual way, with its changed bits still set for the
        // handlers.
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

void World::NoticeStep(Entity* entity)
{
    // Presence is tested first, so an entity that is not present keeps its changed bits and gets
    // no notice.
    if (entity->GetFlag(FLAG_PRESENT_INHERITED) && !ClearChangedOfIdleNotice(entity))
    {
        NotifyEntity(entity->GetHandle());
    }
}

// Sets one inherited flag during a walk. When the value is clear and inherited_ already records
// this slot as clear below for the kind, it returns false and leaves the flag untouched. An entity
// handle has its table slot in the upper 16 bits.
bool World::InheritStep(Entity* entity, int kind)
{
    const bool value = InheritedFlag(*entity, kind);
    if (!value && inherited_.IsClearBelow(entity->GetHandle() >> 16, kind))
    {
        return false;
    }
    entity->SetFlag(InheritedFlagOfKind(kind), value);
    return true;
}

void World::EventStep(Entity* entity, int code)
{
    // Handlers run inside the steps: the entity is fetched again by handle after each.
    const EntityHandle handle = entity->GetHandle();
    switch (code)
    {
    case ENTITY_EVENT_PRESENT_ANIMATED:
    case ENTITY_EVENT_UNPRESENT_ANIMATED:
        // Entities that are not present are passed over, as are those with neither a
        // SkeletonAnimation nor a Bone; for the rest the event goes to the components and then the
        // game shell.
        if (entity->GetFlag(FLAG_PRESENT_INHERITED) &&
            (entity->FindComponentByName("SkeletonAnimation") != COMPONENT_NONE ||
             entity->FindComponentByName("Bone") != COMPONENT_NONE))
        {
            WorldEvent event(code == ENTITY_EVENT_PRESENT_ANIMATED ? EVENT_PRESENT : EVENT_UNPRESENT, "", "",
                             0, handle);
            PostEvent(&event);
        }
        break;
    case ENTITY_EVENT_RESTORE_FLAGS:
        // The reverse of the flag copy in StoreInitialValues: flag n is set from its initial copy
        // at n + FLAG_INITIAL_FIRST, for every n from 0 to FLAG_CAMERA_CHAIN inclusive.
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
            // The rebind of the step before ran handlers, which may have removed the entity or its
            // components, so both are looked up afresh for each step.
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
}

// Chooses the walk for a code. Notices and the codes left to EventStep visit the tree with a step
// that always returns true; presence, shown and activity share one walk that differs in the flag
// kind alone and also does work after the visits, through MarkClearBelowIfSo.
void World::WalkEntityEvent(Entity* entity, int code)
{
    int kind = -1;
    switch (code)
    {
    case ENTITY_EVENT_NOTICE_PRESENT:
        WalkEntityTree(*this, entity,
                       [this](Entity* visited)
                       {
                           NoticeStep(visited);
                           return true;
                       });
        return;
    case ENTITY_EVENT_PRESENCE:
        kind = INHERITED_PRESENCE;
        break;
    case ENTITY_EVENT_SHOWN:
        kind = INHERITED_SHOWN;
        break;
    case ENTITY_EVENT_ACTIVITY:
        kind = INHERITED_ACTIVITY;
        break;
    default:
        WalkEntityTree(*this, entity,
                       [this, code](Entity* visited)
                       {
                           EventStep(visited, code);
                           return true;
                       });
        return;
    }
    // Each entity finds its inherited flag from its parent's, found just before it in the walk.
    WalkEntityTree(
        *this, entity, [this, kind](Entity* visited) { return InheritStep(visited, kind); },
        [this, kind](EntityHandle handle) { MarkClearBelowIfSo(handle, kind); });
}

// Runs one action over the entity table in slot order, starting at slot 1. Codes 5, 7 and 16 have
// an action; another code changes nothing. The table's size is read again on each turn, since the
// actions can run handlers.
void World::SweepEntities(int code)
{
    if (code == 7)
    {
        // The list is rebuilt from the flags, so the old entries go first; otherwise each present
        // entity would be listed twice.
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
            // The slot is read again after the flag change instead of relying on the old pointer;
            // a node that is no longer valid is then dropped from the entity.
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
                // Marked as changed before the notice, so that the handlers find the change when
                // it arrives.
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
        // Erasing keeps the order of the remaining entries; a handle that is not listed is
        // ignored.
        present_.erase(found);
    }
}

// Sets or clears the flag from the camera up to the root, depending on whether the handle is this
// frame's camera. frame_camera_ must therefore be assigned before the call.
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
    // Gathers at most 65536 handles, so the loop ends even if the parents formed a ring. Handles
    // are kept rather than pointers because the refresh messages below run handlers.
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
        // The node components are refreshed before updateNode, so that the node is updated with
        // their current values.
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
        // A handler may have removed the entity or its node, so both are checked again.
        entity = GetEntity(*it);
        if (entity != nullptr && entity->GetNode() != 0)
        {
            updateNode(entity->GetNode());
        }
    }
}

void World::StoreInitialValues(Entity* entity)
{
    WalkEntityTree(*this, entity,
                   [](Entity* visited)
                   {
                       // Copies each live flag n to n + FLAG_INITIAL_FIRST, the place from which
                       // ENTITY_EVENT_RESTORE_FLAGS reads it back.
                       for (int flag = 0; flag <= FLAG_CAMERA_CHAIN; ++flag)
                       {
                           visited->SetFlag(flag + FLAG_INITIAL_FIRST, visited->GetFlag(flag));
                       }
                       visited->StoreAttributeInitials();
                       return true;
                   });
}

// Brings back the attributes alone; the flags return through ENTITY_EVENT_RESTORE_FLAGS.
void World::RestoreInitialValues(Entity* entity)
{
    WalkEntityTree(*this, entity,
                   [](Entity* visited)
                   {
                       visited->RestoreAttributeInitials();
                       return true;
                   });
}
