// The core object's sound service over a real World: it exists on OpenAL's null backend, and the pack
// manager's unload of a sample that plays releases its channel before the PCM goes.

#include "engine/host/services/core_render.h"
#include "host_core/core_fixture.h"
#include "tools/media_writer/sample_writer.h"
#include "tools/pack_writer/pack_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class CoreSoundOwner : public CoreFixture
{
};

TEST_F(CoreSoundOwner, UnloadingAPlayingSampleReleasesItsChannel)
{
    RestartInScratchFolder("mkdir -p DataPC/packs");
    ASSERT_NE(Core().GetSound(), nullptr);
    media_writer::WaveSpec wave;
    wave.pcm = media_writer::pcm16(std::vector<int16_t>(22050, 1000));
    const media_writer::Bytes file = media_writer::writeWave(wave);
    pack_writer::PackEntry entry;
    entry.type = RESOURCE_ESA;
    entry.pack_type = 14;
    entry.name = "samples\\theme.wav";
    entry.data = std::string(file.begin(), file.end());
    ASSERT_TRUE(pack_writer::WritePack("DataPC/packs/Music.erp", {entry}));

    Pack* pack = Core().AddPack("Music");
    pack->from_file = 1;
    Core().LoadPack(pack->index, false);
    const ResourceHandle sample = findResource(RESOURCE_ESA, "samples\\theme.wav");
    ASSERT_TRUE(isResourceLoaded(sample));

    CoreSound& sound = *Core().GetSound();
    const uint32_t channel = sound.PlaySoundP(sample, 1.0f);
    ASSERT_NE(channel, CoreSound::NO_CHANNEL);
    EXPECT_TRUE(sound.IsChannelInUse(channel));
    Core().UnloadResource(sample);
    EXPECT_FALSE(sound.IsChannelInUse(channel));
    EXPECT_FALSE(isResourceLoaded(sample));
}

} // namespace
