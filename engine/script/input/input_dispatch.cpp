/*
 * Turns raw input texts into script handler runs on entities. A click text is first classified,
 * then offered to the clicked entity and its parents, and last to the carried object or the
 * cursor; crossings climb the same way without that last step, and key or motion input goes to one
 * receiver. All three dispatchers first ask IsUserEnabled, which needs both counters at exactly 1,
 * so every disable must be matched by an enable. A handler is spawned, given the event's values
 * and then executed, all within the dispatching call.
 */
#include "engine/script/input/input_dispatch.h"

#include "engine/script/input/cursor_registers.h"
#include "engine/script/machine/script_machine.h"
#include "engine/world/world.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{
const int FLAG_EFFECTIVELY_ACTIVE = 3;

// The number after the word, read as a "%d" scan would; false when there is no number.
bool NumberAfter(const char* text, const char* word, int32_t* out)
{
    const char* at = std::strstr(text, word);
    if (at == nullptr)
        return false;
    const char* start = at + std::strlen(word);
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(start, &end, 10);
    // No digits were consumed, as in "MOUSEX_abc", so the output keeps the caller's value.
    if (end == start)
        return false;
    // Out of range clamps, where a "%d" scan would leave an undefined value.
    *out = value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
    return true;
}

// The text is not terminated at length, so the lengths are compared too; a mere prefix of the word
// does not match.
bool IsWord(const char* text, size_t length, const char* word)
{
    return std::strlen(word) == length && std::strncmp(text, word, length) == 0;
}
} // namespace

InputDispatch::InputDispatch(World& world, ScriptMachine& machine, CursorRegisters& cursor)
    : world_(world), machine_(machine), cursor_(cursor)
{
}

void InputDispatch::ResetInputState()
{
    user_enabled_ = 1;
    sysuser_enabled_ = 1;
    tell_.mode = TELL_BOTH;
    tell_.speed = 0;
    tell_.waiting = 0;
    tell_.time_limit = 0;
    tell_.waiting_process = -1;
    tell_taken_input_ = false;
}

void InputDispatch::EnableSystemInput()
{
    // The counter climbs back towards 1 and stops there. A surplus enable must not leave it at 2,
    // because IsUserEnabled would then read input as off.
    if (sysuser_enabled_ < 1)
    {
        ++sysuser_enabled_;
        return;
    }
    machine_.Printer().ScriptPrint("sysuser_enabled to (%d) - corrected to 1\n", sysuser_enabled_ + 1);
    sysuser_enabled_ = 1;
}

// Nested calls are told apart by the result: 1 to 0 returns true, 0 to -1 returns false. On the
// way back, EndUserDisable returns false for -1 to 0 and true for 0 to 1. Each call also hides or
// shows the cursor once, which keeps its hide count in step.
bool InputDispatch::BeginUserDisable()
{
    const bool was_enabled = user_enabled_ == 1;
    --user_enabled_;
    cursor_.HideCursor();
    return was_enabled;
}

bool InputDispatch::EndUserDisable()
{
    const bool was_disabled = user_enabled_ == 0;
    if (user_enabled_ >= 1)
    {
        machine_.Printer().ScriptPrint("user_enabled to (%d) - corrected to 1\n", user_enabled_ + 1);
        user_enabled_ = 1;
    }
    else
    {
        ++user_enabled_;
    }
    cursor_.ShowCursor();
    return was_disabled;
}

uint32_t InputDispatch::ClassifyMouseEvent(const char* text)
{
    if (text == nullptr)
        return 0;
    while (*text == ' ')
        ++text;
    if (*text == '\0')
        return 0;
    const char* position = std::strstr(text, "MOUSEX_");
    if (position == nullptr || position == text)
        return 0;
    // At least 1 here, since the position is past the start, so reading length - 1 is valid.
    // "MOUSELEFT_UP MOUSEX_10" gives 13, then 12 without the space, and matches HANDLER_USE.
    size_t length = static_cast<size_t>(position - text);
    if (text[length - 1] == ' ')
        --length;
    if (IsWord(text, length, "MOUSELEFT_UP"))
        return HANDLER_USE;
    if (IsWord(text, length, "MOUSERIGHT_UP"))
        return HANDLER_INFO;
    return HANDLER_EVENT;
}

