// The focus pause resumes only what it paused: a player's Ctrl+F9 pause survives the focus going and coming.

#include "engine/host/main/focus_pause.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// One call of Decide: what it is told about the window and the world at that moment, and the
// answer it must give.
struct FocusStep
{
    bool active;
    bool world_paused;
    FocusAction expected;
};

struct FocusCase
{
    const char* name;
    std::vector<FocusStep> steps;
};

TEST(FocusPause, ResumesOnlyThePauseTheFocusLossMade)
{
    // In the first case the step after Pause passes world_paused as true, as if the caller had
    // carried the pause out. In the last case the player has resumed by the time the focus
    // returns, so the pause counts as over, and a later pause is left alone.
    const FocusCase cases[] = {
        {"focus lost and back",
         {{true, false, FocusAction::None},
          {false, false, FocusAction::Pause},
          {false, true, FocusAction::Idle},
          {true, true, FocusAction::Resume},
          {true, false, FocusAction::None}}},
        {"player pause outlasts a focus change",
         {{true, true, FocusAction::None},
          {false, true, FocusAction::Idle},
          {true, true, FocusAction::None},
          {true, true, FocusAction::None}}},
        {"player resumed while away",
         {{false, false, FocusAction::Pause},
          {true, false, FocusAction::None},
          {true, true, FocusAction::None}}},
    };
    for (const FocusCase& c : cases)
    {
        // A new object for each case, since the answer depends on earlier calls: active with a
        // paused world gives Resume in the first case but None in the second.
        FocusPause focus;
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            EXPECT_EQ(focus.Decide(c.steps[i].active, c.steps[i].world_paused), c.steps[i].expected)
                << c.name << ", step " << i;
        }
    }
}

} // namespace
