#pragma once

// What the main loop does about the window's focus. Losing the focus (inactive or iconified) pauses a running
// world; getting it back resumes only a pause the focus loss made. A pause the player asked for (Ctrl+F9,
// Ctrl+F10's single step) outlasts any focus change, so the developer keys can find a paused game.

enum class FocusAction
{
    None,   // active, and nothing to resume
    Pause,  // the focus went: pause the running world, then idle
    Idle,   // still without the focus: idle a little
    Resume, // the focus came back to a world it paused: clear the key states and play again
};

class FocusPause
{
  public:
    // active: the window has the focus and is not iconified; world_paused: the world's pause flag now.
    FocusAction Decide(bool active, bool world_paused);
    bool PausedByFocus() const { return paused_by_focus_; }

  private:
    bool paused_by_focus_ = false;
};
