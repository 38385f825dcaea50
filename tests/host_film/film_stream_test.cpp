// The film reader over films in memory: headers, frame times, pacing of the post-processing level, and what
// it makes of files that are cut, have no picture or lie about their frames.

#include "engine/host/services/film/film_stream.h"
#include "tools/film_maker/film_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

film_writer::Bytes Film(int width, int height, int frames, bool vorbis = true)
{
    film_writer::FilmSpec spec;
    spec.width = width;
    spec.height = height;
    spec.frames = frames;
    spec.vorbis_track = vorbis;
    return film_writer::MakeFilm(spec);
}

// Every frame the reader gives when the clock never passes them, the damage it passed over and the film time
// that confirmed jumps passed over.
struct Frames
{
    std::vector<double> times;
    std::string problem;
    double jump = 0.0;
};

Frames ReadAll(const film_writer::Bytes& film)
{
    MemoryFilmSource source(film.data(), film.size());
    FilmStream stream(source);
    Frames frames;
    if (stream.ReadHeaders() != FilmStream::HEADERS_VIDEO)
        return frames;
    for (;;)
    {
        double time = 0.0;
        const bool ready = stream.DecodeFrame(-1.0, &time) == FilmStream::FRAME_READY;
        frames.jump += stream.TakeTimeJump();
        if (ready)
            frames.times.push_back(time);
        else if (stream.AtEnd())
            break;
        else
            stream.ReadAndQueue();
    }
    frames.problem = stream.Problem();
    EXPECT_EQ(stream.Damaged(), !frames.problem.empty());
    return frames;
}

TEST(FilmStream, HeadersGiveTheEncodedSizeAndRateAndEveryFrameItsEndTime)
{
    const film_writer::Bytes film = Film(256, 256, 25);
    MemoryFilmSource source(film.data(), film.size());
    FilmStream stream(source);
    ASSERT_EQ(stream.ReadHeaders(), FilmStream::HEADERS_VIDEO);
    EXPECT_EQ(stream.Info().width, 256u);
    EXPECT_EQ(stream.Info().height, 256u);
    EXPECT_EQ(stream.Info().fps_numerator, 25u);
    EXPECT_EQ(stream.Info().fps_denominator, 1u);
    EXPECT_DOUBLE_EQ(stream.FrameDuration(), 0.04);
    EXPECT_EQ(stream.GetPostProcessingLevel(), stream.GetMaxPostProcessingLevel());

    const Frames frames = ReadAll(film);
    ASSERT_EQ(frames.times.size(), 25u);
    for (size_t i = 0; i < frames.times.size(); ++i)
        EXPECT_NEAR(frames.times[i], 0.04 * static_cast<double>(i + 1), 1e-9) << i;
}

TEST(FilmStream, LateFramesAreDroppedAndLowerThePostProcessingLevelStepByStep)
{
    const film_writer::Bytes film = Film(128, 128, 20, false);
    MemoryFilmSource source(film.data(), film.size());
    FilmStream stream(source);
    ASSERT_EQ(stream.ReadHeaders(), FilmStream::HEADERS_VIDEO);
    const int max = stream.GetMaxPostProcessingLevel();
    ASSERT_GT(max, 1);
    double time = 0.0;
    // A clock at 0.5 s: frames up to 0.48 s are late.
    FilmStream::Frame frame;
    while ((frame = stream.DecodeFrame(0.5, &time)) == FilmStream::FRAME_NONE && !stream.AtEnd())
        stream.ReadAndQueue();
    ASSERT_EQ(frame, FilmStream::FRAME_READY);
    EXPECT_NEAR(time, 0.52, 1e-9);
    // Each dropped frame asked for one step down, applied before the next packet: 12 drops from max.
    EXPECT_EQ(stream.GetPostProcessingLevel(), max >= 12 ? max - 12 : 0);

    // The pacing: slack over a quarter frame asks for a step up, under a twentieth for a step down.
    const int level = stream.GetPostProcessingLevel();
    stream.Pace(0.02);
    ASSERT_EQ(stream.DecodeFrame(0.0, &time), FilmStream::FRAME_READY);
    EXPECT_EQ(stream.GetPostProcessingLevel(), level + 1 <= max ? level + 1 : max);
    stream.Pace(0.001);
    ASSERT_EQ(stream.DecodeFrame(0.0, &time), FilmStream::FRAME_READY);
    EXPECT_EQ(stream.GetPostProcessingLevel(), level);
}

