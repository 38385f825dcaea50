// The Film kind on a running World: a playing status plays the film through the player on the no-camera
// pipeline and ends as STATUS_FINISHED with the camera's pipeline back; anything else leaves the status. The
// press that skips a film does not reach the game's frames after it.

#include "engine/world/handlers/film_kind.h"
#include "engine/world/playback_status.h"
#include "host_film/film_fixture.h"

#include <GLFW/glfw3.h>

#include <functional>
#include <string>

namespace
{

class FilmKindTest : public FilmFixture
{
  protected:
    void SetUp() override
    {
        FilmFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        kind_ = dynamic_cast<FilmKind*>(world_->GetComponentType(KIND_INDEX_FILM));
        ASSERT_NE(kind_, nullptr);
        kind_->SetFilmClock(&film_clock_);
    }
    int32_t Status(EntityHandle entity) { return FilmStatus(entity); }

    FilmKind* kind_ = nullptr;
};

TEST_F(FilmKindTest, ThePlayerGetsTheFilmValuesTheKindHolds)
{
    const EntityHandle entity = AddFilmEntity("intro.ogv", "intro.wav", "SUB_INTRO_1");
    FilmSettings film;
    ASSERT_TRUE(world_->GetEntityFilm(entity, film));
    EXPECT_EQ(film.film, "intro.ogv");
    EXPECT_EQ(film.sample, "intro.wav");
    EXPECT_EQ(film.subtitles, "SUB_INTRO_1");
    // The kind's defaults.
    EXPECT_FLOAT_EQ(film.volume, 1.0f);
    EXPECT_EQ(film.group, SOUND_GROUP_ALPHA);
    EXPECT_TRUE(film.allow_skip);
    EXPECT_FLOAT_EQ(film.font_size, 16.0f);
    EXPECT_FLOAT_EQ(film.subs_offset, 0.0f);
    EXPECT_EQ(film.font, 0);

    const float volume = 0.25f, font_size = 30.0f, subs_offset = -12.5f;
    const int32_t group = SOUND_GROUP_DELTA;
    const uint8_t allow_skip = 0;
    world_->SetVariable(entity, "volume", &volume);
    world_->SetVariable(entity, "group", &group);
    world_->SetVariable(entity, "allow_skip", &allow_skip);
    world_->SetVariable(entity, "font_size", &font_size);
    world_->SetVariable(entity, "subs_offset", &subs_offset);
    SetFilmField<int32_t>(entity, "@render_resource", 77);
    ASSERT_TRUE(world_->GetEntityFilm(entity, film));
    EXPECT_FLOAT_EQ(film.volume, volume);
    EXPECT_EQ(film.group, group);
    EXPECT_FALSE(film.allow_skip);
    EXPECT_FLOAT_EQ(film.font_size, font_size);
    EXPECT_FLOAT_EQ(film.subs_offset, subs_offset);
    EXPECT_EQ(film.font, 77);

    // No Film component, or no entity: nothing is read.
    Entity* plain = world_->GetRoot()->AddChild("Plain");
    FilmSettings untouched;
    untouched.volume = 9.0f;
    EXPECT_FALSE(world_->GetEntityFilm(plain->GetHandle(), untouched));
    EXPECT_FALSE(world_->GetEntityFilm(0x7FFF0001u, untouched));
    EXPECT_FLOAT_EQ(untouched.volume, 9.0f);
}

TEST_F(FilmKindTest, APlayingStatusPlaysTheFilmOnTheNoCameraPipelineAndFinishes)
{
    WriteFilm("intro.ogv", Film(128, 128, 10, 25, false));
    ASSERT_NE(Core().RegisterResource("intro.ogv", RESOURCE_EFI, 17, true), 0);
    const EntityHandle entity = AddFilmEntity("intro.ogv");
    const NodeHandle camera = Core().GetActiveCamera();
    const int pipeline = getNodeParami(camera, CAMERA_PARAM_PIPELINE);
    int during = 0;
    film_clock_.At(100, [&] { during = getNodeParami(camera, CAMERA_PARAM_PIPELINE); });
    world_->Play(false);
    int32_t play = STATUS_PLAY_LOOP;
    world_->SetVariable(entity, "status", &play);
    world_->Frame(false);

    EXPECT_EQ(Status(entity), STATUS_FINISHED);
    EXPECT_TRUE(Logged("Film: intro.ogv Started (128x128-25.1fps)"));
    EXPECT_GE(FinishedLength(), 0.4);
    EXPECT_EQ(during, Core().GetCoreResource(CORE_NOCAMERA_PIPELINE));
    EXPECT_EQ(getNodeParami(camera, CAMERA_PARAM_PIPELINE), pipeline);
    // Finished stays: the next frame plays nothing.
    world_->Frame(false);
    EXPECT_EQ(Status(entity), STATUS_FINISHED);
}

TEST_F(FilmKindTest, NothingPlaysWithoutAPlayingStatusARunningWorldOrAFilmResource)
{
    WriteFilm("intro.ogv", Film(128, 128, 3, 25, false));
    const EntityHandle missing = AddFilmEntity("missing.ogv");
    int32_t play = STATUS_PLAY;
    world_->SetVariable(missing, "status", &play);
    ASSERT_NE(Core().RegisterResource("intro.ogv", RESOURCE_EFI, 17, true), 0);
    const EntityHandle stopped = AddFilmEntity("intro.ogv");
    // A name from the build that climbs out of the films folder names no film.
    WriteFilm("../../outside.ogv", Film(128, 128, 3, 25, false));
    ASSERT_NE(Core().RegisterResource("..\\..\\outside.ogv", RESOURCE_EFI, 17, true), 0);
    const EntityHandle outside = AddFilmEntity("..\\..\\outside.ogv");
    world_->SetVariable(outside, "status", &play);
    world_->Frame(false); // not running
    EXPECT_EQ(Status(missing), STATUS_PLAY);
    world_->Play(false);
    world_->SetVariable(missing, "status", &play);
    world_->Frame(false);
    EXPECT_EQ(Status(missing), STATUS_PLAY);
    EXPECT_EQ(Status(stopped), STATUS_STOPPED);
    EXPECT_EQ(Status(outside), STATUS_PLAY);
    EXPECT_LT(FinishedLength(), 0.0);
}

TEST_F(FilmKindTest, TheKeyOrButtonThatSkipsAFilmGivesTheGameNoEvent)
{
    // On the window, so that buttons come in as well as keys.
    ReopenOnWindowWithoutDevices();
    kind_ = dynamic_cast<FilmKind*>(world_->GetComponentType(KIND_INDEX_FILM));
    ASSERT_NE(kind_, nullptr);
    kind_->SetFilmClock(&film_clock_);
    WriteFilm("intro.ogv", Film(128, 128, 50, 25, false));
    ASSERT_NE(Core().RegisterResource("intro.ogv", RESOURCE_EFI, 17, true), 0);
    const EntityHandle entity = AddFilmEntity("intro.ogv");
    world_->Play(false);
    struct Case
    {
        const char* word; // in the frame's key or button text
        std::function<void(bool)> press;
    };
    const Case cases[] = {
        {"ESCAPE", [this](bool down) { SendWindowKey(9, down); }},
        {"RETURN", [this](bool down) { SendWindowKey(36, down); }},
        {"MOUSELEFT", [this](bool down) { SendWindowButton(1, down); }},
        {"MOUSERIGHT", [this](bool down) { SendWindowButton(3, down); }},
    };
    // One frame of the main loop: the window's events, then the World's frame; gives the key and button text
    // that the frame handed to the game.
    auto frame = [this]
    {
        glfwPollEvents();
        world_->Frame(false);
        return std::string(world_->GetInputText().key_text.CStr()) +
               world_->GetInputText().button_text.CStr();
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.word);
        int32_t play = STATUS_PLAY;
        world_->SetVariable(entity, "status", &play);
        film_clock_.At(film_clock_.now_ms + 300, [&c] { c.press(true); });
        frame();
        ASSERT_EQ(Status(entity), STATUS_FINISHED);
        EXPECT_NEAR(FinishedLength(), 0.3, 0.02);
        // Held on after the film, then let go: the game hears of neither.
        EXPECT_EQ(frame().find(c.word), std::string::npos);
        c.press(false);
        EXPECT_EQ(frame().find(c.word), std::string::npos);
        // The next press is the game's.
        c.press(true);
        EXPECT_NE(frame().find(std::string(c.word) + "_DOWN"), std::string::npos);
        c.press(false);
        EXPECT_NE(frame().find(std::string(c.word) + "_UP"), std::string::npos);
    }
}

} // namespace
