// The demo's sounds, films and font as the content maker wrote them, read by the engine's own readers: the
// tells' dubbing tells its language by its pitch and lasts as long as its line takes to say, the ambient
// loops join their ends without a click, the title films (the intro and the ending, each in English and
// Deutsch) show their whole titles fading in over the night with their tones beside, and the label font draws
// every character of the texts (the German umlauts and ß among them).

#include "demo_content_files.h"

#include "engine/host/base/text_helpers.h"
#include "engine/host/services/film/film_source.h"
#include "engine/host/services/film/film_stream.h"
#include "engine/render/api/render_api.h"
#include "engine/render/api/render_core.h"
#include "engine/render/formats/efo_file.h"
#include "engine/render/formats/texture_file.h"
#include "tests/support/mip_level_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{

using namespace demo_content_test;

class DemoSounds : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(initRenderCoreWithoutRenderer()); }
    void TearDown() override { releaseRenderCore(); }
};

// The texts table's rows (DataPC/Texts.csv), each a line of quoted fields: key -> its fields after the key.
std::map<std::string, std::vector<std::string>> ReadTextsTable()
{
    std::ifstream in(DemoDataFolder() + "/Texts.csv");
    std::map<std::string, std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line))
    {
        std::vector<std::string> fields;
        for (size_t open = line.find('"'); open != std::string::npos; open = line.find('"', open))
        {
            const size_t close = line.find('"', open + 1);
            if (close == std::string::npos)
                break;
            fields.push_back(line.substr(open + 1, close - open - 1));
            open = close + 1;
        }
        if (fields.size() > 1)
            rows[fields[0]] = std::vector<std::string>(fields.begin() + 1, fields.end());
    }
    return rows;
}

// The characters of a UTF-8 text (the demo's lie in the Basic Multilingual Plane).
std::vector<uint16_t> CharactersOf(const std::string& text)
{
    std::vector<uint16_t> units(text.size() + 1, 0);
    EXPECT_EQ(
        Utf8ToUtf16(text.data(), text.data() + text.size(), units.data(), units.data() + text.size(), 0),
        UTF8_OK)
        << text;
    units.resize(std::find(units.begin(), units.end(), 0) - units.begin());
    return units;
}

TEST_F(DemoSounds, EachDubbingLineLastsAsLongAsItsLineTakesToSayAtItsSpeakersPitch)
{
    // Its line's text, by the dubbing's name in the texts table (the sixth field after the key).
    std::map<std::string, std::string> line_of;
    for (const auto& row : ReadTextsTable())
        if (row.second.size() > 5)
            line_of[row.second[5]] = row.second[1];
    ASSERT_FALSE(line_of.empty());
    struct Voice
    {
        const char* prefix;
        double hz;
        std::vector<const char*> keys;
    };
    const std::vector<const char*> hero = {
        "hall_crate",     "hall_key",       "hall_locked",  "hall_opened",      "garden_gate",
        "talk_who",       "talk_gate",      "talk_bye",     "hall_oil",         "pocket_oiled",
        "garden_locked",  "garden_rusty",   "hall_oil_early", "hall_fire",      "hall_torch",
        "orchard_dark",   "orchard_lantern", "orchard_branch", "orchard_no_flame", "orchard_lit",
        "orchard_home",   "orchard_tree"};
    const std::vector<const char*> gardener = {"talk_who_reply", "talk_gate_reply", "talk_bye_reply"};
    for (const Voice& voice : {Voice{"en_", 200.0, hero}, Voice{"de_", 320.0, hero},
                               Voice{"en_", 150.0, gardener}, Voice{"de_", 250.0, gardener}})
        for (const char* key : voice.keys)
        {
            const std::string name = std::string("Dubbing\\") + voice.prefix + key + ".esa";
            SCOPED_TRACE(name);
            int rate = 0;
            const std::vector<int16_t> pcm = DecodeSample(name, &rate);
            ASSERT_FALSE(pcm.empty());
            const double seconds = static_cast<double>(pcm.size()) / rate;
            const std::string dubbing = std::string(voice.prefix) + key;
            ASSERT_EQ(line_of.count(dubbing), 1u) << "the texts table names no line with this dubbing";
            // A voice says at most twenty characters a second, and takes a second and a fifth at the least:
            // the tell keeps the line up half as long again, which is time enough to read it.
            const double characters = static_cast<double>(CharactersOf(line_of[dubbing]).size());
            EXPECT_GE(seconds, std::max(1.2, characters / 20.0) - 0.01) << line_of[dubbing];
            EXPECT_LE(seconds, 6.0);
            // Between the voice's pitch and its octaves: a voice read an octave off would fail too.
            EXPECT_NEAR(DominantPitch(pcm, rate, voice.hz * 0.85, voice.hz * 1.9), voice.hz, voice.hz * 0.06);
        }
}