TEST(FilmStream, FilesWithoutPictureOrWithCutHeaders)
{
    const film_writer::Bytes tone = film_writer::MakeToneSample(0.5f, 440.0f);
    MemoryFilmSource tone_source(tone.data(), tone.size());
    FilmStream tone_stream(tone_source);
    EXPECT_EQ(tone_stream.ReadHeaders(), FilmStream::HEADERS_NO_VIDEO);
    EXPECT_FALSE(tone_stream.HasVideo());

    const film_writer::Bytes film = Film(128, 128, 3);
    const std::vector<film_writer::PageSpan> pages = film_writer::ListPages(film);
    ASSERT_GE(pages.size(), 4u);
    for (size_t cut : {size_t(0), size_t(10), pages[0].size, pages[1].offset + pages[1].size / 2})
    {
        film_writer::Bytes part(film.begin(), film.begin() + static_cast<long>(cut));
        MemoryFilmSource source(part.data(), part.size());
        FilmStream stream(source);
        const FilmStream::Headers headers = stream.ReadHeaders();
        // Nothing at all reads as a file without picture; a Theora stream without its headers is bad.
        EXPECT_EQ(headers, cut < pages[0].size ? FilmStream::HEADERS_NO_VIDEO : FilmStream::HEADERS_BAD)
            << cut;
    }

    film_writer::Bytes bad = film;
    bad[pages[0].offset + 28 + 10] ^= 0xFF; // inside the identification header's fields
    film_writer::FixPageChecksum(bad, pages[0].offset, pages[0].size);
    MemoryFilmSource bad_source(bad.data(), bad.size());
    FilmStream bad_stream(bad_source);
    EXPECT_NE(bad_stream.ReadHeaders(), FilmStream::HEADERS_VIDEO);
}

TEST(FilmStream, AFrameLargerThanAnyFilmIsNotSetUp)
{
    const film_writer::Bytes film = Film(4096, 16, 1, false);
    ASSERT_FALSE(film.empty());
    MemoryFilmSource source(film.data(), film.size());
    FilmStream stream(source);
    EXPECT_EQ(stream.ReadHeaders(), FilmStream::HEADERS_TOO_LARGE);
    EXPECT_FALSE(stream.HasVideo());
}

// The start of the first packet that begins on the page (0 without one): the page's body may begin with the
// end of a packet from the page before.
size_t FirstPacketStart(const film_writer::Bytes& film, const film_writer::PageSpan& page)
{
    const size_t segments = film[page.offset + 26];
    size_t at = page.offset + 27 + segments;
    if ((film[page.offset + 5] & 1) == 0)
        return at;
    for (size_t i = 0; i < segments; ++i)
    {
        const uint8_t lacing = film[page.offset + 27 + i];
        at += lacing;
        if (lacing < 255)
            return at < page.offset + page.size ? at : 0;
    }
    return 0;
}

TEST(FilmStream, FramesPlayOnPastAMissingPageAPacketThatDoesNotDecodeAndAFalseTime)
{
    const film_writer::Bytes film = Film(128, 128, 40, false);
    const std::vector<film_writer::PageSpan> pages = film_writer::ListPages(film);
    ASSERT_GT(pages.size(), 8u);
    ASSERT_EQ(ReadAll(film).times.size(), 40u);
    ASSERT_EQ(ReadAll(film).problem, "");

    film_writer::Bytes holed(film.begin(), film.begin() + static_cast<long>(pages[5].offset));
    holed.insert(holed.end(), film.begin() + static_cast<long>(pages[6].offset), film.end());
    // Changed bytes without a new checksum: the synchronisation skips the page, a hole as well.
    film_writer::Bytes flipped = film;
    flipped[pages[5].offset + pages[5].size - 1] ^= 0x5A;
    // A data packet that calls itself a header.
    film_writer::Bytes refused = film;
    const size_t packet = FirstPacketStart(film, pages[5]);
    ASSERT_GT(packet, 0u);
    refused[packet] |= 0x80;
    film_writer::FixPageChecksum(refused, pages[5].offset, pages[5].size);
    // One page claiming a frame hours later: the frames from it are dropped until the next page.
    film_writer::Bytes lying = film;
    film_writer::ShiftPageGranule(lying, pages[5], uint64_t(1) << 30);
    // Every page from there on a thousand frames later: a stretch of the film lost, not a lie. The frame of
    // the first such page is dropped, and the next one follows the frame before the stretch one frame later:
    // 40 s of film passed over, plus the dropped frame's 0.04 s.
    film_writer::Bytes cut = film;
    for (size_t k = 5; k < pages.size(); ++k)
        film_writer::ShiftPageGranule(cut, pages[k], 1000);

    struct Case
    {
        const char* what;
        const film_writer::Bytes& bytes;
        const char* problem;
        double last_time;
        double jump;
    };
    const Case cases[] = {
        {"holed", holed, "a page is missing", 1.6, 0.0},
        {"flipped", flipped, "a page is missing", 1.6, 0.0},
        {"refused", refused, "a packet does not decode", 1.6, 0.0},
        {"lying", lying, "a frame time jumps ahead", 1.6, 0.0},
        {"cut", cut, "a frame time jumps ahead", 41.6, 40.04},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Frames frames = ReadAll(c.bytes);
        EXPECT_EQ(frames.problem, c.problem);
        // Only what lay at the damage is lost; the frames after it come up to the last.
        EXPECT_LT(frames.times.size(), 40u);
        EXPECT_GT(frames.times.size(), 25u);
        ASSERT_FALSE(frames.times.empty());
        EXPECT_NEAR(frames.times.back(), c.last_time, 1e-6);
        EXPECT_NEAR(frames.jump, c.jump, 1e-6);
        for (double time : frames.times)
            EXPECT_LE(time, c.last_time + 1e-6);
    }
}

} // namespace
