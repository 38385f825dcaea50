/*
 * Brings up an OpenAL device and context, then gives each channel index its own source, buffer and
 * Channel record, which belong together throughout. Until Init has succeeded, Ready() is false and
 * the methods that control sources return without touching OpenAL. StopSource is where a channel
 * is released: stopping all sources, one sample or the emitter sounds comes down to calling it per
 * channel. OpenAL keeps an error until it is read, so ClearError comes before a call whose own
 * error is to be tested.
 */
#include "engine/host/services/sound/core_sound.h"

#include "engine/host/base/engine_log.h"

#include <cstdio>
#include <cstring>

namespace
{

// The listener's gain scales the whole mix: a source at gain 1.0 is heard at half amplitude.
const float kListenerGain = 0.5f;
const float kDopplerFactor = 1.0f;
const float kDopplerVelocity = 343.0f;

const char* const kDefaultDeviceNames[] = {"Default", "Autodetect"};
const char* const kSoftwareDevice = "Generic Software";

} // namespace

CoreSound::CoreSound(WorldServices* world, const EngineString& device_name, int /*channel_count*/)
    : world_(world), device_name_(device_name), device_(nullptr), context_(nullptr),
      initialised_(false), listener_position_{0, 0, 0}, listener_velocity_{0, 0, 0},
      listener_orientation_{0, 0, -1, 0, 1, 0}, silence_{}, buffers_{}, sources_{},
      master_gain_(1.0f), group_gains_{1.0f, 1.0f, 1.0f, 1.0f}
{
}

CoreSound::~CoreSound()
{
    // Also cleans up after an Init that failed halfway, when a device is open but the context may
    // be null. A context must not be current when it is destroyed, so ours is detached first;
    // another one that is current is left alone.
    if (device_ == nullptr)
        return;
    // Destroying the context and closing the device ends the sources and buffers with them.
    if (alcGetCurrentContext() == context_)
        alcMakeContextCurrent(nullptr);
    if (context_ != nullptr)
        alcDestroyContext(context_);
    alcCloseDevice(device_);
}

void CoreSound::LogDeviceList()
{
    if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT") != ALC_TRUE)
        return;
    // A list of NUL-terminated names ended by an empty one.
    for (const char* name = alcGetString(nullptr, ALC_DEVICE_SPECIFIER); name != nullptr && name[0] != '\0';
         name += std::strlen(name) + 1)
        EngineLog(0, "CoreSound: Device List: %s", name);
}

bool CoreSound::OpenDevice()
{
    const char* name = device_name_.CStr();
    // Both default names are replaced by the software device; any other configured name is passed
    // on as written.
    for (const char* default_name : kDefaultDeviceNames)
        if (std::strcmp(name, default_name) == 0)
            name = kSoftwareDevice;
    device_ = alcOpenDevice(name);
    // A null name asks OpenAL for its preferred device, so an unknown configured name alone does
    // not make Init fail.
    if (device_ == nullptr)
        device_ = alcOpenDevice(nullptr);
    if (device_ == nullptr)
    {
        EngineLog(0, "CoreSound: Device [%s] not found", device_name_.CStr());
        return false;
    }
    if (const char* text = alcGetString(device_, ALC_DEFAULT_DEVICE_SPECIFIER))
        EngineLog(0, "CoreSound: Default Device: %s", text);
    if (const char* text = alcGetString(device_, ALC_DEVICE_SPECIFIER))
        EngineLog(0, "CoreSound: Actual Device: %s", text);
    return true;
}

// The order matters: al* calls act on the current context, so device, context and
// alcMakeContextCurrent come before the listener, buffers and sources. What a failed step leaves
// open is closed by the destructor.
bool CoreSound::Init()
{
    if (initialised_)
        return true;
    LogDeviceList();
    if (!OpenDevice())
        return false;
    context_ = alcCreateContext(device_, nullptr);
    if (context_ == nullptr)
    {
        EngineLog(0, "CoreSound: No Device Context");
        return false;
    }
    ClearError();
    alcMakeContextCurrent(context_);
    if (testALError("Init()"))
    {
        EngineLog(0, "CoreSound: alcMakeContextCurrent Error");
        return false;
    }
    if (alIsExtensionPresent("EAX2.0") == AL_TRUE)
        EngineLog(0, "CoreSound: EAX 2.0 Extension available");

    alListenerfv(AL_POSITION, listener_position_);
    alListenerfv(AL_VELOCITY, listener_velocity_);
    // Two vectors in one array, forward then up: (0, 0, -1) and (0, 1, 0), so the listener looks
    // along negative z.
    alListenerfv(AL_ORIENTATION, listener_orientation_);
    alListenerf(AL_GAIN, kListenerGain);
    alDopplerFactor(kDopplerFactor);
    alDopplerVelocity(kDopplerVelocity);

    // An error left by the listener calls above would otherwise be blamed on alGenBuffers.
    ClearError();
    alGenBuffers(CHANNEL_COUNT, buffers_);
    if (testALError("initialize::alGenBuffers: "))
        return false;
    ClearError();
    alGenSources(CHANNEL_COUNT, sources_);
    if (testALError("initialize::alGenSources"))
        return false;

    for (Channel& channel : channels_)
        channel = Channel();
    std::memset(silence_, 0, sizeof silence_);
    master_gain_ = 1.0f;
    for (float& gain : group_gains_)
        gain = 1.0f;
    // Set last, so that a failure in any step above leaves Ready() false.
    initialised_ = true;
    return true;
}