TEST_F(DemoSounds, AmbientAndMusicLoopsJoinTheirEndToTheirStartWithoutAClick)
{
    struct Loop
    {
        const char* name;
        double seconds;
    };
    for (const Loop& loop : {Loop{"hall_ambient.esa", 4.0}, Loop{"garden_ambient.esa", 8.0},
                             Loop{"hall_music.esa", 24.0}, Loop{"garden_music.esa", 20.0},
                             Loop{"orchard_music.esa", 20.0}})
    {
        SCOPED_TRACE(loop.name);
        int rate = 0;
        const std::vector<int16_t> pcm = DecodeSample(loop.name, &rate);
        ASSERT_GT(pcm.size(), 2u);
        EXPECT_NEAR(static_cast<double>(pcm.size()) / rate, loop.seconds, 0.001);
        // The step from the last sample to the first is no larger than the wave's own steps.
        int largest = 0, peak = 0;
        for (size_t i = 1; i < pcm.size(); ++i)
        {
            largest = std::max(largest, std::abs(pcm[i] - pcm[i - 1]));
            peak = std::max(peak, std::abs(static_cast<int>(pcm[i])));
        }
        EXPECT_GT(peak, 3000) << "the loop is too quiet to hear";
        EXPECT_LE(std::abs(pcm.front() - pcm.back()), largest);
    }
}

TEST_F(DemoSounds, OneShotsStartAndEndInSilence)
{
    for (const char* name : {"creak.esa", "pickup.esa", "ignite.esa"})
    {
        SCOPED_TRACE(name);
        int rate = 0;
        const std::vector<int16_t> pcm = DecodeSample(name, &rate);
        ASSERT_GT(pcm.size(), 100u);
        EXPECT_LT(std::abs(pcm.front()), 200);
        EXPECT_LT(std::abs(pcm.back()), 200);
        const int16_t loudest = *std::max_element(pcm.begin(), pcm.end());
        EXPECT_GT(loudest, 3000);
    }
}

// The amplitude of one frequency in count samples from first (Goertzel), full scale 32768.
double Amplitude(const std::vector<int16_t>& pcm, size_t first, size_t count, int rate, double hz)
{
    const double coefficient = 2 * std::cos(2 * 3.14159265358979 * hz / rate);
    double previous = 0, before = 0;
    for (size_t i = first; i < first + count; ++i)
    {
        const double next = pcm[i] + coefficient * previous - before;
        before = previous;
        previous = next;
    }
    const double power = previous * previous + before * before - coefficient * previous * before;
    return 2 * std::sqrt(std::max(0.0, power)) / static_cast<double>(count);
}

