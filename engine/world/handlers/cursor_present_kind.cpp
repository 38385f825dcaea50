// The CursorPresent kind's click events over the picked entities.

#include "engine/world/handlers/cursor_present_kind.h"

#include "engine/host/services/core_render.h"
#include "engine/host/services/input/keyboard_input.h"
#include "engine/host/services/input/mouse_input.h"
#include "engine/world/cursor_picking.h"
#include "engine/world/handlers/cursor_event_text.h"
#include "engine/world/world.h"

#include <vector>

namespace
{

// Whether the frame has a key or a button word to report.
bool HasPressText(const World& world)
{
    const CoreRender* core = world.GetCore();
    const KeyboardInput* keyboard = core != nullptr ? core->GetKeyboard() : nullptr;
    const MouseInput* mouse = core != nullptr ? core->GetMouse() : nullptr;
    return (keyboard != nullptr && !keyboard->GetEventText().IsEmpty()) ||
           (mouse != nullptr && !mouse->GetButtonText().IsEmpty());
}

} // namespace

void CursorPresentKind::OnMessage(int message, ComponentHandle handle, WorldEvent* event)
{
    (void)message;
    (void)handle;
    World& world = GetWorld();
    const CursorScannerKind* scanner = FindCursorScanner(world);
    if (EventKindOf(event) != EVENT_CALL || scanner == nullptr || !HasPressText(world))
    {
        return;
    }
    // A copy: the events run scripts, which may scan or change the world.
    const std::vector<EntityHandle> hits = scanner->GetHits();
    const EngineString text = CursorEventText(world);
    for (EntityHandle hit : hits)
    {
        WorldEvent click(EVENT_MESSAGE_ENTITY, "CursorPresent", text, hit, hit);
        world.PostToGameShell(&click);
    }
    if (hits.empty())
    {
        WorldEvent click(EVENT_MESSAGE_ENTITY, "CursorPresent", text, 0, 0);
        world.PostToGameShell(&click);
    }
}
