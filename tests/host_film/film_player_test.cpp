// The film player on a real World and render core: what it logs, what reaches the screen and the speakers,
// subtitles, skipping, packed films, damaged films, and the state it leaves behind. Films are made by the
// film writer and paced by a clock that moves 1 ms at every reading and by the time asked at every sleep.

#include "engine/host/base/engine_log.h"
#include "engine/host/base/name_id.h"
#include "engine/host/services/frame_capture.h"
#include "engine/host/services/input/system_keys.h"
#include "engine/host/services/packs/streamed_entry.h"
#include "engine/host/services/sound/core_sound.h"
#include "host_film/film_fixture.h"
#include "tools/pack_writer/pack_writer.h"

#include <AL/al.h>

#include <algorithm>
#include <fstream>
#include <functional>

namespace
{

const int X11_SPACE = 65;

class FilmPlayerTest : public FilmFixture
{
};

TEST_F(FilmPlayerTest, AFilmPlaysFullScreenWithItsSoundAndLeavesThePlaceholderAndAFreeChannel)
{
    const std::string path = WriteFilm("intro.ogv", Film(256, 256, 25));
    const ResourceHandle tone = AddToneSample("sounds\\intro.ogg", 2.0f);
    const EntityHandle entity = AddFilmEntity("intro.ogv", "sounds\\intro.ogg");
    const ResourceHandle material = MovieMaterial();
    ASSERT_NE(material, 0);
    ASSERT_NE(Core().GetSound(), nullptr);

    uint8_t centre[3] = {0, 0, 0};
    bool read = false;
    std::string shown;
    uint32_t channel = CoreSound::NO_CHANNEL;
    film_clock_.At(500,
                   [&]
                   {
                       read = FramePixel(160, 200, centre);
                       shown = getResourceName(getMaterialSampler(material, "albedoMap"));
                       for (uint32_t c = 0; c < CoreSound::CHANNEL_COUNT; ++c)
                       {
                           if (Core().GetSound()->IsChannelInUse(c))
                           {
                               channel = c;
                           }
                       }
                   });
    EXPECT_TRUE(Play("DataPC\\films\\intro.ogv", material, entity));
    (void)path;

    EXPECT_TRUE(Logged("Film: intro.ogv Started (256x256-25.1fps)"));
    const double length = FinishedLength();
    EXPECT_GE(length, 1.0);
    EXPECT_LT(length, 1.2);
    // The film's red background filled the window's middle during play.
    ASSERT_TRUE(read);
    EXPECT_GT(centre[0], 150);
    EXPECT_LT(centre[1], 80);
    EXPECT_LT(centre[2], 80);
    EXPECT_EQ(shown, FilmPlayer::TEXTURE_NAME);
    ASSERT_NE(channel, CoreSound::NO_CHANNEL);

    EXPECT_EQ(getMaterialSampler(material, "albedoMap"), Core().GetCoreResource(CORE_NO_RESOURCE_TEXTURE));
    EXPECT_FALSE(Core().GetSound()->IsChannelInUse(channel));
    EXPECT_EQ(findResource(RESOURCE_TEXTURE, FilmPlayer::TEXTURE_NAME), 0);
    (void)tone;
}

TEST_F(FilmPlayerTest, TheTrackPlaysAtVolumeTimesMasterTimesItsGroupAndNoGroupGainTouchesItAgain)
{
    WriteFilm("intro.ogv", Film(128, 128, 10));
    AddToneSample("sounds\\intro.ogg", 2.0f);
    const EntityHandle entity = AddFilmEntity("intro.ogv", "sounds\\intro.ogg");
    SetFilmField<float>(entity, "volume", 0.5f);
    SetFilmField<int32_t>(entity, "group", 262);
    CoreSound& sound = *Core().GetSound();
    sound.SetMasterGain(0.8f);
    sound.SetGroupGain(262, 0.5f);
    sound.SetGroupGain(260, 0.25f);
    float gain = -1.0f;
    film_clock_.At(200,
                   [&]
                   {
                       sound.ApplyVolumes();
                       for (uint32_t c = 0; c < CoreSound::CHANNEL_COUNT; ++c)
                       {
                           if (sound.IsChannelInUse(c))
                           {
                               alGetSourcef(sound.GetSource(c), AL_GAIN, &gain);
                           }
                       }
                   });
    EXPECT_TRUE(Play("DataPC/films/intro.ogv", MovieMaterial(), entity));
    // 0.5 x 0.8 x 0.5 when it started; re-applying the volumes multiplies by 1.0 for the track's group.
    EXPECT_NEAR(gain, 0.2f * 0.8f, 1e-4f);
}

TEST_F(FilmPlayerTest, AFrameSizeOutsideThePowersOfTwoIsRefusedWithoutPictureOrSound)
{
    WriteFilm("wide.ogv", Film(640, 480, 3));
    AddToneSample("sounds\\intro.ogg", 1.0f);
    const EntityHandle entity = AddFilmEntity("wide.ogv", "sounds\\intro.ogg");
    const ResourceHandle material = MovieMaterial();
    const ResourceHandle before = getMaterialSampler(material, "albedoMap");
    EXPECT_TRUE(Play("DataPC/films/wide.ogv", material, entity));
    EXPECT_TRUE(Logged("Film: wide.ogv Wrong Size 640x480"));
    EXPECT_FALSE(Logged("Film: wide.ogv Started (640x480-25.1fps)"));
    EXPECT_GE(FinishedLength(), 0.0);
    EXPECT_EQ(getMaterialSampler(material, "albedoMap"), before);
    for (uint32_t c = 0; c < CoreSound::CHANNEL_COUNT; ++c)
    {
        EXPECT_FALSE(Core().GetSound()->IsChannelInUse(c));
    }
}

TEST_F(FilmPlayerTest, ANonSquarePowerOfTwoPlays)
{
    WriteFilm("strip.ogv", Film(1024, 512, 2, 25, false));
    EXPECT_TRUE(Play("DataPC/films/strip.ogv", MovieMaterial(), 0));
    EXPECT_TRUE(Logged("Film: strip.ogv Started (1024x512-25.1fps)"));
}

TEST_F(FilmPlayerTest, WhatCannotStartGivesFalseAndLogsNothing)
{
    film_writer::Bytes film = Film(128, 128, 3);
    const std::vector<film_writer::PageSpan> pages = film_writer::ListPages(film);
    ASSERT_GE(pages.size(), 3u);
    // Cut inside the headers: the first two pages only.
    WriteFilm("cut.ogv", film_writer::Bytes(film.begin(), film.begin() + static_cast<long>(pages[1].offset +
                                                                                           pages[1].size)));
    const ResourceHandle material = MovieMaterial();
    EXPECT_FALSE(Play("", material, 0));
    EXPECT_FALSE(Play("DataPC/films/cut.ogv", 0, 0));
    EXPECT_FALSE(Play("DataPC/films/missing.ogv", material, 0));
    EXPECT_FALSE(Play("DataPC/films/cut.ogv", material, 0));
    for (const std::string& line : LogLines())
    {
        EXPECT_EQ(line.find("Film:"), std::string::npos) << line;
    }
}

TEST_F(FilmPlayerTest, AFileWithoutPictureIsReadToItsEndAndFinishes)
{
    WriteFilm("tone.ogg", film_writer::MakeToneSample(1.0f, 440.0f));
    EXPECT_TRUE(Play("DataPC/films/tone.ogg", MovieMaterial(), 0));
    EXPECT_GE(FinishedLength(), 0.0);
    for (const std::string& line : LogLines())
    {
        EXPECT_EQ(line.find("Started"), std::string::npos) << line;
    }
}

TEST_F(FilmPlayerTest, SubtitlesShowFromTheirStartToTheirEndFrameOfTheFilmClock)
{
    WriteFilm("talk.ogv", Film(128, 128, 20, 5, false));
    const EntityHandle entity = AddFilmEntity("talk.ogv", "", "INTRO_1");
    TextEntry* first = Core().AddText(HashName("INTRO_1"));
    first->SetColumn(1, "Hello there");
    first->SetColumn(7, "{25}{75}");
    SetFilmField<float>(entity, "font_size", 20.0f);
    EXPECT_TRUE(Play("DataPC/films/talk.ogv", MovieMaterial(), entity));

    // Frames at 5 a second: the ones shown at 1.0 s to 3.0 s carry the line.
    ASSERT_FALSE(world_->laid_out.empty());
    EXPECT_EQ(world_->laid_out.size(), 11u);
    EXPECT_NEAR(world_->laid_out.front().film_seconds, 1.0, 0.01);
    EXPECT_NEAR(world_->laid_out.back().film_seconds, 3.0, 0.01);
    const LaidOutText& line = world_->laid_out.front();
    EXPECT_EQ(line.text, "Hello there");
    EXPECT_FLOAT_EQ(line.size, 20.0f);
    EXPECT_FLOAT_EQ(line.line_width, 1024.0f - 50.0f);
    EXPECT_EQ(line.origin, 237);
    EXPECT_EQ(line.direction, 241);
    EXPECT_EQ(line.align, 246);
}

TEST_F(FilmPlayerTest, ASubtitleIsDrawnInWhiteAtTheBottomOfTheFilm)
{
    WriteFilm("talk.ogv", Film(256, 256, 25, 25, false));
    const EntityHandle entity = AddFilmEntity("talk.ogv", "", "LINE");
    TextEntry* line = Core().AddText(HashName("LINE"));
    line->SetColumn(1, "WWWW");
    line->SetColumn(7, "{0}{1000}");
    // The core pack's font, as the Film handler binds it from "font".
    const ResourceHandle font = Core().RegisterResource("fonts\\Velmoth.efo", RESOURCE_EFO, 17, false);
    ASSERT_NE(font, 0);
    SetFilmField<int32_t>(entity, "@render_resource", font);
    SetFilmField<float>(entity, "font_size", 40.0f);
    // The 2D layer's mapping of design pixels (y down) onto the overlay space (y up), as a viewport sets it.
    Matrix4 design = Matrix4::identity();
    design.m[0] = 1.0f / 1024.0f;
    design.m[5] = -1.0f / 768.0f;
    design.m[13] = 1.0f;
    Core().SetOverlayTransform(design);
    int bright_bottom = -1;
    int bright_middle = -1;
    film_clock_.At(500,
                   [&]
                   {
                       int width = 0;
                       int height = 0;
                       std::vector<uint8_t> pixels;
                       if (!ReadFramePixels(Core().GetActiveCamera(), 320, 240, &width, &height, &pixels) ||
                           width != 320 || height != 240)
                       {
                           return;
                       }
                       bright_bottom = 0;
                       bright_middle = 0;
                       for (int y = 60; y < 240; ++y)
                       {
                           for (int x = 40; x < 280; ++x)
                           {
                               // Rows from the bottom.
                               const uint8_t* rgb = &pixels[(static_cast<size_t>(239 - y) * 320 + x) * 4];
                               if (rgb[0] > 150 && rgb[1] > 150 && rgb[2] > 150)
                               {
                                   ++(y >= 190 ? bright_bottom : bright_middle);
                               }
                           }
                       }
                   });
    EXPECT_TRUE(Play("DataPC/films/talk.ogv", MovieMaterial(), entity));
    // The line stands on design height 768 - 40 - 10 (window row 225 of 240), centred; above it the film's
    // red shows.
    EXPECT_GT(bright_bottom, 100);
    EXPECT_EQ(bright_middle, 0);
}

TEST_F(FilmPlayerTest, ACycleInTheSubtitleChainDoesNotHoldTheFilm)
{
    WriteFilm("loop.ogv", Film(128, 128, 5, 25, false));
    const EntityHandle entity = AddFilmEntity("loop.ogv", "", "A");
    TextEntry* a = Core().AddText(HashName("A"));
    TextEntry* b = Core().AddText(HashName("B"));
    a->SetColumn(7, "{500}{600}");
    b->SetColumn(7, "not a range");
    a->SetValue(HashName("B"));
    b->SetValue(HashName("A"));
    EXPECT_TRUE(Play("DataPC/films/loop.ogv", MovieMaterial(), entity));
    EXPECT_TRUE(world_->laid_out.empty());
    EXPECT_GE(FinishedLength(), 0.0);
}

struct SkipCase
{
    const char* name;
    bool allow_skip;
    bool held_at_start;
    std::vector<std::pair<int, bool>> key_events; // film ms, down
    double min_length, max_length;
    bool with_a_wait = false; // the film of FilmWithAWait rather than one whose frames run on
};

void PrintTo(const SkipCase& c, std::ostream* out)
{
    *out << c.name;
}

class FilmSkip : public FilmFixture, public ::testing::WithParamInterface<SkipCase>
{
};

TEST_P(FilmSkip, SpaceEndsTheFilmOnlyWhenAllowedAndOnlyAsANewPress)
{
    const SkipCase& c = GetParam();
    WriteFilm("skip.ogv", c.with_a_wait ? FilmWithAWait() : Film(128, 128, 50, 25, false));
    const EntityHandle entity = AddFilmEntity("skip.ogv");
    SetFilmField<uint8_t>(entity, "allow_skip", c.allow_skip ? 1 : 0);
    if (c.held_at_start)
    {
        PressKey(X11_SPACE, true);
    }
    for (const std::pair<int, bool>& event : c.key_events)
    {
        const bool down = event.second;
        film_clock_.At(static_cast<uint64_t>(event.first), [this, down] { PressKey(X11_SPACE, down); });
    }
    EXPECT_TRUE(Play("DataPC/films/skip.ogv", MovieMaterial(), entity));
    const double length = FinishedLength();
    EXPECT_GE(length, c.min_length) << c.name;
    EXPECT_LE(length, c.max_length) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilmSkip,
    ::testing::Values(
        SkipCase{"press", true, false, {{500, true}}, 0.5, 0.6},
        SkipCase{"not allowed", false, false, {{500, true}}, 2.0, 2.1},
        SkipCase{"held from the start", true, true, {}, 2.0, 2.1},
        SkipCase{"released and pressed again", true, true, {{300, false}, {700, true}}, 0.7, 0.8},
        SkipCase{"press while a frame is waited for", true, false, {{1000, true}}, 1.0, 1.05, true}),
    [](const ::testing::TestParamInfo<SkipCase>& info)
    {
        std::string name = info.param.name;
        for (char& ch : name)
        {
            if (ch == ' ')
            {
                ch = '_';
            }
        }
        return name;
    });

TEST_F(FilmPlayerTest, WithoutInputDevicesTheWindowsKeysAndButtonsSkipTheFilmWhileItWaits)
{
    ReopenOnWindowWithoutDevices();
    // The presses come while the player waits for a frame: only the window's events that it takes in
    // meanwhile bring them.
    WriteFilm("skip.ogv", FilmWithAWait());
    const EntityHandle entity = AddFilmEntity("skip.ogv");
    SetFilmField<uint8_t>(entity, "allow_skip", 1);
    struct Case
    {
        const char* what;
        std::function<void()> press;
    };
    const Case cases[] = {
        {"Space", [this] { SendWindowKey(X11_SPACE); }},
        {"left button", [this] { SendWindowButton(1); }},
        {"right button", [this] { SendWindowButton(3); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        film_clock_.At(film_clock_.now_ms + 1000, c.press);
        EXPECT_TRUE(Play("DataPC/films/skip.ogv", MovieMaterial(), entity));
        EXPECT_GE(FinishedLength(), 1.0);
        EXPECT_LE(FinishedLength(), 1.05);
        // Let go again, for a later press to be a new one.
        PressKey(X11_SPACE, false);
    }
}

TEST_F(FilmPlayerTest, APackedFilmPlaysFromItsOffsetToTheEndOfThePackFile)
{
    pack_writer::PackEntry before;
    before.type = RESOURCE_EFI;
    before.pack_type = 17;
    before.name = "films\\other.bin";
    before.data = std::string(5000, 'x');
    pack_writer::PackEntry film;
    film.type = RESOURCE_EFI;
    film.pack_type = 17;
    film.name = "packed.ogv";
    const film_writer::Bytes bytes = Film(128, 128, 10, 25, false);
    film.data = std::string(bytes.begin(), bytes.end());
    ASSERT_TRUE(pack_writer::WritePack("DataPC/packs/Films.erp", {before, film}));
    Pack* pack = Core().AddPack("Films");
    pack->from_file = 1;
    Core().LoadPack(pack->index, false);
    const ResourceHandle resource = findResourceByPackType(17, HashName("packed.ogv"));
    ASSERT_NE(resource, 0);
    ASSERT_GT(getResourceParami(resource, 1400), 5000);

    const EntityHandle entity = AddFilmEntity("packed.ogv");
    // The path names nothing: the film comes from the pack.
    EXPECT_TRUE(Play("DataPC\\films\\packed.ogv", MovieMaterial(), entity));
    EXPECT_TRUE(Logged("Film: packed.ogv Started (128x128-25.1fps)"));
    EXPECT_GE(FinishedLength(), 0.4);
}

TEST_F(FilmPlayerTest, ANotSkippableFilmStillTakesInTheWindowsEvents)
{
    ReopenOnWindowWithoutDevices();
    WriteFilm("still.ogv", FilmWithAWait());
    const EntityHandle entity = AddFilmEntity("still.ogv");
    SetFilmField<uint8_t>(entity, "allow_skip", 0);
    bool came_in = false;
    film_clock_.At(film_clock_.now_ms + 1000, [this] { SendWindowKey(X11_SPACE); });
    film_clock_.At(film_clock_.now_ms + 1100, [&] { came_in = IsSystemKeyDown(57); });
    EXPECT_TRUE(Play("DataPC/films/still.ogv", MovieMaterial(), entity));
    // The window answered while the film waited, and the press skipped nothing.
    EXPECT_TRUE(came_in);
    EXPECT_GT(FinishedLength(), 5.0);
}

TEST_F(FilmPlayerTest, TheTimeToTheNextFrameIsSleptNotPolled)
{
    WriteFilm("sleep.ogv", Film(128, 128, 50, 25, false));
    // The clock moves only while the player sleeps.
    film_clock_.step_ms = 0;
    EXPECT_TRUE(Play("DataPC/films/sleep.ogv", MovieMaterial(), 0));
    EXPECT_NEAR(FinishedLength(), 2.0, 0.02);
    // A handful of readings between two sleeps: the clock before and after showing a frame, and one for each
    // block read until the next frame is decoded.
    EXPECT_LT(film_clock_.most_readings_between_sleeps, 20u);
}

TEST_F(FilmPlayerTest, APackedFilmPastTwoGigabytesOfItsPackPlays)
{
    // A sparse pack file: the directory, a hole, and the film at an offset beyond the reach of a signed int.
    const uint32_t offset = 0x80001000u;
    const film_writer::Bytes bytes = Film(128, 128, 10, 25, false);
    pack_writer::PackEntry film;
    film.type = RESOURCE_EFI;
    film.pack_type = 17;
    film.name = "far.ogv";
    film.override_location = true;
    film.size = static_cast<uint32_t>(bytes.size());
    film.offset = offset;
    const std::string path = folder_ / "DataPC/packs/Far.erp";
    ASSERT_TRUE(pack_writer::WritePack(path, {film}));
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(offset));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(file.good());
    }
    Pack* pack = Core().AddPack("Far");
    pack->from_file = 1;
    Core().LoadPack(pack->index, false);
    const ResourceHandle resource = findResourceByPackType(17, HashName("far.ogv"));
    ASSERT_NE(resource, 0);
    EXPECT_EQ(StreamedEntryOffset(resource), offset);

    EXPECT_TRUE(Play("DataPC\\films\\far.ogv", MovieMaterial(), AddFilmEntity("far.ogv")));
    EXPECT_TRUE(Logged("Film: far.ogv Started (128x128-25.1fps)"));
    EXPECT_NEAR(FinishedLength(), 0.4, 0.02);
}

TEST_F(FilmPlayerTest, ADamagedFilmPlaysOnWithOneLogLineAndNoFarTimeHoldsIt)
{
    const film_writer::Bytes film = Film(128, 128, 40, 25, false);
    const std::vector<film_writer::PageSpan> pages = film_writer::ListPages(film);
    ASSERT_GT(pages.size(), 8u);
    // A data page in the middle taken out.
    film_writer::Bytes holed(film.begin(), film.begin() + static_cast<long>(pages[6].offset));
    holed.insert(holed.end(), film.begin() + static_cast<long>(pages[7].offset), film.end());
    // One data page whose granule position claims a frame an hour later.
    film_writer::Bytes lying = film;
    film_writer::ShiftPageGranule(lying, pages[6], 90000);
    // Every page from there on 40 s later: a stretch of the film lost.
    film_writer::Bytes cut = film;
    for (size_t k = 6; k < pages.size(); ++k)
    {
        film_writer::ShiftPageGranule(cut, pages[k], 1000);
    }
    // Two pages that agree on a forged time an hour on.
    film_writer::Bytes forged = film;
    film_writer::ShiftPageGranule(forged, pages[6], 90000);
    film_writer::ShiftPageGranule(forged, pages[7], 90000);
    WriteFilm("holed.ogv", holed);
    WriteFilm("lying.ogv", lying);
    WriteFilm("cut.ogv", cut);
    WriteFilm("forged.ogv", forged);

    struct Case
    {
        const char* file;
        const char* line;
        double film_length; // the film time at its end; < 0: not told
    };
    const Case cases[] = {
        {"holed.ogv", "Film: holed.ogv plays on past damage (a page is missing)", 1.6},
        {"lying.ogv", "Film: lying.ogv plays on past damage (a frame time jumps ahead)", 1.6},
        // The film's clock moved over the 40 s that are not there.
        {"cut.ogv", "Film: cut.ogv plays on past damage (a frame time jumps ahead)", 41.6},
        // What follows the forged pages is long due by the moved clock: dropped.
        {"forged.ogv", "Film: forged.ogv plays on past damage (a frame time jumps ahead)", -1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        ResetLogs();
        SetLogLevel(LOG_CHANNEL_ENGINE, 0);
        const uint64_t start_ms = film_clock_.now_ms;
        EXPECT_TRUE(Play(std::string("DataPC/films/") + c.file, MovieMaterial(), 0));
        // No film held the player longer than its frames before the last take, 1.6 s.
        EXPECT_LE(film_clock_.now_ms - start_ms, 1650u);
        if (c.film_length >= 0.0)
        {
            EXPECT_NEAR(FinishedLength(), c.film_length, 0.05);
        }
        const std::vector<std::string> lines = LogLines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(c.line)), 1);
    }
}

} // namespace
