/*
 * Feeds made-up key snapshots to a keyboard that has no input core and checks the states, event
 * words, names and scan codes that come back. RunFrames makes a fresh keyboard, applies the frames
 * in order and records after each one the state of a single key and the event text of the whole
 * keyboard. A state depends on earlier frames, so the order and times of the frames decide the
 * outcome. The other tests call the keyboard directly.
 */
#include "engine/host/services/input/keyboard_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

const int KEY_A = 30;
const int KEY_RETURN = 28;
const int KEY_UNNAMED = 84; // a code without a name still has a state

// Drives a keyboard without a device through a list of frames: each frame the set of keys held and the time.
struct Frame
{
    std::vector<int> down;
    int32_t time_ms;
};

struct Outcome
{
    std::vector<KeyState> states;
    std::vector<std::string> texts;
};

Outcome RunFrames(const std::vector<Frame>& frames, int key)
{
    KeyboardInput keyboard(nullptr);
    Outcome outcome;
    for (const Frame& frame : frames)
    {
        // Starts with every key up in each frame, so a key missing from the list counts as let go.
        // Codes index the array unchecked and must stay below KEY_COUNT.
        bool down[KeyboardInput::KEY_COUNT] = {};
        for (int code : frame.down)
        {
            down[code] = true;
        }
        keyboard.Apply(down, frame.time_ms);
        outcome.states.push_back(keyboard.GetKeyState(key));
        outcome.texts.push_back(keyboard.GetEventText().CStr());
    }
    return outcome;
}

TEST(KeyboardInput, TwoReleasesWithinTheDoubleClickTimeMakeADoubleClick)
{
    // The numbers are 1 held, 2 released, 3 double click and 0 up. The releases at 1100 and 1400
    // are 300 ms apart, so the second gives 3, and one idle frame later the state is back to 0.
    Outcome outcome =
        RunFrames({{{KEY_A}, 1000}, {{}, 1100}, {{}, 1200}, {{KEY_A}, 1300}, {{}, 1400}, {{}, 1500}}, KEY_A);
    EXPECT_EQ(outcome.states, (std::vector<KeyState>{1, 2, 0, 1, 3, 0}));
    EXPECT_EQ(outcome.texts,
              (std::vector<std::string>{" A_DOWN", " A_UP", "", " A_DOWN", " A_DOUBLE_CLICK", ""}));
}

TEST(KeyboardInput, DoubleClickTimeIsMeasuredBetweenReleases)
{
    // Releases 599 ms apart are a double click, 600 ms apart are not; a long hold does not matter.
    struct Case
    {
        int32_t second_release;
        KeyState expected;
    };
    for (const Case& c : {Case{1599, KEY_STATE_DOUBLE_CLICK}, Case{1600, KEY_STATE_RELEASED}})
    {
        Outcome outcome =
            RunFrames({{{KEY_A}, 900}, {{}, 1000}, {{KEY_A}, 1050}, {{}, c.second_release}}, KEY_A);
        EXPECT_EQ(outcome.states.back(), c.expected) << c.second_release;
    }
}

TEST(KeyboardInput, FirstReleaseNearTheClockStartIsNoDoubleClick)
{
    // Press and release both come at time 0. A last release time that merely began at 0 would look
    // 0 ms old here and turn this first release into a double click.
    Outcome outcome = RunFrames({{{KEY_A}, 0}, {{}, 0}}, KEY_A);
    EXPECT_EQ(outcome.states.back(), KEY_STATE_RELEASED);
}

TEST(KeyboardInput, HeldKeysAddTheirWordsEveryFrameInScanCodeOrder)
{
    // Code 84 is watched because it has no name: its state goes 1, 1, 2 without adding a word,
    // while RETURN (28) comes before A (30) in the text.
    Outcome outcome = RunFrames(
        {{{KEY_RETURN, KEY_A, KEY_UNNAMED}, 10}, {{KEY_A, KEY_UNNAMED}, 20}, {{KEY_A}, 30}}, KEY_UNNAMED);
    EXPECT_EQ(outcome.texts,
              (std::vector<std::string>{" RETURN_DOWN A_DOWN", " RETURN_UP A_DOWN", " A_DOWN"}));
    EXPECT_EQ(outcome.states, (std::vector<KeyState>{1, 1, 2}));
}

TEST(KeyboardInput, StatesOfCodesAbove255AreUp)
{
    KeyboardInput keyboard(nullptr);
    bool down[KeyboardInput::KEY_COUNT];
    for (bool& d : down)
    {
        d = true;
    }
    keyboard.Apply(down, 5);
    EXPECT_EQ(keyboard.GetKeyState(255), KEY_STATE_HELD);
    EXPECT_EQ(keyboard.GetKeyState(300), KEY_STATE_UP);
    keyboard.ClearStates();
    EXPECT_EQ(keyboard.GetKeyState(KEY_A), KEY_STATE_UP);
}

TEST(KeyboardInput, NamesFollowTheScanCodes)
{
    KeyboardInput keyboard(nullptr);
    struct Case
    {
        uint32_t code;
        const char* name;
    };
    const Case cases[] = {{1, "ESCAPE"},     {11, "0"},       {29, "LCONTROL"}, {44, "Z"},
                          {58, "CAPITAL"},   {83, "DECIMAL"}, {88, "F12"},      {123, "NOCONVERT"},
                          {157, "RCONTROL"}, {184, "RMENU"},  {209, "PGDOWN"},  {223, "SLEEP"},
                          {84, ""},          {222, ""},       {400, ""}};
    for (const Case& c : cases)
    {
        EXPECT_STREQ(keyboard.GetKeyName(c.code).CStr(), c.name) << c.code;
    }
    // Counting over 0 to 255 also catches a name gained or lost at a code that the table above
    // leaves out.
    int named = 0;
    for (uint32_t code = 0; code < 256; ++code)
    {
        named += keyboard.GetKeyName(code).IsEmpty() ? 0 : 1;
    }
    EXPECT_EQ(named, 97);
}

TEST(KeyboardInput, LettersAndDigitsMapToUsLayoutKeys)
{
    EXPECT_EQ(KeyboardInput::ScanCodeOfCharacter('A'), 30);
    EXPECT_EQ(KeyboardInput::ScanCodeOfCharacter('q'), 16);
    EXPECT_EQ(KeyboardInput::ScanCodeOfCharacter('M'), 50);
    EXPECT_EQ(KeyboardInput::ScanCodeOfCharacter('1'), 2);
    EXPECT_EQ(KeyboardInput::ScanCodeOfCharacter('0'), 11);
    EXPECT_EQ(KeyboardInput::ScanCodeOfCharacter('#'), 0);
}

TEST(KeyboardInput, WithoutACoreNoKeyIsDown)
{
    KeyboardInput keyboard(nullptr);
    EXPECT_FALSE(keyboard.IsKeyDown(KEY_A));
    keyboard.Update(); // no core: nothing happens
    EXPECT_STREQ(keyboard.GetEventText().CStr(), "");
}

} // namespace