void InputDispatch::ParseMousePosition(int32_t* x, int32_t* y, const char* text)
{
    if (text == nullptr)
        return;
    NumberAfter(text, "MOUSEX_", x);
    NumberAfter(text, "MOUSEY_", y);
}

bool InputDispatch::TakesInput(EntityHandle entity)
{
    const Entity* found = world_.GetEntity(entity);
    return found != nullptr && found->GetFlag(FLAG_EFFECTIVELY_ACTIVE) &&
           machine_.IsInInputGroup(entity, nullptr);
}

bool InputDispatch::RunInputHandler(EntityHandle entity, uint32_t kind, int32_t x, int32_t y,
                                    const char* text, const char* sender)
{
    const int16_t index = machine_.SpawnInputHandler(entity, kind);
    if (index < 0)
        return false;
    // The position, text and sender must be in the process before ExecuteProcess, because the
    // handler starts running inside that call.
    machine_.SetProcessMouse(index, x, y);
    if (text != nullptr)
        machine_.SetProcessEventText(index, text);
    machine_.SetProcessSender(index, sender);
    machine_.ExecuteProcess(index);
    return true;
}

int InputDispatch::DispatchCursorPresent(EntityHandle target, int32_t x, int32_t y, const char* text)
{
    // Switched-off input counts as taken, so the caller does not see the click as unhandled.
    if (!IsUserEnabled())
        return 1;
    uint32_t mouse_kind = 0;
    uint32_t with_kind = 0;
    const uint32_t kind = ClassifyMouseEvent(text);
    switch (kind)
    {
    case HANDLER_USE:
        mouse_kind = HANDLER_USEMOUSE;
        with_kind = HANDLER_USEWITH;
        break;
    case HANDLER_INFO:
        mouse_kind = HANDLER_INFOMOUSE;
        with_kind = HANDLER_INFOWITH;
        break;
    case HANDLER_EVENT:
        mouse_kind = HANDLER_EVENTMOUSE;
        with_kind = HANDLER_EVENTWITH;
        break;
    default:
        return 0;
    }
    const bool carrying = cursor_.GetObjectOnMouse() != 0;
    if (target != 0)
    {
        // The sender stays the clicked entity even when a parent's handler runs, so a shared
        // parent handler can tell which child was hit.
        const EngineString sender = world_.GetEntityPath(target);
        // The parent chain is finite, but a guard keeps a damaged tree from looping.
        int depth = 0;
        for (EntityHandle entity = target; entity != 0 && depth < 1000;
             entity = world_.GetParent(entity), ++depth)
        {
            if (TakesInput(entity) &&
                RunInputHandler(entity, carrying ? with_kind : kind, x, y, text, sender.CStr()))
                return 1;
        }
    }
    // Nothing up the chain took the click, or there was no target. The fallback entity gets the
    // MOUSE form of the kind and is its own sender.
    const EntityHandle handler = carrying ? cursor_.GetObjectOnMouse() : cursor_.GetCursorEntity();
    if (handler == 0 || !TakesInput(handler))
        return 0;
    const EngineString own_path = world_.GetEntityPath(handler);
    RunInputHandler(handler, mouse_kind, x, y, text, own_path.CStr());
    return 1;
}

void InputDispatch::DispatchCursorInOut(EntityHandle entity, int32_t x, int32_t y, uint32_t kind)
{
    if (!IsUserEnabled() || entity == 0)
        return;
    const EngineString sender = world_.GetEntityPath(entity);
    int depth = 0;
    for (EntityHandle at = entity; at != 0 && depth < 1000; at = world_.GetParent(at), ++depth)
    {
        // A null text leaves the process event text unset. The first handler found ends the climb,
        // so parents further up do not see the crossing.
        if (TakesInput(at) && RunInputHandler(at, kind, x, y, nullptr, sender.CStr()))
            return;
    }
}

void InputDispatch::DispatchInputEvent(EntityHandle receiver, int32_t x, int32_t y, const char* text,
                                       uint32_t kind)
{
    // The receiver alone is asked; its parents are not tried when it takes no input or has no
    // handler.
    if (!IsUserEnabled() || receiver == 0 || !TakesInput(receiver))
        return;
    const EngineString sender = world_.GetEntityPath(receiver);
    RunInputHandler(receiver, kind, x, y, text, sender.CStr());
}
