// The World's input events as the game shell hands them on: while a tell waits it takes every input text;
// otherwise keys and motion go to their receiver and the cursor messages to the click and in/out dispatch.

#include "engine/script/input/input_dispatch.h"
#include "engine/script/machine/script_machine.h"
#include "engine/script/machine/script_types.h"
#include "engine/world/world_event.h"

void InputDispatch::HandleInputEvent(const WorldEvent& event)
{
    if (event.kind != EVENT_KEY && event.kind != EVENT_MOUSE && event.kind != EVENT_MESSAGE_ENTITY)
        return;
    const char* text = event.message.CStr();
    const uint32_t frame = machine_.Host().FrameCounter();
    if (IsTellWaiting())
    {
        if (AdvanceTell(text))
        {
            tell_taken_input_ = true;
            tell_taken_frame_ = frame;
        }
        return;
    }
    // One click or key reaches the shell as several events (the key scanners' event, the motion scanners'
    // event, a message for every entity under the cursor). The one that ended a tell takes the others of its
    // frame with it: dispatched, they would start handlers the player never asked for, and a starting input
    // handler ends the interruptible script that is waiting for this very tell.
    if (tell_taken_input_ && tell_taken_frame_ == frame)
        return;
    tell_taken_input_ = false;
    int32_t x = 0;
    int32_t y = 0;
    ParseMousePosition(&x, &y, text);
    if (event.kind != EVENT_MESSAGE_ENTITY)
    {
        DispatchInputEvent(event.receiver, x, y, text,
                           event.kind == EVENT_KEY ? HANDLER_ONKEY : HANDLER_MOUSEMOVE);
        return;
    }
    if (event.name == "CursorIn")
        DispatchCursorInOut(event.sender, x, y, HANDLER_MOUSEIN);
    else if (event.name == "CursorOut")
        DispatchCursorInOut(event.sender, x, y, HANDLER_MOUSEOUT);
    else if (event.name == "CursorPresent")
        DispatchCursorPresent(event.sender, x, y, text);
}
