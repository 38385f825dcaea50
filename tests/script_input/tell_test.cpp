// The tell command and the tell's end: its reading time, its dubbing, a click or key, and a label that is
// gone.

#include "engine/host/base/name_id.h"
#include "engine/host/services/core_render.h"
#include "engine/host/services/texts/text_entry.h"
#include "engine/world/entity.h"
#include "engine/world/variable_type.h"
#include "script_input/input_fixture.h"

#include <gtest/gtest.h>

namespace
{
using Lines = std::vector<std::string>;

// Values of the voice entity's "status": a dubbed tell sets PLAY, a test writes FINISHED to act as
// the end of the sound, and the end of the tell leaves STOPPED.
const int32_t STATUS_PLAY = 301;
const int32_t STATUS_STOPPED = 306;
const int32_t STATUS_FINISHED = 307;

// A script that tells its text (a literal, or a text key with keyed) and then prints "after".
std::string Talk(const char* text, bool keyed)
{
    // The tell takes the pushed string as the text itself, or as a text key once stack_to_ident
    // has converted it. Because "after" is printed behind the tell, its presence in the log shows
    // that the process got past the wait.
    return std::string(".literal said \"") + text + "\"\n.literal after \"after\"\n    push_string said\n" +
           (keyed ? "    stack_to_ident\n" : "") + "    tell\n    push_string after\n    print 1\n    end\n";
}

// Sets up a label, a voice and the "_Sys" variables that the tell command reads. Tests change
// those variables before StartTalk to choose a case, or while the tell waits to take something
// away from it.
class TellTest : public InputFixture
{
  protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        if (world_ == nullptr)
            return;
        sys_ = Add("_Sys");
        SetText(sys_, "tell_label", "Tell");
        SetInt(sys_, "tell_speed", 50);
        SetText(sys_, "tell_sound", "Voice");
        label_ = Add("Tell");
        label_->AddComponent("Label2D");
        label_->SetFlag(0, false);
        const uint8_t no = 0;
        // Skip reads this attribute, so it has to exist before a tell ends by a key.
        label_->AddAttribute("skip", VARIABLE_BOOLEAN, &no, 0);
        voice_ = Add("Voice");
        voice_->AddComponent("Sound");
        voice_->AddComponent("Playback");
        game_ = Add("Game");
        // Tells start at 1000 unless a test has moved the time, and the limits expected below
        // count from there.
        host_->game_time = 1000;
    }

    EngineString Text(Entity* entity, const char* name)
    {
        EngineString value;
        // GetValue writes through an untyped pointer, so the local must match the variable's type:
        // an EngineString here, 32 bits in Int and a single byte in Skip.
        entity->GetValue(entity->FindVariableCode(name, 0), &value);
        return value;
    }
    int32_t Int(Entity* entity, const char* name)
    {
        int32_t value = 0;
        entity->GetValue(entity->FindVariableCode(name, 0), &value);
        return value;
    }
    bool Skip()
    {
        uint8_t value = 0;
        label_->GetValue(label_->FindVariableCode("skip", 0), &value);
        return value != 0;
    }
    // Starts "Game.talk" with the text; the process index.
    int StartTalk(const char* text, bool keyed)
    {
        // Each talk gets a name of its own, "talk0", "talk1" and so on, so a test can start
        // several without adding the same code variable twice.
        const std::string name = "talk" + std::to_string(talks_++);
        AddFunction(game_, name.c_str(), Talk(text, keyed));
        const int index = Run(("Game." + name).c_str());
        EXPECT_GE(index, 0);
        return index;
    }
    // Frames at these game times.
    void FramesAt(std::initializer_list<uint32_t> times)
    {
        for (uint32_t time : times)
        {
            // The time is set before the frame, so the check of the tell and the scripts of that
            // pass both see it.
            host_->game_time = time;
            NextFrame();
        }
    }
    void AddKeyedText(const char* key, const char* dubbing)
    {
        // The entry is stored under the hash of its key. Column 0 holds the text to show and
        // column 5 the name of the dubbing, where an empty name means there is none.
        TextEntry* entry = world_->GetCore()->AddText(HashName(key));
        entry->SetColumn(0, "Well met, traveller");
        entry->SetColumn(5, dubbing);
    }

    // A keyed tell of "greet", whose dubbing "dub_greet.esa" exists, in the given mode.
    void StartDubbedTalk(int32_t mode)
    {
        // The sample must be registered before the talk starts, since the tell looks it up when it
        // runs and falls back to reading time if it is missing. Its name is the "tell_dabing"
        // prefix, the dubbing column and ".esa": "dub_" and "greet" give "dub_greet.esa".
        world_->GetCore()->RegisterResource("dub_greet.esa", 14, 14, false);
        AddKeyedText("greet", "greet");
        SetText(sys_, "tell_dabing", "dub_");
        SetInt(sys_, "tell_mode", mode);
        StartTalk("greet", true);
    }

    Entity* sys_ = nullptr;
    Entity* label_ = nullptr;
    Entity* voice_ = nullptr;
    Entity* game_ = nullptr;
    int talks_ = 0;
};

