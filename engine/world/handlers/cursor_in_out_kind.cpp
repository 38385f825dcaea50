// The CursorInOut kind: entering and leaving, from this scan's hit list against the previous one.

#include "engine/world/handlers/cursor_in_out_kind.h"

#include "engine/world/cursor_picking.h"
#include "engine/world/entity.h"
#include "engine/world/handlers/cursor_event_text.h"
#include "engine/world/world.h"

#include <vector>

namespace
{

// The same number as the code 0x0020 under which CreateKindObject makes this kind: 0x20 is 32.
const uint32_t KIND_INDEX_CURSOR_IN_OUT = 32;

} // namespace

// Goes from entity to component handle to data at each call, so the pointer is good only until
// something may change the world, such as a posted event.
uint8_t* CursorInOutKind::StateOf(EntityHandle entity)
{
    Entity* owner = GetWorld().GetEntity(entity);
    ComponentHandle handle = COMPONENT_NONE;
    if (owner == nullptr || owner->FindComponent(KIND_INDEX_CURSOR_IN_OUT, &handle) == nullptr)
    {
        return nullptr;
    }
    return GetInstanceData(handle);
}

// An empty path means the entity itself; any other path is searched from the world's root, not
// from the entity. The receiver is meaningful only when this returns true.
bool CursorInOutKind::ReceiverOf(EntityHandle entity, EntityHandle* receiver)
{
    const uint8_t* state = StateOf(entity);
    if (state == nullptr)
    {
        return false;
    }
    const EngineString path = ReadText(state, "receiver_path");
    if (path.IsEmpty())
    {
        *receiver = entity;
        return true;
    }
    const Entity* root = GetWorld().GetRoot();
    *receiver = root != nullptr ? Entity::HandleOf(root->FindChildByPath(path.CStr())) : 0;
    return *receiver != 0;
}

// Works in two steps: first the flags of all entities are updated from both hit lists, then events
// are sent where old and new differ. An entity only in the previous list ends with old true, new
// false and gets "CursorOut"; one only in the current list has old false, new true and gets
// "CursorIn"; one in both has true twice and gets nothing.
void CursorInOutKind::OnMessage(int message, ComponentHandle handle, WorldEvent* event)
{
    (void)message;
    (void)handle;
    World& world = GetWorld();
    const CursorScannerKind* scanner = FindCursorScanner(world);
    if (EventKindOf(event) != EVENT_CALL || scanner == nullptr)
    {
        return;
    }
    // Copies: the events run scripts, which may change the world. The state is fetched again for every step
    // for the same reason.
    const std::vector<EntityHandle> current = scanner->GetHits();
    const std::vector<EntityHandle> previous = scanner->GetPreviousHits();
    for (EntityHandle entity : previous)
    {
        if (uint8_t* state = StateOf(entity))
        {
            WriteBool(state, "@old_state", ReadBool(state, "@new_state"));
            WriteBool(state, "@new_state", false);
        }
    }
    // Must follow the loop above, which cleared the new flag of entities that are still under the
    // cursor.
    for (EntityHandle entity : current)
    {
        if (uint8_t* state = StateOf(entity))
        {
            WriteBool(state, "@new_state", true);
        }
    }
    const EngineString text = CursorEventText(world);
    for (EntityHandle entity : previous)
    {
        const uint8_t* state = StateOf(entity);
        // Still under the cursor but not yet reported as entered: the "CursorIn" below reports it.
        if (state == nullptr || ReadBool(state, "@old_state") == ReadBool(state, "@new_state") ||
            ReadBool(state, "@new_state"))
        {
            continue;
        }
        EntityHandle receiver = 0;
        if (ReceiverOf(entity, &receiver))
        {
            WorldEvent left(EVENT_MESSAGE_ENTITY, "CursorOut", text, entity, receiver);
            world.PostToGameShell(&left);
        }
        // An entity that left is missing from the next previous list, so the shift above would not
        // reach it; a leftover true would suppress its next "CursorIn".
        if (uint8_t* after = StateOf(entity))
        {
            WriteBool(after, "@old_state", false);
        }
    }
    // The old flag stays false here; the next scan's shift turns it true, which keeps "CursorIn"
    // from repeating.
    for (EntityHandle entity : current)
    {
        const uint8_t* state = StateOf(entity);
        if (state == nullptr || !ReadBool(state, "@new_state") || ReadBool(state, "@old_state"))
        {
            continue;
        }
        EntityHandle receiver = 0;
        if (ReceiverOf(entity, &receiver))
        {
            WorldEvent entered(EVENT_MESSAGE_ENTITY, "CursorIn", text, entity, receiver);
            world.PostToGameShell(&entered);
        }
    }
}
