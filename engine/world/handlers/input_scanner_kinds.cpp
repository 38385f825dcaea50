// The key and motion scanners: the frame's input event readdressed to each scanning entity.

#include "engine/world/handlers/input_scanner_kinds.h"

#include "engine/world/entity.h"
#include "engine/world/world.h"

void InputScannerKind::Apply(int message, int event_kind, ComponentHandle handle, Entity& owner,
                             uint8_t* data)
{
    // Notices and presence change nothing: the scanners have no values.
    (void)message;
    (void)event_kind;
    (void)handle;
    (void)owner;
    (void)data;
}

void InputScannerKind::OnInputEvent(int message, ComponentHandle handle, WorldEvent& event)
{
    (void)message;
    const Entity* owner = GetInstanceOwner(handle);
    if (event.kind != event_kind_ || owner == nullptr || owner->GetNode() == 0)
    {
        return;
    }
    WorldEvent passed(event.kind, event.name, event.message, 0, owner->GetHandle());
    GetWorld().PostToGameShell(&passed);
}
