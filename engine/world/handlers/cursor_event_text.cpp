/*
 * Joins the frame's input texts into the one string that the cursor kinds attach to their events.
 */
#include "engine/world/handlers/cursor_event_text.h"

#include "engine/host/services/core_render.h"
#include "engine/host/services/input/keyboard_input.h"
#include "engine/host/services/input/mouse_input.h"
#include "engine/world/world.h"

EngineString CursorEventText(const World& world)
{
    const CoreRender* core = world.GetCore();
    const KeyboardInput* keyboard = core != nullptr ? core->GetKeyboard() : nullptr;
    const MouseInput* mouse = core != nullptr ? core->GetMouse() : nullptr;
    const EngineString keys = keyboard != nullptr ? keyboard->GetEventText() : EngineString();
    const EngineString buttons = mouse != nullptr ? mouse->GetButtonText() : EngineString();
    const EngineString position = mouse != nullptr ? mouse->GetEventText() : EngineString();
    // The two separating spaces stay even when all three texts are empty, so an empty result
    // cannot serve as the test for no input.
    return EngineString::Format("%s %s %s", keys.CStr(), buttons.CStr(), position.CStr());
}
