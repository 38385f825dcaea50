// The text and sound commands: formats checked value by value, the date and time as text, samples on sound
// emitters, and the lengths of resources and playbacks.

#include "engine/host/services/core_render.h"
#include "engine/world/entity.h"
#include "engine/world/variable_type.h"
#include "script_input/input_fixture.h"

#include <gtest/gtest.h>

namespace
{
using Lines = std::vector<std::string>;

// Runs short pieces of script as functions of one "Game" entity and compares the log lines each of
// them writes.
class TextCommands : public InputFixture
{
  protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        if (world_ == nullptr)
            return;
        game_ = Add("Game");
    }
    // Runs a function of these instructions (and "end") until it yields.
    void RunCode(const std::string& body)
    {
        // Each piece becomes a function of its own, "f0", "f1" and so on, so a test can call this
        // many times on the same entity.
        const std::string name = "f" + std::to_string(functions_++);
        AddFunction(game_, name.c_str(), body + "    end\n");
        uint32_t code = 0;
        const EntityHandle entity = host_->ResolveCodeName(("Game." + name).c_str(), &code);
        const int16_t index = machine_->SpawnProcess(entity, code, 0, FUNCTION_CALL, 0, nullptr);
        // Unlike Run, this checks the index before it executes the process. A failure returns from
        // this helper only, and the test body goes on.
        ASSERT_GE(index, 0);
        machine_->ExecuteProcess(index);
    }
    Entity* game_ = nullptr;
    int functions_ = 0;
};

TEST_F(TextCommands, FormatsTakeEachValueByItsConversion)
{
    struct Case
    {
        const char* values; // instructions that push the values
        int count;
        const char* format;
        const char* line;
    };
    // Values are pushed from left to right and the format last. "%?" takes the type of its value,
    // so "Ann" and 3 fit the same letter. With no values the text is printed as it stands and
    // "100%% sure" keeps both signs, while with values "%d%% of %s" gives "5% of Ann".
    const Case cases[] = {
        {"    push_string ann\n    push_int8 3\n", 2, "%? has %? coins", "Ann has 3 coins"},
        {"    push_float 1.0\n", 1, "%5.2f", " 1.00"},
        {"", 0, "100%% sure", "100%% sure"},
        {"    push_int8 5\n    push_string ann\n", 2, "%d%% of %s", "5% of Ann"},
        {"    push_int8 7\n", 1, "%%%x", "%7"},
        {"    push_int8 65\n    push_int8 66\n", 2, "%c points, %-3c|", "A points, B  |"},
        {"    push_string ann\n", 1, "%c", "format text error: int argument expected"},
        {"    push_float 2.5\n", 1, "%d", "format text error: int argument expected"},
        {"    push_int8 2\n", 1, "%s", "format text error: string argument expected"},
        {"    push_string ann\n", 1, "%f", "format text error: float argument expected"},
        {"    push_int8 2\n", 1, "no conversion", "format text error: no format specification"},
        {"    push_int8 2\n", 1, "%5", "format text error: bad format specification"},
        // Conversions that would read another argument or write through one are refused.
        {"    push_int8 2\n", 1, "%n%d", "format text error: bad format specification"},
        {"    push_int8 2\n", 1, "%*d", "format text error: bad format specification"},
    };
    for (const Case& c : cases)
    {
        // The print count includes the format: the first case pushes two values and prints with 3.
        // The "ann" literal is declared for every case, whether or not it is used.
        RunCode(std::string(".literal ann \"Ann\"\n.literal fmt \"") + c.format + "\"\n" + c.values +
                "    push_string fmt\n    print " + std::to_string(c.count + 1) + "\n");
        const Lines lines = NewLines();
        ASSERT_FALSE(lines.empty()) << c.format;
        // Just the first line is compared, so a case may write more after it.
        EXPECT_EQ(lines.front(), c.line) << c.format;
    }
}

TEST_F(TextCommands, AnEmptyFormatResultRaisesAParameterErrorAndPushesTheEmptyText)
{
    // The value 2.5 does not fit "%d", so format reports the mismatch and its result is empty. Had
    // the process gone on, the "[%s]" print would have written "[]".
    RunCode(
        ".literal fmt \"%d\"\n.literal f \"[%s]\"\n    push_float 2.5\n    push_string fmt\n    format 2\n"
        "    push_string f\n    print 2\n");
    // The error ends the process before its print, with the empty text still on its stack.
    const Lines lines = NewLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "format text error: int argument expected");
    // A search from the right that is limited to position 0 tests for a prefix, so the rest of the
    // error line is free to vary.
    EXPECT_EQ(lines[1].rfind("PARAMETER ERROR", 0), 0u) << lines[1];
    // The last line shows stack slot 0 holding the empty text, so the result was pushed although
    // the call raised an error.
    EXPECT_EQ(lines.back(), "    0: \"\"");
}

TEST_F(TextCommands, TheTypeLetterIsChosenOnACopyOfTheFormat)
{
    // One name-table text formats an INT and then a string: a "?" written into the table by the first would
    // make the second a "%d" of a text.
    RunCode(
        ".literal fmt \"<%?>\"\n.literal word \"word\"\n    push_int8 4\n    push_string fmt\n    print 2\n"
        "    push_string word\n    push_string fmt\n    print 2\n    push_float 0.5\n    push_string fmt\n"
        "    print 2\n");
    // The same literal serves an integer, a string and a float in turn. The last value prints as
    // 0.500000 because "%f" without a precision writes six decimals.
    EXPECT_EQ(NewLines(), (Lines{"<4>", "<word>", "<0.500000>"}));
}

