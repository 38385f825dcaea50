#include "engine/host/main/focus_pause.h"

FocusAction FocusPause::Decide(bool active, bool world_paused)
{
    if (!active)
    {
        if (!world_paused)
        {
            paused_by_focus_ = true;
            return FocusAction::Pause;
        }
        return FocusAction::Idle;
    }
    if (!paused_by_focus_)
    {
        return FocusAction::None;
    }
    paused_by_focus_ = false;
    // The player may have resumed the world meanwhile (Ctrl+F9 while the window was in the background).
    return world_paused ? FocusAction::Resume : FocusAction::None;
}
