// A film's sound track in what OpenAL mixed through its wave backend: the tone of the film's sample is found
// in the mix while the film plays.

#include "host_film/film_fixture.h"
#include "support/wave_backend.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace
{

::testing::Environment* const g_wave_backend = ::testing::AddGlobalTestEnvironment(new WaveBackend);

// The loudest sample the mix holds so far (the data after the "data" chunk header).
int PeakOfMix()
{
    std::ifstream in(WaveBackend::OutputPath(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t data = bytes.find("data");
    int peak = 0;
    for (size_t at = data == std::string::npos ? bytes.size() : data + 8; at + 1 < bytes.size(); at += 2)
    {
        const int value = static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) |
                                               (static_cast<uint8_t>(bytes[at + 1]) << 8));
        peak = std::max(peak, std::abs(value));
    }
    return peak;
}

class FilmOutput : public FilmFixture
{
};

TEST_F(FilmOutput, TheSoundTrackIsInTheMix)
{
    ASSERT_NE(Core().GetSound(), nullptr);
    WriteFilm("intro.ogv", Film(128, 128, 25));
    AddToneSample("sounds\\intro.ogg", 2.0f);
    const EntityHandle entity = AddFilmEntity("intro.ogv", "sounds\\intro.ogg");
    // The film's clock runs 1 ms a reading, faster than the mixer: while the track plays, the test waits for
    // the mixer's thread to write the tone.
    int peak = 0;
    film_clock_.At(500,
                   [&]
                   {
                       const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                       while ((peak = PeakOfMix()) < 1000 && std::chrono::steady_clock::now() < deadline)
                           std::this_thread::sleep_for(std::chrono::milliseconds(5));
                   });
    EXPECT_TRUE(Play("DataPC/films/intro.ogv", MovieMaterial(), entity));
    // The tone is a fifth of full scale; the listener's gain halves it.
    EXPECT_GT(peak, 1000);
}

} // namespace