TEST_F(TextCommands, TimeTextFollowsItsFormat)
{
    // The time text is printed through "%s", so the percent sign it contains is plain data and not
    // another conversion.
    RunCode(".literal t \"[%%] %Y\"\n.literal f \"%s\"\n    push_string t\n    time_text\n    push_string f\n"
            "    print 2\n");
    const Lines lines = NewLines();
    ASSERT_EQ(lines.size(), 1u);
    // "[%] " takes four characters and the year four digits, eight in all. The digits are checked
    // only for being digits, so the test does not depend on the date it runs on.
    ASSERT_EQ(lines[0].size(), 8u) << lines[0];
    EXPECT_EQ(lines[0].substr(0, 4), "[%] ");
    EXPECT_EQ(lines[0].find_first_not_of("0123456789", 4), std::string::npos) << lines[0];
}

TEST_F(TextCommands, SoundCommandsReportWhatIsMissing)
{
    Entity* speaker = Add("Room.Speaker");
    speaker->AddComponent("SoundEmitter");
    Add("Room.Lamp");
    const char* const names = ".literal speaker \"Room.Speaker\"\n.literal lamp \"Room.Lamp\"\n"
                              ".literal nobody \"Room.Nobody\"\n.literal bell \"bell.esa\"\n";
    struct Case
    {
        const char* code;
        const char* line;
    };
    // The count after play_sample covers the emitter, the sample and, in the third case, a float
    // as well. The Lamp exists but has no SoundEmitter, so it fails on its type and not on its
    // name.
    const Case cases[] = {
        {"    push_string nobody\n    stack_to_ident\n    push_string bell\n    stack_to_ident\n    "
         "play_sample 2\n",
         "Sound emitter entity Room.Nobody not found in play_sample."},
        {"    push_string lamp\n    stack_to_ident\n    push_string bell\n    stack_to_ident\n    "
         "play_sample 2\n",
         "Invalid entity type of Room.Lamp in play_sample."},
        {"    push_string speaker\n    stack_to_ident\n    push_string bell\n    stack_to_ident\n"
         "    push_float 0.5\n    play_sample 3\n",
         "Sample bell.esa not found in sound emitor Room.Speaker."},
        {"    push_string nobody\n    stack_to_ident\n    stop_sound_emitter 1\n",
         "Sound emitter entity Room.Nobody not found in stop_sound_emitter."},
    };
    // These cases must run before "bell.esa" is registered below, since the third one expects the
    // sample to be missing.
    for (const Case& c : cases)
    {
        RunCode(std::string(names) + c.code);
        EXPECT_EQ(NewLines(), Lines{c.line});
    }
    // A sample that exists plays (without a sound device, silently) and stopping all emitters says nothing.
    world_->GetCore()->RegisterResource("bell.esa", 14, 14, false);
    // stop_sound_emitter with a count of 0 names no emitter and stops them all; with 1, as in the
    // last case above, it takes the one that was pushed.
    RunCode(std::string(names) +
            "    push_string speaker\n    stack_to_ident\n    push_string bell\n    stack_to_ident\n"
            "    play_sample 2\n    stop_sound_emitter 0\n");
    EXPECT_TRUE(NewLines().empty());
}

TEST_F(TextCommands, LengthsOfResourcesAndPlaybacks)
{
    Entity* clock = Add("Clock");
    clock->AddComponent("Playback");
    Add("Plain");
    const char* const names = ".literal clock \"Clock\"\n.literal plain \"Plain\"\n.literal none \"None\"\n"
                              ".literal bell \"bell.esa\"\n.literal f \"%d\"\n";
    struct Case
    {
        const char* code;
        Lines lines;
    };
    // Each failure writes its message and still leaves a 0 on the stack, which the print appended
    // below shows as the second line. The Clock has a Playback, but its status is not the playing
    // one yet.
    const Case cases[] = {
        {"    push_int8 9\n    push_string bell\n    stack_to_ident\n    get_length\n",
         {"Unknown resource type 9", "0"}},
        {"    push_int8 4\n    push_string bell\n    stack_to_ident\n    get_length\n",
         {"Resource 'bell.esa' not found in get_length.", "0"}},
        {"    push_string none\n    stack_to_ident\n    get_alength\n",
         {"Unknown entity 'None' in get_alength.", "0"}},
        {"    push_string plain\n    stack_to_ident\n    get_alength\n",
         {"Entity 'Plain' without Playback in get_alength.", "0"}},
        {"    push_string clock\n    stack_to_ident\n    get_alength\n",
         {"Playback status of 'Clock' must be STATUS_PLAYING for get_alength.", "0"}},
    };
    for (const Case& c : cases)
    {
        RunCode(std::string(names) + c.code + "    push_string f\n    print 2\n");
        EXPECT_EQ(NewLines(), c.lines) << c.code;
    }
    // The status get_alength asks for; with any other it reports an error, as the last case above
    // shows.
    const int32_t playing = 303;
    const int32_t duration = 1000;
    const int32_t time = 400;
    clock->SetValue(clock->FindVariableCode("status", 0), &playing);
    clock->SetValue(clock->FindVariableCode("duration", 0), &duration);
    clock->SetValue(clock->FindVariableCode("time", 0), &time);
    RunCode(std::string(names) +
            "    push_string clock\n    stack_to_ident\n    get_alength\n    push_string f\n"
            "    print 2\n");
    // The result is the time left, 1000 - 400 = 600, and not the whole duration.
    EXPECT_EQ(NewLines(), Lines{"600"});
}

} // namespace
