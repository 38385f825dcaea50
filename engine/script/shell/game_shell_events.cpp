// The World's events to the game shell, and the cursor move of every frame.

#include "engine/script/shell/game_shell.h"

#include "engine/host/base/engine_log.h"
#include "engine/host/services/core_render.h"
#include "engine/world/cursor_picking.h"
#include "engine/world/world.h"

namespace
{
// Entity messages and presence events are logged from this game log level on.
const int EVENT_LOG_LEVEL = 5;
} // namespace

// Sends each event kind to the part that handles it: presence events start entity handlers, calls
// run a script function at once, and messages, keys and mouse events go to the input dispatch.
// Other kinds are ignored.
void GameShell::HandleEvent(WorldEvent& event)
{
    // Events arrive inside a script's instruction as well as between frames.
    const ScriptMachine::NestedRun nested(machine_);
    const EntityHandle receiver = event.receiver;
    switch (event.kind)
    {
    case EVENT_PRESENT:
    case EVENT_UNPRESENT:
    {
        const bool present = event.kind == EVENT_PRESENT;
        if (LogLevel() >= EVENT_LOG_LEVEL)
            EngineLog(0, present ? "EVENT_PRESENT Receiver:%s" : "EVENT_UNPRESENT Receiver:%s",
                      world_.GetEntityPath(receiver).CStr());
        // While unpresented_ is set, as during the whole-game sequences, a presence event starts
        // no handler and kills no process.
        if (unpresented_)
            return;
        // The stop handler is spawned before the receiver's processes are killed. PresentAll and
        // UnpresentAll pass false as the last argument and call ExecutePlannedProcesses
        // themselves; no such call follows here.
        machine_.SpawnEntityHandler(receiver, present ? HANDLER_RUN : HANDLER_STOP, true);
        if (!present)
            machine_.KillEntityProcesses(receiver);
        return;
    }
    case EVENT_CALL:
        // The result is dropped, so a receiver without a script function of that name is skipped
        // silently. The null sender leaves the process's sender unset.
        RunEntityFunction(receiver, event.name.CStr(), nullptr);
        return;
    case EVENT_MESSAGE_ENTITY:
        if (LogLevel() >= EVENT_LOG_LEVEL)
            EngineLog(0, "EVENT_MESSAGE_ENTITY Name:%s Message:%s Sender:%s Receiver:%s", event.name.CStr(),
                      event.message.CStr(), world_.GetEntityPath(event.sender).CStr(),
                      world_.GetEntityPath(receiver).CStr());
        input_.HandleInputEvent(event);
        return;
    case EVENT_KEY:
    case EVENT_MOUSE:
        input_.HandleInputEvent(event);
        return;
    default:
        return;
    }
}

void GameShell::UpdateCursor()
{
    // Without a scanner neither the hotspot name nor the position is touched.
    if (FindCursorScanner(world_) == nullptr)
        return;
    // Set before the mouse is checked, so the name is updated even when there is no core or mouse.
    // With nothing hit the name is empty.
    cursor_.SetHotspotName(HotspotPath().CStr());
    CoreRender* core = world_.GetCore();
    if (core == nullptr || core->GetMouse() == nullptr)
        return;
    int32_t x = 0;
    int32_t y = 0;
    InputDispatch::ParseMousePosition(&x, &y, world_.GetInputText().mouse_text.CStr());
    cursor_.MoveCursor(x, y);
}

EngineString GameShell::HotspotPath()
{
    const EntityHandle hotspot = GetCursorHotspot(world_);
    return hotspot != 0 ? world_.GetEntityPath(hotspot) : EngineString();
}