TEST_F(TellTest, ATextTellWaitsItsReadingTimeFromTheNextFrameOn)
{
    const int index = StartTalk("Hello", false);
    EXPECT_EQ(machine_->GetProcess(index)->state, PASSIVE);
    EXPECT_TRUE(label_->GetFlag(0));
    EXPECT_STREQ(Text(label_, "caption").CStr(), "Hello");
    // Five characters count as twenty, at 100 ms each for speed 50.
    EXPECT_EQ(input_->Tell().time_limit, 1000u + 20 * 100 + 1);
    // Input of the frame that said the tell is not the tell's.
    EXPECT_FALSE(input_->IsTellWaiting());
    // The limit is 1000 + 2000 + 1 = 3001, so the tell still waits at 3000 and ends at 3001.
    FramesAt({1500, 3000});
    EXPECT_TRUE(input_->IsTellWaiting());
    EXPECT_EQ(NewLines(), Lines{});
    FramesAt({3001});
    EXPECT_FALSE(input_->IsTellWaiting());
    EXPECT_FALSE(label_->GetFlag(0));
    // One frame is enough for this line, because NextFrame ends the tell before it runs the
    // scripts.
    EXPECT_EQ(NewLines(), Lines{"after"});
}

TEST_F(TellTest, AtSpeedZeroOnlyAClickOrAKeyEndsTheTell)
{
    // Speed 0 gives the tell no time limit, which is why the frames at 100000 and 200000 below
    // leave it waiting.
    SetInt(sys_, "tell_speed", 0);
    struct Case
    {
        const char* text;
        bool ends;
        bool skip;
    };
    // A key going down does not end the tell. A button release, a double click or a key release
    // does, and the release of the space key also sets the label's "skip".
    const Case cases[] = {
        {"A_DOWN  MOUSEX_1 ", false, false},
        {"  MOUSELEFT_UP MOUSEX_1 ", true, false},
        {"  MOUSELEFT_DOUBLE MOUSEX_1 ", true, false},
        {"SPACE_UP   MOUSEX_1 ", true, true},
    };
    for (const Case& c : cases)
    {
        StartTalk("Hi", false);
        FramesAt({100000, 200000});
        ASSERT_TRUE(input_->IsTellWaiting()) << c.text;
        EXPECT_EQ(input_->AdvanceTell(c.text), c.ends) << c.text;
        EXPECT_EQ(Skip(), c.skip) << c.text;
        if (!c.ends)
        {
            // The tell that ignored its input has to be ended here, or it would still be waiting
            // when the next case starts its own.
            EXPECT_TRUE(input_->AdvanceTell("RETURN_UP"));
        }
        FramesAt({200001});
        EXPECT_EQ(NewLines().back(), "after");
    }
}

TEST_F(TellTest, ADubbedTellEndsAfterItsSoundAndTheRestOfItsReadingTime)
{
    StartDubbedTalk(TELL_BOTH);
    EXPECT_EQ(input_->Tell().mode, TELL_BOTH);
    // There is no limit yet: while the sound plays, its status decides, and the limit is set once
    // the sound has finished.
    EXPECT_EQ(input_->Tell().time_limit, 0u);
    EXPECT_STREQ(Text(voice_, "sample").CStr(), "dub_greet.esa");
    EXPECT_EQ(Int(voice_, "status"), STATUS_PLAY);
    EXPECT_STREQ(Text(label_, "text").CStr(), "greet");
    EXPECT_TRUE(label_->GetFlag(0));

    FramesAt({1500});
    EXPECT_TRUE(input_->IsTellWaiting());
    // The dubbing ends 600 ms after the start: at speed 50 the text stays 300 ms more.
    SetInt(voice_, "status", STATUS_FINISHED);
    // The frame at 1600 notices the finished sound and sets the limit to 1600 + 300 = 1900. At
    // 1899 the tell still waits, and at 1900 it ends.
    FramesAt({1600, 1899});
    EXPECT_TRUE(input_->IsTellWaiting());
    EXPECT_EQ(input_->Tell().time_limit, 1900u);
    FramesAt({1900});
    EXPECT_FALSE(input_->IsTellWaiting());
    // Ending the tell also stops the voice and clears its sample.
    EXPECT_EQ(Int(voice_, "status"), STATUS_STOPPED);
    EXPECT_STREQ(Text(voice_, "sample").CStr(), "");
    EXPECT_EQ(NewLines().back(), "after");
}

TEST_F(TellTest, AKeyedTellWithoutDubbingIsReadByTime)
{
    AddKeyedText("quiet", "");
    // The mode asks for more than the entry can give. With an empty dubbing column the tell falls
    // back to TELL_TEXT, shows the label and sets a time limit.
    SetInt(sys_, "tell_mode", 2);
    StartTalk("quiet", true);
    EXPECT_EQ(input_->Tell().mode, TELL_TEXT);
    EXPECT_TRUE(label_->GetFlag(0));
    EXPECT_NE(input_->Tell().time_limit, 0u);
    EXPECT_EQ(Int(voice_, "status"), STATUS_STOPPED);

    // A missing sample is reported and read by time as well.
    AddKeyedText("lost", "lost");
    SetText(sys_, "tell_dabing", "dub_");
    input_->AdvanceTell("  MOUSELEFT_UP MOUSEX_0 ");
    // Drops the lines so far, so the comparison below sees just the report of the missing sample.
    NewLines();
    StartTalk("lost", true);
    EXPECT_EQ(input_->Tell().mode, TELL_TEXT);
    EXPECT_EQ(NewLines(), Lines{"Tell sample dub_lost.esa not found"});
}

