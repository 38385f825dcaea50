// The Film kind on a running World: a playing status plays the film through the player on the no-camera
// pipeline and ends as STATUS_FINISHED with the camera's pipeline back; anything else leaves the status.

#include "engine/host/film/film_component.h"
#include "engine/host/sound/sound_instances.h"
#include "engine/world/handlers/film_kind.h"
#include "host_film/film_fixture.h"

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
        kind_ = dynamic_cast<FilmKind*>(world_->GetComponentType(KIND_FILM));
        ASSERT_NE(kind_, nullptr);
        kind_->SetFilmClock(&film_clock_);
    }
    int32_t Status(EntityHandle entity)
    {
        return ReadInstanceField<int32_t>(FilmData(entity), film_layout::STATUS);
    }

    FilmKind* kind_ = nullptr;
};

TEST_F(FilmKindTest, TheKindDeclaresItsVariablesWhereThePlayerReadsThem)
{
    using namespace film_layout;
    const struct
    {
        const char* name;
        uint32_t offset;
    } fields[] = {{"film", FILM},
                  {"sample", SAMPLE},
                  {"subtitles", SUBTITLES},
                  {"font", FONT},
                  {"status", STATUS},
                  {"volume", VOLUME},
                  {"group", GROUP},
                  {"allow_skip", ALLOW_SKIP},
                  {"font_size", FONT_SIZE},
                  {"subs_offset", SUBS_OFFSET},
                  {"@render_resource", RENDER_RESOURCE}};
    for (const auto& field : fields)
    {
        const uint32_t index = kind_->FindVariable(field.name);
        ASSERT_NE(kind_->GetVariable(index), nullptr) << field.name;
        EXPECT_EQ(kind_->GetVariable(index)->offset, field.offset) << field.name;
    }
    EXPECT_EQ(kind_->GetStride(), STRIDE);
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

} // namespace