double NoteHz(int midi)
{
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Each room's music: a tune that moves over many notes with chords under it, at a level to be heard under the
// voices, which keeps clear of the band the voices speak in (150 to 400 Hz), and a tune of each room's own.
TEST_F(DemoSounds, EachRoomsMusicIsATuneWithChordsClearOfTheVoices)
{
    std::vector<std::vector<int>> tunes;
    for (const char* name : {"hall_music.esa", "garden_music.esa", "orchard_music.esa"})
    {
        SCOPED_TRACE(name);
        int rate = 0;
        const std::vector<int16_t> pcm = DecodeSample(name, &rate);
        ASSERT_GT(pcm.size(), static_cast<size_t>(rate));
        double energy = 0;
        for (int16_t sample : pcm)
            energy += static_cast<double>(sample) * sample;
        const double level = 20 * std::log10(std::sqrt(energy / pcm.size()) / 32768);
        EXPECT_GT(level, -24.0);
        EXPECT_LT(level, -8.0);

        // The strongest note of each quarter second between A4 and A6, and whether another note at least a
        // minor third away sounds with it.
        const size_t quarter = static_cast<size_t>(rate / 4);
        std::vector<int> tune;
        int chords = 0;
        for (size_t at = 0; at + quarter <= pcm.size(); at += quarter)
        {
            std::vector<double> amplitude(94, 0.0);
            for (int note = 69; note <= 93; ++note)
                amplitude[note] = Amplitude(pcm, at, quarter, rate, NoteHz(note));
            const int top = static_cast<int>(std::max_element(amplitude.begin(), amplitude.end()) - amplitude.begin());
            tune.push_back(top);
            for (int note = 69; note <= 93; ++note)
                if (std::abs(note - top) >= 3 && amplitude[note] >= 0.15 * amplitude[top])
                {
                    ++chords;
                    break;
                }
        }
        std::vector<int> notes = tune;
        std::sort(notes.begin(), notes.end());
        notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
        EXPECT_GE(notes.size(), 6u) << "a tune of many notes";
        EXPECT_GT(chords, static_cast<int>(tune.size()) / 2) << "chords under most of it";

        // Against the tune's loudest note, the voices' band stays quiet in every second.
        for (size_t at = 0; at + rate <= pcm.size(); at += rate)
        {
            double loudest = 0, in_band = 0;
            for (int note = 69; note <= 93; ++note)
                loudest = std::max(loudest, Amplitude(pcm, at, rate, rate, NoteHz(note)));
            for (double hz = 150; hz <= 400; hz += 2)
                in_band = std::max(in_band, Amplitude(pcm, at, rate, rate, hz));
            EXPECT_LT(in_band, 0.1 * loudest) << "second " << at / rate;
        }
        tunes.push_back(tune);
    }
    ASSERT_EQ(tunes.size(), 3u);
    EXPECT_NE(tunes[0], tunes[1]);
    EXPECT_NE(tunes[0], tunes[2]);
    EXPECT_NE(tunes[1], tunes[2]);
}

// The title films: each one's name and the tone of its sound track.
struct TitleFilm
{
    const char* name;
    double tone_hz;
};
const TitleFilm TITLE_FILMS[] = {{"intro", 440.0}, {"ending", 330.0}};

TEST_F(DemoSounds, EachTitleFilmsSoundTrackIsFourSecondsOfItsTone)
{
    for (const TitleFilm& film : TITLE_FILMS)
    {
        int rate = 0;
        const std::vector<int16_t> pcm = DecodeSample(std::string(film.name) + "_tone.esa", &rate);
        ASSERT_FALSE(pcm.empty()) << film.name;
        EXPECT_NEAR(static_cast<double>(pcm.size()) / rate, 4.0, 0.05) << film.name;
        EXPECT_NEAR(DominantPitch(pcm, rate, 250.0, 600.0), film.tone_hz, 10.0) << film.name;
    }
}

// The mean luma of a rectangle of the decoded picture.
double MeanLuma(const yuv_buffer& picture, int x0, int y0, int x1, int y1)
{
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            sum += picture.y[y * picture.y_stride + x];
    return sum / ((x1 - x0) * (y1 - y0));
}

// One title film: its whole title fades in over four seconds; its title's band at the last frame into band.
void CheckTitleFilm(const std::string& name, std::vector<uint8_t>& band)
{
    SCOPED_TRACE(name);
    const std::vector<uint8_t> film = ReadFile(DemoDataFolder() + "/films/" + name);
    ASSERT_FALSE(film.empty());
    MemoryFilmSource source(film.data(), film.size());
    FilmStream stream(source);
    ASSERT_EQ(stream.ReadHeaders(), FilmStream::HEADERS_VIDEO);
    EXPECT_EQ(stream.Info().width, 256u);
    EXPECT_EQ(stream.Info().height, 256u);
    EXPECT_DOUBLE_EQ(stream.FrameDuration(), 0.04);

    // The title's band (rows 100 to 130) against the night above it, at the first and the last frame; and
    // the band's ends at the picture's sides, where a title too wide for the picture is cut off.
    std::vector<double> title, night, sides;
    double last_time = 0;
    for (;;)
    {
        double time = 0;
        const FilmStream::Frame frame = stream.DecodeFrame(-1.0, &time);
        ASSERT_FALSE(stream.Damaged()) << stream.Problem();
        if (frame == FilmStream::FRAME_NONE)
        {
            if (stream.AtEnd())
                break;
            stream.ReadAndQueue();
            continue;
        }
        yuv_buffer picture;
        ASSERT_TRUE(stream.GetPicture(&picture));
        title.push_back(MeanLuma(picture, 20, 100, 236, 130));
        night.push_back(MeanLuma(picture, 20, 20, 236, 60));
        sides.push_back(std::max(MeanLuma(picture, 0, 100, 12, 160), MeanLuma(picture, 244, 100, 256, 160)));
        band.clear();
        for (int y = 100; y < 130; ++y)
            band.insert(band.end(), picture.y + y * picture.y_stride + 20,
                        picture.y + y * picture.y_stride + 236);
        last_time = time;
    }
    ASSERT_EQ(title.size(), 100u);
    EXPECT_NEAR(last_time, 4.0, 1e-6);
    EXPECT_LT(title.front(), 40) << "the title shows before it fades in";
    EXPECT_GT(title.back(), title.front() + 25) << "the title does not show at the end";
    EXPECT_LT(night.back(), 40);
    EXPECT_GT(title[60], title[20]) << "the title does not fade in";
    EXPECT_LT(sides.back(), night.back() + 4) << "the title runs into the picture's sides";
}

TEST(DemoFilm, EachTitleFilmFadesItsWholeTitleInOverFourSecondsInEachLanguage)
{
    for (const TitleFilm& made : TITLE_FILMS)
    {
        std::vector<uint8_t> english, deutsch;
        CheckTitleFilm(std::string(made.name) + "_en.ogv", english);
        CheckTitleFilm(std::string(made.name) + "_de.ogv", deutsch);
        // Each language's film shows a title of its own.
        ASSERT_EQ(english.size(), deutsch.size());
        double difference = 0;
        for (size_t i = 0; i < english.size(); ++i)
            difference += std::abs(static_cast<int>(english[i]) - static_cast<int>(deutsch[i]));
        EXPECT_GT(difference / static_cast<double>(english.size()), 10.0)
            << made.name << ": the Deutsch film shows the English title";
    }
}

// The label font: every character of the texts table, and the German umlauts and ß whether a text uses them
// or not, has a glyph of its own (not the one of "@" that the font gives a character it lacks) with ink in
// its rectangle of the font's picture (but for the space).
TEST(DemoFont, DrawsEveryCharacterOfTheTexts)
{
    const std::vector<uint8_t> bytes = ReadFile(DemoDataFolder() + "/fonts/Demo.efo");
    formats::EfoFile font;
    ASSERT_TRUE(formats::readEfoFile(bytes.data(), bytes.size(), font));
    formats::TextureFile picture;
    formats::FormatError error;
    ASSERT_TRUE(formats::readTextureFile(bytes.data() + font.imageOffset, font.imageSize, picture, error))
        << error.message;
    ASSERT_EQ(picture.format, formats::TEXTURE_FORMAT_BGRA8);
    const formats::TextureLevel& level = picture.levels.front();
    const uint8_t* texels = picture.levelBytes(level);

    std::vector<uint16_t> characters = CharactersOf("\u00e4\u00f6\u00fc\u00df\u00c4\u00d6\u00dc");
    for (const auto& row : ReadTextsTable())
        for (const std::string& field : row.second)
            for (uint16_t c : CharactersOf(field))
                characters.push_back(c);
    std::sort(characters.begin(), characters.end());
    characters.erase(std::unique(characters.begin(), characters.end()), characters.end());
    const uint32_t fallback = formats::fontGlyphIndex(font.codes, '@');
    for (uint16_t c : characters)
    {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << c);
        const uint32_t index = formats::fontGlyphIndex(font.codes, c);
        ASSERT_LT(index, font.glyphs.size());
        if (c != '@')
            EXPECT_NE(index, fallback) << "the font lacks the character";
        if (c == ' ')
            continue;
        const formats::FontGlyph& glyph = font.glyphs[index];
        const uint32_t x0 = glyph.uStart * level.width / 65535, x1 = glyph.uEnd * level.width / 65535;
        const uint32_t y0 = glyph.vStart * level.height / 65535, y1 = glyph.vEnd * level.height / 65535;
        int ink = 0;
        for (uint32_t y = y0; y < y1 && y < level.height; ++y)
            for (uint32_t x = x0; x < x1 && x < level.width; ++x)
                ink += texels[(static_cast<size_t>(y) * level.width + x) * 4 + 3] > 128 ? 1 : 0;
        EXPECT_GT(ink, 4) << "the glyph's rectangle is empty";
    }
}

