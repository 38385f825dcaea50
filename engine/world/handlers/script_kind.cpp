/*
 * Posts a kind's script calls to the game shell in two stages: a handle without an owner posts the
 * Main call and broadcasts the event, and a handle with an owner posts the Entity call.
 */
#include "engine/world/handlers/script_kind.h"

#include "engine/world/entity.h"
#include "engine/world/world.h"

void ScriptComponentType::OnMessage(int message, ComponentHandle handle, WorldEvent* event)
{
    if (event == nullptr || event->kind != EVENT_CALL || GetInstanceCount() == 0)
        return;
    World& world = GetWorld();
    Entity* owner = GetInstanceOwner(handle);
    if (owner == nullptr)
    {
        // Kind index in the high 16 bits, instance 0 in the low: kind 5 gives 0x50000.
        Entity* first = GetInstanceOwner(GetKindIndex() << 16);
        event->name = EngineString::Format("%sMain", GetName().CStr());
        event->receiver = first != nullptr ? first->GetHandle() : 0;
        world.PostToGameShell(event);
        event->name = EngineString::Format("%sEntity", GetName().CStr());
        Broadcast(message, event);
        return;
    }
    if (owner->GetFlag(FLAG_PRESENT_INHERITED) && owner->GetFlag(FLAG_ACTIVE_INHERITED))
    {
        event->receiver = owner->GetHandle();
        world.PostToGameShell(event);
    }
}
