// What the sound service plays, read back from OpenAL's wave backend: the process writes its mix into a WAVE
// file named by an alsoft config file of its own (mono, 22050 Hz, 16-bit, no limiter or dither), so that
// sample values can be followed from the sample through the gains into the output.

#include "host_sound/sound_fixture.h"
#include "support/wave_backend.h"

#include <cstdlib>
#include <fstream>

namespace
{

const int kRate = WaveBackend::RATE;

::testing::Environment* const g_wave_backend = ::testing::AddGlobalTestEnvironment(new WaveBackend);

// The count samples of the mix after its first non-silent one; empty while the mix holds fewer.
std::vector<int16_t> SoundOf(const std::vector<int16_t>& mixed, size_t count)
{
    size_t start = 0;
    while (start < mixed.size() && mixed[start] == 0)
        ++start;
    if (start < mixed.size() && mixed.size() - start >= count)
        return std::vector<int16_t>(mixed.begin() + static_cast<long>(start),
                                    mixed.begin() + static_cast<long>(start + count));
    return std::vector<int16_t>();
}

// Waits until the mix holds count samples after its first non-silent one (up to a generous deadline) and
// gives those.
std::vector<int16_t> WaitForSound(size_t count)
{
    return SoundOf(
        WaveBackend::WaitForMix([count](const auto& mixed) { return !SoundOf(mixed, count).empty(); }),
        count);
}

// The value most samples of the range have (past the gain's ramp at the start).
int16_t Plateau(const std::vector<int16_t>& samples)
{
    std::vector<int16_t> body(samples.begin() + static_cast<long>(samples.size() / 4), samples.end());
    std::sort(body.begin(), body.end());
    return body[body.size() / 2];
}

SoundShape Ambient()
{
    SoundShape shape;
    shape.type = SOUND_AMBIENT;
    return shape;
}

// A ramp that names its own position: sample i holds i / 4.
std::vector<int16_t> Ramp(int frames)
{
    std::vector<int16_t> samples;
    for (int i = 0; i < frames; ++i)
        samples.push_back(static_cast<int16_t>(i / 4));
    return samples;
}

} // namespace

TEST_F(SoundTest, PlayedSampleIsMixedAtGroupTimesMasterTimesItsOwnGain)
{
    const ResourceHandle sample = AddWaveSample("level", Constant(kRate, 16000));
    sound_->SetMasterGain(0.8f);
    sound_->SetGroupGain(SOUND_GROUP_BETA, 0.5f);
    SoundShape shape = Ambient();
    shape.group = SOUND_GROUP_BETA;
    shape.volume = 0.5f;
    ASSERT_TRUE(sound_->PlaySound(AddSoundEntity("Level", sample, shape)));
    const std::vector<int16_t> mixed = WaitForSound(kRate / 4);
    ASSERT_FALSE(mixed.empty());
    // The listener's own gain of 0.5 comes on top: 16000 x 0.5 x 0.8 x 0.5 x 0.5.
    EXPECT_NEAR(Plateau(mixed), 1600, 16);
}

TEST_F(SoundTest, PlaybackTimeStartsTheSampleThatFarIn)
{
    const ResourceHandle sample = AddWaveSample("ramp", Ramp(3 * kRate));
    SoundPlayback playback;
    playback.loops = false;
    playback.time = 1500;
    playback.duration = 3000;
    ASSERT_TRUE(sound_->PlaySound(AddSoundEntity("Ramp", sample, Ambient(), playback)));
    const std::vector<int16_t> mixed = WaitForSound(kRate / 10);
    ASSERT_FALSE(mixed.empty());
    // Past the ramp-in of the gain, output = 0.5 x frame / 4: the first frames mixed are those from 1.5 s.
    const int frame = mixed[1000] * 2 * 4 - 1000;
    EXPECT_NEAR(frame, 3 * kRate / 2, 64);
}

TEST_F(SoundTest, SpeedAboveDoubleIsMixedAtDoublePitch)
{
    const ResourceHandle sample = AddWaveSample("ramp", Ramp(3 * kRate));
    SoundPlayback playback = LoopingPlayback();
    playback.speed = 3.0f;
    ASSERT_TRUE(sound_->PlaySound(AddSoundEntity("Fast", sample, Ambient(), playback)));
    const std::vector<int16_t> mixed = WaitForSound(kRate / 10);
    ASSERT_FALSE(mixed.empty());
    // 0.5 x frame / 4 per output sample: at pitch 2 the frame moves on by 2 per sample, 1000 per 2000
    // samples.
    EXPECT_NEAR(mixed[2000] - mixed[1000], 250, 8);
}

TEST_F(SoundTest, PausedSoundGoesOnWhereItStopped)
{
    const ResourceHandle sample = AddWaveSample("ramp", Ramp(3 * kRate));
    SoundPlayback playback;
    playback.loops = false;
    ASSERT_TRUE(sound_->PlaySound(AddSoundEntity("Ramp", sample, Ambient(), playback)));
    ASSERT_FALSE(WaitForSound(2000).empty());
    sound_->PauseSources();
    const ALint paused_at = SourceInt(0, AL_SAMPLE_OFFSET);
    // A stretch of silence while paused, then the rest.
    const size_t before = WaveBackend::MixedSamples().size();
    WaveBackend::WaitForMix([before](const auto& mixed) { return mixed.size() >= before + kRate / 5; });
    sound_->UnpauseSources();
    const std::vector<int16_t> mixed =
        WaveBackend::WaitForMix([before](const auto& mixed) { return mixed.size() > before + kRate / 2; });
    // The first sound after a silence of at least 0.1 s is the resumed ramp.
    size_t at = before, zeros = 0;
    while (at < mixed.size() && !(zeros >= static_cast<size_t>(kRate / 10) && mixed[at] != 0))
        zeros = mixed[at++] == 0 ? zeros + 1 : 0;
    ASSERT_LT(at + 1000, mixed.size());
    EXPECT_NEAR(mixed[at + 500] * 2 * 4 - 500, paused_at, 64);
}
