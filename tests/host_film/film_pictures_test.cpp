// The frame texture's bytes from a decoded picture (planes for the film shader, colour for drivers without
// shaders) and the subtitle search through the texts, without a window.

#include "engine/host/services/film/film_frame.h"
#include "engine/host/services/film/film_subtitles.h"
#include "engine/host/services/texts/text_registry.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// A picture of 8 x 4 luma pixels with rows wider than the planes (strides 16 and 12), every byte naming its
// plane, row and column.
struct SmallPicture
{
    std::vector<unsigned char> y = std::vector<unsigned char>(16 * 4, 0xEE);
    std::vector<unsigned char> u = std::vector<unsigned char>(12 * 2, 0xEE);
    std::vector<unsigned char> v = std::vector<unsigned char>(12 * 2, 0xEE);
    yuv_buffer buffer;

    SmallPicture()
    {
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 8; ++column)
                y[row * 16 + column] = static_cast<unsigned char>(row * 10 + column);
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 4; ++column)
            {
                u[row * 12 + column] = static_cast<unsigned char>(100 + row * 10 + column);
                v[row * 12 + column] = static_cast<unsigned char>(200 + row * 10 + column);
            }
        buffer.y_width = 8;
        buffer.y_height = 4;
        buffer.y_stride = 16;
        buffer.uv_width = 4;
        buffer.uv_height = 2;
        buffer.uv_stride = 12;
        buffer.y = y.data();
        buffer.u = u.data();
        buffer.v = v.data();
    }
};

TEST(FilmPlanes, LumaRowsThenUBesideVInTheRowsBelowAndTheRestUntouched)
{
    SmallPicture picture;
    std::vector<uint8_t> texels(8 * 4 * 4, 0x55);
    CopyFilmPlanes(picture.buffer, 8, 4, texels.data());
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 8; ++column)
            EXPECT_EQ(texels[row * 8 + column], row * 10 + column) << row << "," << column;
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 4; ++column)
        {
            EXPECT_EQ(texels[(4 + row) * 8 + column], 100 + row * 10 + column);
            EXPECT_EQ(texels[(4 + row) * 8 + 4 + column], 200 + row * 10 + column);
        }
    // Rows H + H/2 to 2H - 1 are the caller's (zero in the player's buffer).
    for (int i = 6 * 8; i < 8 * 8; ++i)
        EXPECT_EQ(texels[i], 0x55);
}

TEST(FilmPlanes, NegativeStridesAreFollowedRowByRow)
{
    SmallPicture picture;
    // The same rows, addressed from the last one upwards.
    std::vector<unsigned char> flipped(16 * 4);
    for (int row = 0; row < 4; ++row)
        std::copy(picture.y.begin() + row * 16, picture.y.begin() + row * 16 + 16,
                  flipped.begin() + (3 - row) * 16);
    picture.buffer.y = flipped.data() + 3 * 16;
    picture.buffer.y_stride = -16;
    std::vector<uint8_t> texels(8 * 8, 0x55);
    CopyFilmPlanes(picture.buffer, 8, 4, texels.data());
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 8; ++column)
            EXPECT_EQ(texels[row * 8 + column], row * 10 + column) << row << "," << column;
}

TEST(FilmColour, LimitedRangePixelsInFixedPoint)
{
    struct Case
    {
        int y, u, v;
        uint8_t b, g, r;
    };
    const Case cases[] = {
        {16, 128, 128, 0, 0, 0},        // black
        {235, 128, 128, 254, 254, 254}, // white: 9535 x 219 / 8192 = 254.9, cut
        {126, 128, 128, 128, 128, 128}, // middle grey: 9535 x 110 / 8192 = 128.03
        {81, 90, 240, 0, 0, 254},       // pure red: blue and green saturate at 0
        {85, 103, 203, 29, 29, 200},    // the film writer's background
        {0, 0, 0, 0, 135, 0},           // below black: only green comes out positive
    };
    for (const Case& c : cases)
    {
        uint8_t bgra[4];
        FilmPixelToBgra(c.y, c.u, c.v, bgra);
        EXPECT_EQ(bgra[0], c.b) << c.y << " " << c.u << " " << c.v;
        EXPECT_EQ(bgra[1], c.g) << c.y << " " << c.u << " " << c.v;
        EXPECT_EQ(bgra[2], c.r) << c.y << " " << c.u << " " << c.v;
        EXPECT_EQ(bgra[3], 255);
    }
}