TEST(DemoPictures, MenuPanelComesWithTheLevelsTheEngineWouldAverageBelowIt)
{
    // The panel is loaded with the world, so its levels are made by the build; they must be the ones the
    // engine makes below a decoded image (each the rounded mean of the level above, to 1 x 1), or the menu
    // would look otherwise in a window smaller than its design.
    const std::vector<uint8_t> bytes = ReadFile(DemoDataFolder() + "/images/menu_panel.dds");
    ASSERT_FALSE(bytes.empty());
    formats::TextureFile panel;
    formats::FormatError error;
    ASSERT_TRUE(formats::readTextureFile(bytes.data(), bytes.size(), panel, error)) << error.message;
    ASSERT_TRUE(panel.fromDds);
    EXPECT_EQ(panel.format, formats::TEXTURE_FORMAT_BGRA8);
    EXPECT_EQ(panel.imageWidth, 704u);
    EXPECT_EQ(panel.imageHeight, 512u);
    ASSERT_EQ(panel.levels.size(), 10u);
    EXPECT_EQ(panel.levels.back().width, 1u);
    EXPECT_EQ(panel.levels.back().height, 1u);
    EXPECT_EQ(FirstLevelNotHalvedFromAbove(panel), 0u);
    // Clear outside its rounded corners and opaque inside, with the alpha kept (BGRA: alpha fourth).
    const uint8_t* top = panel.levelBytes(panel.levels.front());
    EXPECT_EQ(top[3], 0) << "the corner";
    const size_t centre = (static_cast<size_t>(256) * 704 + 352) * 4;
    EXPECT_EQ(top[centre + 3], 255) << "the centre";
}

} // namespace
