// A film's sound track in what OpenAL mixed through its wave backend: the tone of the film's sample is found
// in the mix while the film plays.

#include "host_film/film_fixture.h"
#include "support/wave_backend.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{

::testing::Environment* const g_wave_backend = ::testing::AddGlobalTestEnvironment(new WaveBackend);

// The loudest sample of the mix.
int Peak(const std::vector<int16_t>& mixed)
{
    int peak = 0;
    for (int16_t value : mixed)
        peak = std::max(peak, std::abs(static_cast<int>(value)));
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
    film_clock_.At(
        500,
        [&] { peak = Peak(WaveBackend::WaitForMix([](const auto& mixed) { return Peak(mixed) >= 1000; })); });
    EXPECT_TRUE(Play("DataPC/films/intro.ogv", MovieMaterial(), entity));
    // The tone is a fifth of full scale; the listener's gain halves it.
    EXPECT_GT(peak, 1000);
}

} // namespace
