// The script host's share of the input state: the process runner asks it whether user input is on, where
// the cursor is when a process yields, to put an object on the mouse, and to undo the disable_begin commands
// of a process that ends.

#include "engine/script/input/cursor_registers.h"
#include "engine/script/input/input_dispatch.h"
#include "engine/script/shell/world_script_host.h"

void WorldScriptHost::SetInputServices(InputDispatch* input, CursorRegisters* cursor,
                                       std::function<uint32_t()> frame_counter)
{
    input_ = input;
    cursor_ = cursor;
    frame_counter_ = std::move(frame_counter);
}

bool WorldScriptHost::IsUserEnabled()
{
    return input_ == nullptr || input_->IsUserEnabled();
}

void WorldScriptHost::CursorPosition(int32_t* x, int32_t* y)
{
    *x = cursor_ ? cursor_->GetCursorX() : 0;
    *y = cursor_ ? cursor_->GetCursorY() : 0;
}

void WorldScriptHost::SetObjectOnMouse(const char* name)
{
    if (cursor_ != nullptr)
        cursor_->SetObjectOnMouse(name);
}

void WorldScriptHost::EndUserDisable()
{
    if (input_ != nullptr)
        input_->EndUserDisable();
}
