#pragma once

// A render core without a renderer for the sample resources, the engine log at level 0 into a scratch
// folder, a fake World and a started CoreSound on it. OpenAL plays to whatever backend the process was given
// (the null backend under ctest; the output tests choose the wave backend).

#include "engine/host/base/engine_log.h"
#include "engine/host/services/sound/core_sound.h"
#include "engine/render/api/render_api.h"
#include "engine/render/api/render_core.h"
#include "host_sound/fake_sound_world.h"
#include "platform/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SoundTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // A loaded 16-bit WAVE sample of PackType 14 holding the samples (channels interleaved).
    ResourceHandle AddWaveSample(const char* name, const std::vector<int16_t>& samples, int channels = 1,
                                 uint32_t rate = 22050, uint16_t bits = 16);
    // A constant value for the given number of frames.
    static std::vector<int16_t> Constant(int frames, int16_t value);

    // An entity with a node, a Sound of the sample and a Playback of the state.
    EntityHandle AddSoundEntity(const std::string& name, ResourceHandle sample,
                                const SoundShape& shape = SoundShape(),
                                const SoundPlayback& playback = LoopingPlayback(), EntityHandle parent = 0);
    EntityHandle AddEmitterEntity(const std::string& name, const SoundShape& shape = SoundShape(),
                                  EntityHandle parent = 0);
    static SoundPlayback LoopingPlayback();

    // Engine log lines since the test began, without their time stamps.
    std::vector<std::string> LogLines() const;
    bool Logged(const std::string& line) const;

    ALint SourceInt(uint32_t channel, ALenum param) const;
    float SourceFloat(uint32_t channel, ALenum param) const;
    int LockCount(ResourceHandle sample) const;

    TempFolder folder_;
    FakeSoundWorld world_;
    std::unique_ptr<CoreSound> sound_;
};