TEST_F(TellTest, ADubbedTellWhoseSoundIsGoneEndsAtTheNextCheck)
{
    StartDubbedTalk(TELL_DUBBING);
    EXPECT_EQ(input_->Tell().mode, TELL_DUBBING);
    // In this mode the tell runs at speed 100, although the fixture set "tell_speed" to 50.
    EXPECT_EQ(input_->Tell().speed, 100);
    EXPECT_FALSE(label_->GetFlag(0)) << "mode 1 speaks without the label";
    FramesAt({1100});
    EXPECT_TRUE(input_->IsTellWaiting());
    // With no sound entity named, there is no status left that could report the end, so the next
    // check ends the tell instead of waiting on.
    SetText(sys_, "tell_sound", "");
    FramesAt({1200});
    EXPECT_FALSE(input_->IsTellWaiting());
    EXPECT_EQ(NewLines().back(), "after");
}

TEST_F(TellTest, ATellWhoseLabelIsClearedWhileItWaitsStillEnds)
{
    SetInt(sys_, "tell_speed", 0);
    const struct
    {
        const char* label;
        const char* message;
    } cases[] = {
        {"", "tell_label not found."},
        {"Gone", "Label Gone for tell command not found."},
    };
    for (const auto& c : cases)
    {
        // The case before left the label name empty or wrong, and a tell needs a valid one to
        // start waiting.
        SetText(sys_, "tell_label", "Tell");
        const int index = StartTalk("Hi", false);
        FramesAt({2000});
        NewLines();
        // The name changes only once the tell is waiting, so it is the end of the tell that fails
        // to find the label. It reports that and still releases the process.
        SetText(sys_, "tell_label", c.label);
        EXPECT_TRUE(input_->AdvanceTell("  MOUSELEFT_UP MOUSEX_0 "));
        // The click only makes the process ACTIVE. "after" is printed by the pass at 2001, which
        // is why the message comes first in the expected lines.
        EXPECT_EQ(machine_->GetProcess(index)->state, ACTIVE);
        FramesAt({2001});
        EXPECT_EQ(NewLines(), (Lines{c.message, "after"}));
    }
}

TEST_F(TellTest, TheCommandReportsWhatItLacksAndGoesOn)
{
    struct Case
    {
        const char* label;
        const char* sound;
        const char* message;
        bool waits;
    };
    // A missing label means nothing can be shown, so the tell reports it and the script runs
    // straight on. A sound that is missing or of the wrong type is reported too, but the text
    // still waits. "Game" exists but has no Sound component.
    const Case cases[] = {
        {"", "", "_Sys.tell_label not found.", false},
        {"Nowhere", "", "Label Nowhere for tell command not found.", false},
        {"Tell", "", "_Sys.tell_sound not found.", true},
        {"Tell", "Nobody", "Sound Nobody for tell command not found.", true},
        {"Tell", "Game", "Bad type of sound Game for tell command.", true},
    };
    for (const Case& c : cases)
    {
        SetText(sys_, "tell_label", c.label);
        SetText(sys_, "tell_sound", c.sound);
        const int index = StartTalk("Hi", false);
        const Lines lines = NewLines();
        ASSERT_FALSE(lines.empty()) << c.message;
        EXPECT_EQ(lines.front(), c.message);
        EXPECT_EQ(machine_->GetProcess(index)->state == PASSIVE, c.waits) << c.message;
        if (c.waits)
            input_->AdvanceTell("  MOUSELEFT_UP MOUSEX_0 ");
        else
            EXPECT_EQ(lines.back(), "after");
        // A frame lets a released process finish, and its "after" is then dropped so that the next
        // case starts with no unread lines.
        FramesAt({1000});
        NewLines();
    }

    // A key with no text shows that it is missing and does not wait.
    SetText(sys_, "tell_label", "Tell");
    SetText(sys_, "tell_sound", "Voice");
    // No text was added under this key. "after" is in the log without any frame in between, which
    // shows that the tell did not wait.
    StartTalk("nokey", true);
    EXPECT_STREQ(Text(label_, "caption").CStr(), "Text nokey not found.");
    EXPECT_EQ(NewLines(), (Lines{"Text nokey not found.", "after"}));

    // A number is no text: the process ends with a parameter error.
    AddFunction(game_, "bad", "    push_int8 3\n    tell\n    end\n");
    // The spawn itself succeeds, so the index is valid; the error comes up while the process runs.
    EXPECT_EQ(Run("Game.bad") >= 0, true);
    const Lines lines = NewLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Invalid type in tell");
}

} // namespace
