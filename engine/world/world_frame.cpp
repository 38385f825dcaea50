// One frame of the world.

#include "engine/world/world.h"

#include "engine/host/core_render.h"
#include "engine/host/engine_trace.h"
#include "engine/host/keyboard_input.h"
#include "engine/host/mouse_input.h"
#include "engine/render/api/render_api.h"

namespace
{

// Render statistics 100 to 102: the per-frame counters.
const int STAT_FIRST_PER_FRAME = 100;
const int STAT_LAST_PER_FRAME = 102;

} // namespace

void World::TakeFrameInput()
{
    MouseInput* mouse = core_ ? core_->GetMouse() : nullptr;
    KeyboardInput* keyboard = core_ ? core_->GetKeyboard() : nullptr;
    EngineString previous_mouse_text = input_text_.mouse_text;
    mouse_moved_ = false;
    if (mouse != nullptr)
    {
        mouse->Update();
        input_text_.mouse_text = mouse->GetEventText();
        input_text_.button_text = mouse->GetButtonText();
        float dx = 0.0f;
        float dy = 0.0f;
        mouse->GetDelta(&dx, &dy);
        mouse_moved_ = static_cast<int>(dx) != 0 || static_cast<int>(dy) != 0;
    }
    else
    {
        input_text_.mouse_text = "";
        input_text_.button_text = "";
    }
    if (keyboard != nullptr)
    {
        keyboard->Update();
        input_text_.key_text = keyboard->GetEventText();
    }
    else
    {
        input_text_.key_text = "";
    }
    key_input_ = !input_text_.key_text.IsEmpty() || !input_text_.button_text.IsEmpty();
    if (key_input_ || input_text_.mouse_text != previous_mouse_text)
    {
        TraceLine("input keys='%s' buttons='%s' mouse='%s'", input_text_.key_text.CStr(),
                  input_text_.button_text.CStr(), input_text_.mouse_text.CStr());
    }
}

void World::Frame(bool no_render)
{
    // The render statistics count one frame.
    for (int stat = STAT_FIRST_PER_FRAME; stat <= STAT_LAST_PER_FRAME; ++stat)
    {
        getStat(stat, true);
    }
    TakeFrameInput();
    if (!no_render)
    {
        if (core_ != nullptr)
        {
            core_->Render();
        }
        MeasureFrame();
    }
    UpdateGameTime();
}
