// The film reader over films in memory: headers, frame times, pacing of the post-processing level, and what
// it makes of files that are cut, have no picture or lie about their frames.

#include "engine/host/film/film_stream.h"
#include "tools/film_maker/film_writer.h"

#include <gtest/gtest.h>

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

// Every frame the reader gives when the clock never passes them, and how the frames ended.
struct Frames
{
    std::vector<double> times;
    FilmStream::Frame last = FilmStream::FRAME_NONE;
    std::string problem;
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
        frames.last = stream.DecodeFrame(-1.0, &time);
        if (frames.last == FilmStream::FRAME_BAD)
        {
            frames.problem = stream.Problem();
            return frames;
        }
        if (frames.last == FilmStream::FRAME_READY)
            frames.times.push_back(time);
        else if (stream.AtEnd())
            return frames;
        else
            stream.ReadAndQueue();
    }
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

TEST(FilmStream, AMissingPageAndAFarGranuleEndTheFrames)
{
    const film_writer::Bytes film = Film(128, 128, 40, false);
    const std::vector<film_writer::PageSpan> pages = film_writer::ListPages(film);
    ASSERT_GT(pages.size(), 8u);
    film_writer::Bytes holed(film.begin(), film.begin() + static_cast<long>(pages[5].offset));
    holed.insert(holed.end(), film.begin() + static_cast<long>(pages[6].offset), film.end());
    const Frames with_hole = ReadAll(holed);
    EXPECT_EQ(with_hole.last, FilmStream::FRAME_BAD);
    EXPECT_EQ(with_hole.problem, "a page is missing");

    film_writer::Bytes lying = film;
    const uint64_t far = static_cast<uint64_t>(1) << 40;
    for (int i = 0; i < 8; ++i)
        lying[pages[5].offset + 6 + static_cast<size_t>(i)] = static_cast<uint8_t>(far >> (8 * i));
    film_writer::FixPageChecksum(lying, pages[5].offset, pages[5].size);
    const Frames lies = ReadAll(lying);
    EXPECT_EQ(lies.last, FilmStream::FRAME_BAD);
    EXPECT_EQ(lies.problem, "a frame time jumps ahead");
    EXPECT_FALSE(lies.times.empty());

    // A page whose bytes changed without a new checksum is skipped by the synchronisation: a hole as well.
    film_writer::Bytes flipped = film;
    flipped[pages[5].offset + pages[5].size - 1] ^= 0x5A;
    EXPECT_EQ(ReadAll(flipped).problem, "a page is missing");
}

} // namespace
