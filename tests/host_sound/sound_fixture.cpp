/*
 * Prepares the surroundings of a sound test and gives tests short ways to fill the fake world and
 * look at the result. Samples are built in memory as WAVE files and loaded as resources; entities
 * then join a sample, a shape, a playback state and a scene node. The source readers go through
 * sound_, so they work only between SetUp and TearDown.
 */
#include "host_sound/sound_fixture.h"

#include "engine/render/resource/esa_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "support/engine_log_lines.h"
#include "tools/media_writer/sample_writer.h"

#include <fstream>

namespace
{
const int kSamplesPackType = 14;
}

void SoundTest::SetUp()
{
    ASSERT_TRUE(initRenderCoreWithoutRenderer());
    // The log is pointed at the scratch folder before CoreSound exists, so that anything logged by
    // its Init can be read by the test.
    ResetLogs();
    SetLogFolder(folder_.Path().c_str());
    SetLogLevel(LOG_CHANNEL_ENGINE, 0);
    sound_ = std::make_unique<CoreSound>(&world_, EngineString("Default"));
    ASSERT_TRUE(sound_->Init());
}

void SoundTest::TearDown()
{
    // The sound object goes while the render core is still up.
    sound_.reset();
    releaseRenderCore();
    ResetLogs();
    // folder_ outlives TearDown only briefly, so the log must not keep pointing into it.
    SetLogFolder(nullptr);
}

ResourceHandle SoundTest::AddWaveSample(const char* name, const std::vector<int16_t>& samples, int channels,
                                        uint32_t rate, uint16_t bits)
{
    media_writer::WaveSpec spec;
    spec.channels = static_cast<uint16_t>(channels);
    spec.sampleRate = rate;
    spec.bitsPerSample = bits;
    spec.pcm = media_writer::pcm16(samples);
    media_writer::Bytes file = media_writer::writeWave(spec);
    // This zero byte is counted in the size given to loadResource, one more than the WAVE file
    // itself has.
    file.push_back(0);
    const ResourceHandle sample = addResource(RESOURCE_ESA, name, 0);
    setResourcePackType(sample, kSamplesPackType);
    EXPECT_TRUE(
        loadResource(sample, reinterpret_cast<const char*>(file.data()), static_cast<int>(file.size())));
    return sample;
}

std::vector<int16_t> SoundTest::Constant(int frames, int16_t value)
{
    return std::vector<int16_t>(static_cast<size_t>(frames), value);
}

SoundPlayback SoundTest::LoopingPlayback()
{
    SoundPlayback state;
    state.loops = true;
    return state;
}

EntityHandle SoundTest::AddSoundEntity(const std::string& name, ResourceHandle sample,
                                       const SoundShape& shape, const SoundPlayback& playback,
                                       EntityHandle parent)
{
    const EntityHandle entity = world_.Add(name, parent);
    // A sample handle of 0 means no sample, and the name is then empty.
    world_.AddSound(entity, sample, shape, sample != 0 ? getResourceName(sample) : "");
    world_.AddPlayback(entity, playback);
    world_.AddNode3D(entity, addGroupNode(1, name.c_str()));
    updateSceneGraph();
    return entity;
}

EntityHandle SoundTest::AddEmitterEntity(const std::string& name, const SoundShape& shape,
                                         EntityHandle parent)
{
    const EntityHandle entity = world_.Add(name, parent);
    world_.AddEmitter(entity, shape);
    world_.AddNode3D(entity, addGroupNode(1, name.c_str()));
    updateSceneGraph();
    return entity;
}

std::vector<std::string> SoundTest::LogLines() const
{
    return EngineLogLines(folder_ / "Engine.log");
}

bool SoundTest::Logged(const std::string& line) const
{
    return EngineLogHas(folder_ / "Engine.log", line);
}

ALint SoundTest::SourceInt(uint32_t channel, ALenum param) const
{
    // The value stays -1 when OpenAL raises an error instead of answering.
    ALint value = -1;
    alGetSourcei(sound_->GetSource(channel), param, &value);
    return value;
}

float SoundTest::SourceFloat(uint32_t channel, ALenum param) const
{
    ALfloat value = -1.0f;
    alGetSourcef(sound_->GetSource(channel), param, &value);
    return value;
}

int SoundTest::LockCount(ResourceHandle sample) const
{
    // A result of -1 tells a handle without an ESA resource from a count of 0.
    const EsaResource* esa = resourceAs<EsaResource>(coreResourceManager()->resolve(sample));
    return esa != nullptr ? esa->lockCount : -1;
}