TEST(FilmColour, TwoLumaRowsShareAChromaRowAndTheLastTenRowsStayEmpty)
{
    // 16 x 14 of grey luma; the chroma rows differ, so the rows show which chroma row they used.
    const int w = 16, h = 14;
    std::vector<unsigned char> y(w * h, 126), u(w / 2 * h / 2, 128), v(w / 2 * h / 2, 128);
    for (int column = 0; column < w / 2; ++column)
        v[column] = 200; // chroma row 0 is reddish, row 1 neutral
    yuv_buffer buffer = {w, h, w, w / 2, h / 2, w / 2, y.data(), u.data(), v.data()};
    std::vector<uint8_t> texels(w * h * 4, 0);
    ConvertFilmToBgra(buffer, w, h, texels.data());
    uint8_t reddish[4], grey[4];
    FilmPixelToBgra(126, 128, 200, reddish);
    FilmPixelToBgra(126, 128, 128, grey);
    for (int column = 0; column < w; ++column)
    {
        EXPECT_EQ(texels[(0 * w + column) * 4 + 2], reddish[2]);
        EXPECT_EQ(texels[(1 * w + column) * 4 + 2], reddish[2]);
    }
    ASSERT_NE(reddish[2], grey[2]);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(texels[(2 * w + 5) * 4 + i], grey[i]);
        EXPECT_EQ(texels[(3 * w + 15) * 4 + i], grey[i]);
    }
    // Only h - 10 = 4 rows are converted.
    for (size_t i = static_cast<size_t>(4 * w * 4); i < texels.size(); ++i)
        EXPECT_EQ(texels[i], 0) << i;
}

TEST(FilmFrameSides, PowersOfTwoFrom128To2048)
{
    for (int side : {128, 256, 512, 1024, 2048})
        EXPECT_TRUE(IsFilmFrameSide(side)) << side;
    for (int side : {0, 64, 127, 240, 480, 640, 4096, -256})
        EXPECT_FALSE(IsFilmFrameSide(side)) << side;
}

class SubtitleSearch : public ::testing::Test
{
  protected:
    TextEntry* Line(uint32_t id, const char* range, const char* text, uint32_t next = 0)
    {
        TextEntry* entry = texts_.AddText(id);
        entry->SetColumn(7, range);
        entry->SetColumn(1, text);
        entry->SetValue(next);
        return entry;
    }
    std::string Find(uint32_t first, int frame)
    {
        EngineString line;
        return FindSubtitle(texts_, first, frame, &line) ? line.CStr() : "<none>";
    }
    TextRegistry texts_;
};

TEST_F(SubtitleSearch, TheFirstLineOfTheChainWhoseRangeHoldsTheFrame)
{
    Line(1, "{25}{75}", "first", 2);
    Line(2, "{76}{100}", "second", 3);
    Line(3, "{25}{30}", "shadowed");
    const struct
    {
        int frame;
        const char* line;
    } cases[] = {{24, "<none>"}, {25, "first"},   {75, "first"},
                 {76, "second"}, {100, "second"}, {101, "<none>"}};
    for (const auto& c : cases)
        EXPECT_EQ(Find(1, c.frame), c.line) << c.frame;
    // Film clock x 25: 1.0 s is frame 25, 3.0 s frame 75.
    EXPECT_EQ(static_cast<int>(0.99 * SUBTITLE_FRAMES_PER_SECOND), 24);
}

TEST_F(SubtitleSearch, MalformedRangesAreSkippedAndAMissingOrZeroIdEndsTheChain)
{
    Line(1, "25-75", "dashes", 2);
    Line(2, "", "empty", 3);
    Line(3, "{25}", "half", 4);
    Line(4, "{20}{30}", "found");
    EXPECT_EQ(Find(1, 25), "found");
    Line(10, "{0}{1}", "a", 99); // 99 is no text
    EXPECT_EQ(Find(10, 5), "<none>");
    EXPECT_EQ(Find(0, 0), "<none>");
}

TEST_F(SubtitleSearch, ACycleEndsAfterAsManyStepsAsThereAreTexts)
{
    Line(1, "{0}{0}", "a", 2);
    Line(2, "{0}{0}", "b", 1);
    EXPECT_EQ(Find(1, 50), "<none>");
}

TEST_F(SubtitleSearch, AChainIsFollowedForAtMostAThousandLines)
{
    for (uint32_t id = 1; id <= 1200; ++id)
        Line(id, "{0}{0}", "early", id + 1);
    texts_.FindText(1000)->SetColumn(7, "{9}{9}");
    texts_.FindText(1001)->SetColumn(7, "{10}{10}");
    EXPECT_EQ(Find(1, 9), "early");
    EXPECT_EQ(Find(1, 10), "<none>");
}

} // namespace