bool CoreSound::testALError(const char* label)
{
    // Reading the error also resets it: a second test straight after this one finds none.
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR)
        return false;
    // snprintf cuts a long label to fit and still ends the text with a NUL.
    char text[256];
    switch (error)
    {
    case AL_INVALID_NAME:
        std::snprintf(text, sizeof text, "ERROR CoreSound::%s Invalid Name", label);
        break;
    case AL_INVALID_ENUM:
        std::snprintf(text, sizeof text, "ERROR CoreSound::%s Invalid Enum", label);
        break;
    case AL_INVALID_VALUE:
        std::snprintf(text, sizeof text, "ERROR CoreSound::%s Invalid Value", label);
        break;
    case AL_INVALID_OPERATION:
        std::snprintf(text, sizeof text, "ERROR CoreSound::%s Invalid Operation", label);
        break;
    case AL_OUT_OF_MEMORY:
        std::snprintf(text, sizeof text, "ERROR CoreSound::%s Out Of Memory", label);
        break;
    default:
        std::snprintf(text, sizeof text, "ERROR CoreSound::%s Unknown Error (%i) case in testALError()",
                      label, error);
        break;
    }
    EngineLog(0, "%s", text);
    return true;
}

bool CoreSound::Call(const char* label)
{
    return !testALError(label);
}

void CoreSound::SetGroupGain(int32_t group, float gain)
{
    // Groups 260 to 263 map to indices 0 to 3; others are ignored. The new gain reaches sounding
    // channels only through ApplyVolumes.
    if (group >= SOUND_GROUP_ALPHA && group <= SOUND_GROUP_DELTA)
        group_gains_[group - SOUND_GROUP_ALPHA] = gain;
}

float CoreSound::GetGroupGain(int32_t group) const
{
    if (group >= SOUND_GROUP_ALPHA && group <= SOUND_GROUP_DELTA)
        return group_gains_[group - SOUND_GROUP_ALPHA];
    return 1.0f;
}

void CoreSound::ApplyVolumes()
{
    if (!Ready())
        return;
    // A group gain of 0.5, a master gain of 0.8 and a channel gain of 0.5 give 0.2. For a group
    // outside the four the first factor is 1.0.
    for (int i = 0; i < CHANNEL_COUNT; ++i)
        if (channels_[i].in_use)
            alSourcef(sources_[i], AL_GAIN,
                      GetGroupGain(channels_[i].group) * master_gain_ * channels_[i].gain);
}

void CoreSound::StopSource(uint32_t index)
{
    if (!Ready() || index >= CHANNEL_COUNT)
        return;
    const ALuint source = sources_[index];
    ALint state = 0;
    ClearError();
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (testALError("StopSource::AL_SOURCE_STATE: "))
        return;
    // OpenAL refuses to change the buffer of a playing or paused source, so the source is stopped
    // and rewound before its buffer is detached.
    if (state != AL_STOPPED)
        alSourceStop(source);
    alSourceRewind(source);
    ClearError();
    alSourcei(source, AL_BUFFER, 0);
    // On an error here the channel keeps its record and its sample lock, since the buffer may
    // still be attached.
    if (testALError("StopSound::AL_BUFFER "))
        return;
    Channel& channel = channels_[index];
    if (channel.entity != 0)
    {
        // An owner without a Sound component has no play state to reset. Otherwise the first field
        // turns false and the channel number is kept.
        const EntitySound owner = world_->GetEntitySound(channel.entity);
        if (owner.has_sound)
            world_->SetSoundPlayState(channel.entity, SoundPlayState{false, owner.play.channel});
    }
    channel.in_use = false;
    channel.entity = 0;
    channel.pcm = nullptr;
    // The lock goes only after the buffer is detached, and the handle is zeroed so that a second
    // stop does not unlock again.
    if (channel.locked_sample != 0)
        unlockResource(channel.locked_sample);
    channel.locked_sample = 0;
}

void CoreSound::StopAllSources()
{
    for (uint32_t i = 0; i < CHANNEL_COUNT; ++i)
        StopSource(i);
}

bool CoreSound::StopSample(const void* pcm)
{
    if (!Ready() || pcm == nullptr)
        return false;
    // Several channels may play the same PCM, so the loop does not end at the first match. The
    // result is true even when none played it.
    for (uint32_t i = 0; i < CHANNEL_COUNT; ++i)
        if (channels_[i].pcm == pcm)
            StopSource(i);
    return true;
}

void CoreSound::PauseSources()
{
    ForSourcesNotStopped("StopSourcess::AL_SOURCE_STATE: ", [](ALuint source) { alSourcePause(source); });
}

void CoreSound::UnpauseSources()
{
    // alSourcePlay resumes a paused source where it stood but restarts one that is playing, so
    // this call belongs after PauseSources.
    ForSourcesNotStopped("UnpauseSources::AL_SOURCE_STATE: ", [](ALuint source) { alSourcePlay(source); });
}

void CoreSound::ForSourcesNotStopped(const char* state_label, void (*call)(ALuint source))
{
    if (!Ready())
        return;
    for (const ALuint source : sources_)
    {
        ALint state = 0;
        ClearError();
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (testALError(state_label))
            return;
        // A rewound source is in AL_INITIAL and passes this test too; pausing it has no effect.
        if (state != AL_STOPPED)
            call(source);
    }
}

void CoreSound::StopEmitterSounds(EntityHandle entity)
{
    if (!Ready())
        return;
    for (uint32_t i = 0; i < CHANNEL_COUNT; ++i)
    {
        const Channel& channel = channels_[i];
        // Channels without an owner, such as a film's sound track, are passed over even when
        // entity is 0.
        if (!channel.in_use || channel.entity == 0)
            continue;
        if (entity != 0 && !world_->IsDescendantOf(channel.entity, entity))
            continue;
        // The Channel record does not say how its sound was started, so the owner's components
        // decide.
        if (world_->GetEntitySound(channel.entity).has_emitter)
            StopSource(i);
    }
}
