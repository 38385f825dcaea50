// The three ways a sound starts (an entity's Sound, an emitter sound, a film's track), the channel choice
// and sample loading they share, and the source settings that follow the entity's node.

#include "engine/host/services/sound/core_sound.h"

#include "engine/host/base/engine_log.h"
#include "engine/render/math/matrix4.h"

namespace
{

// Plays samples on a fixed set of OpenAL channels, each a source with its own buffer, and shapes
// and mixes what plays there. A play locks its sample, takes a channel from ChooseChannel, fills
// it through LoadChannelSample, starts the source and only then marks the channel in_use. Until
// LoadChannelSample runs, the play owns the lock and gives it back through Unlock on failure;
// afterwards the channel's locked_sample owns it and failures simply return. ApplyShape and
// ApplyDistances set place and gain. The arrays channels_, sources_ and buffers_ share one index,
// the channel number.
const int kSamplesPackType = 14;

const float kMaxDistance = 3400.0f;
const float kFilmReferenceDistance = 150.0f;
// Compared with the finished product of all gains: 0.5 * 0.5 * 0.0002 gives 0.00005, so that
// emitter sound is not started and takes no channel.
const float kInaudibleGain = 0.0001f;
const float kMinPitch = 0.5f;
const float kMaxPitch = 2.0f;
// A spot angle of 45 gives an inner cone of 36. OpenAL counts the full opening, so the sound is at
// full gain up to 18 degrees off the axis and reaches the outer gain at 22.5.
const float kSpotInnerCone = 0.8f;
// 128 bytes of 16-bit mono are 64 samples, which last 8 ms at 8000 Hz. The silence_ array must
// hold at least this many bytes.
const int kPrimeBytes = 128;
const int kPrimeRate = 8000;

// The labels of one priming: buffer data, attach, play, stop, detach, rewind.
const char* const kEmitterPrimeLabels[7] = {"PlaySound::alBufferData: ",
                                            "PlaySound()::AL_BUFFER",
                                            "PlaySound::alSourcePlay: ",
                                            "StopSound::alSourceStop ",
                                            "StopSound::AL_BUFFER ",
                                            "StopSound::alSourceRewind ",
                                            nullptr};
const char* const kFilmPrimeLabels[7] = {"PlaySoundP::alBufferData: ",
                                         "PlaySoundP::AL_BUFFER",
                                         "PlaySoundP::alSourcePlay: ",
                                         "StopSoundP::alSourceStop ",
                                         "StopSoundP::AL_BUFFER ",
                                         "StopSoundP::alSourceRewind ",
                                         nullptr};

// Any channel count other than 1 is taken as stereo; a bit depth other than 8 or 16 has no format
// here.
ALenum sampleFormat(int bits, int channels)
{
    if (bits == 8)
        return channels == 1 ? AL_FORMAT_MONO8 : AL_FORMAT_STEREO8;
    if (bits == 16)
        return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    return 0; // OpenAL refuses it, and the refusal is reported
}

} // namespace

// The result is false in every case, so a failing play can release its lock and report failure in
// one return statement.
bool CoreSound::Unlock(ResourceHandle sample)
{
    unlockResource(sample);
    return false;
}

// Takes the lowest free index, reclaiming finished channels on the way and leaving those beyond
// the first free one unexamined. The fallback must be a valid index, since it is used unchecked
// when every channel is playing. The result is -1 when a source's state cannot be read, and the
// caller must then release its own lock.
int CoreSound::ChooseChannel(const char* state_label, int fallback)
{
    for (int i = 0; i < CHANNEL_COUNT; ++i)
    {
        if (channels_[i].in_use)
        {
            ALint state = 0;
            ClearError();
            alGetSourcei(sources_[i], AL_SOURCE_STATE, &state);
            if (testALError(state_label))
                return -1;
            // Finished, paused or never started: the channel goes back to the free ones.
            if (state != AL_PLAYING)
                StopSource(static_cast<uint32_t>(i));
        }
        // Tested again rather than in an else branch, because a channel reclaimed just above can
        // be handed out in the same pass.
        if (!channels_[i].in_use)
        {
            // A channel that is not in use may still have a buffer attached and a lock recorded,
            // left by a play that failed after LoadChannelSample.
            StopSource(static_cast<uint32_t>(i));
            return i;
        }
    }
    // All busy: what plays on the fallback is cut off here, so that its buffer can take new data (OpenAL
    // refuses data for a buffer that a source still holds); the channel's fields are overwritten after.
    alSourceStop(sources_[fallback]);
    alSourceRewind(sources_[fallback]);
    alSourcei(sources_[fallback], AL_BUFFER, 0);
    // The lock on the sample that was cut off stays in locked_sample until LoadChannelSample
    // replaces it.
    return fallback;
}

// Runs the channel once through its whole cycle with a moment of silence before the real sample
// goes in, and stops at the first step that fails. The labels must stand in the order of the
// calls; six are read, and the closing null is not. The buffer must be detached on entry.
bool CoreSound::PrimeChannel(int channel, const char* const labels[7])
{
    const ALuint source = sources_[channel];
    const ALuint buffer = buffers_[channel];
    ClearError();
    alBufferData(buffer, AL_FORMAT_MONO16, silence_, kPrimeBytes, kPrimeRate);
    if (!Call(labels[0]))
        return false;
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    if (!Call(labels[1]))
        return false;
    alSourcePlay(source);
    if (!Call(labels[2]))
        return false;
    alSourceStop(source);
    if (!Call(labels[3]))
        return false;
    // Without this detach, the alBufferData in LoadChannelSample would be refused, as the source
    // would still hold the buffer.
    alSourcei(source, AL_BUFFER, 0);
    if (!Call(labels[4]))
        return false;
    alSourceRewind(source);
    return Call(labels[5]);
}

// Expects a sample that the caller has locked and a buffer that no source holds. The source is
// left loaded but not started.
bool CoreSound::LoadChannelSample(int channel, ResourceHandle sample, const void* pcm, const char* data_label,
                                  const char* buffer_label)
{
    Channel& target = channels_[channel];
    if (target.locked_sample != 0)
        unlockResource(target.locked_sample);
    // The lock changes hands before anything can fail, so the caller must not unlock the sample
    // even when this method returns false.
    target.locked_sample = sample;
    const ALenum format = sampleFormat(getResourceParami(sample, ESA_PARAM_BITS),
                                       getResourceParami(sample, ESA_PARAM_CHANNELS));
    ClearError();
    alBufferData(buffers_[channel], format, pcm, getResourceParami(sample, ESA_PARAM_PCM_SIZE),
                 getResourceParami(sample, ESA_PARAM_SAMPLE_RATE));
    if (!Call(data_label))
        return false;
    alSourcei(sources_[channel], AL_BUFFER, static_cast<ALint>(buffers_[channel]));
    return Call(buffer_label);
}

// Leaves the placement untouched when it returns false, so a caller that ignores the result works
// with the values it put there.
bool CoreSound::PlacementOf(NodeHandle node, Placement& placement) const
{
    const float* absolute = nullptr;
    if (node == 0 || !getNodeTransformMatrices(node, nullptr, &absolute) || absolute == nullptr)
        return false;
    Vec3 translation, rotation, scale;
    Matrix4(absolute).decompose(translation, rotation, scale);
    // The direction is the node's local +Z axis turned by its rotation alone; the scale is left
    // out so that it cannot stretch the vector.
    const Vec3 direction = Matrix4::rotation(rotation.x, rotation.y, rotation.z).rotateVector(Vec3(0, 0, 1));
    placement.position[0] = translation.x;
    placement.position[1] = translation.y;
    placement.position[2] = translation.z;
    placement.direction[0] = direction.x;
    placement.direction[1] = direction.y;
    placement.direction[2] = direction.z;
    return true;
}

// Sources are reused, so each known type writes the same full set of properties; otherwise a
// spot's cone would carry over to the next sound on the channel. An unknown type changes nothing
// and keeps the previous sound's settings.
void CoreSound::ApplyShape(ALuint source, const SoundShape& shape, const Placement& placement)
{
    const float zero[3] = {0, 0, 0};
    switch (shape.type)
    {
    case SOUND_SPOT:
        alSourcefv(source, AL_POSITION, placement.position);
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcefv(source, AL_VELOCITY, zero);
        alSourcefv(source, AL_DIRECTION, placement.direction);
        alSourcef(source, AL_CONE_INNER_ANGLE, shape.angle * kSpotInnerCone);
        alSourcef(source, AL_CONE_OUTER_ANGLE, shape.angle);
        // Outside the outer cone a spot is silent.
        alSourcef(source, AL_CONE_OUTER_GAIN, 0.0f);
        break;
    case SOUND_AMBIENT:
    case SOUND_OMNI:
    case SOUND_DIRECTIONAL:
        // Ambient sounds sit on the listener, so they neither pan nor fade.
        alSourcefv(source, AL_POSITION, shape.type == SOUND_AMBIENT ? zero : placement.position);
        // A relative source at zero moves with the listener, while the other types take the node's
        // position in world space.
        alSourcei(source, AL_SOURCE_RELATIVE, shape.type == SOUND_AMBIENT ? AL_TRUE : AL_FALSE);
        alSourcefv(source, AL_VELOCITY, zero);
        // A zero direction tells OpenAL that the source has no facing, so a directional sound is
        // heard the same on all sides, just as an omni one.
        alSourcefv(source, AL_DIRECTION, zero);
        alSourcef(source, AL_CONE_INNER_ANGLE, 360.0f);
        alSourcef(source, AL_CONE_OUTER_ANGLE, 360.0f);
        alSourcef(source, AL_CONE_OUTER_GAIN, 0.0f);
        break;
    default:
        break;
    }
}

// Under OpenAL's default distance model, a reference distance of 5 gives full gain up to 5 units,
// half at 10 and a tenth at 50, and the fall ends at the maximum distance. The maximum gain caps
// the result after distance is counted in, so a gain of 1.5 is still heard as 1 at close range.
void CoreSound::ApplyDistances(ALuint source, float reference_distance, float gain)
{
    alSourcef(source, AL_MAX_DISTANCE, kMaxDistance);
    alSourcef(source, AL_REFERENCE_DISTANCE, reference_distance);
    alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
    alSourcef(source, AL_MIN_GAIN, 0.0f);
    alSourcef(source, AL_MAX_GAIN, 1.0f);
    alSourcef(source, AL_GAIN, gain);
}

// Starts the entity's own Sound from the beginning or from its stored time, replacing its earlier
// play. The World is told twice: first that the Sound is stopped on the chosen channel, then that
// it plays, so a failure in between leaves it recorded as stopped.
bool CoreSound::PlaySound(EntityHandle entity)
{
    if (!Ready())
        return false;
    // Nothing below calls into the World except to stop this entity's earlier play, which changes no value
    // read here: one answer serves the whole play.
    EntitySound sound = world_->GetEntitySound(entity);
    const EntityHandle owner = sound.entity;
    if (owner == 0 || !sound.has_sound)
        return false;
    const ResourceHandle sample = sound.sample;
    if (sample == 0)
    {
        if (sound.sample_name.IsEmpty())
            EngineLog(0, "PlaySound [%s] no sample", world_->GetEntityPath(owner).CStr());
        else
            EngineLog(0, "PlaySound [%s] sample is not exist [%s]", world_->GetEntityPath(owner).CStr(),
                      sound.sample_name.CStr());
        return false;
    }
    if (!isResourceLoaded(sample))
    {
        EngineLog(0, "PlaySound [%s] sample is not loaded [%s]", world_->GetEntityPath(owner).CStr(),
                  getResourceName(sample));
        return false;
    }
    if (!sound.has_playback)
        return false;
    // Locked before anything else, so that stopping the Sound's previous play cannot free the PCM.
    lockResource(sample);
    const void* pcm = getResourceData(sample, ESA_PARAM_PCM);
    if (pcm == nullptr)
        return Unlock(sample);

    if (sound.play.is_playing)
        StopSound(owner);
    // The last channel serves only as the fallback when all are busy. A Sound last heard on
    // channel 5 then cuts off whatever plays on 5; one with no valid channel cuts off channel 0.
    int previous = sound.play.channel;
    if (previous < 0 || previous >= CHANNEL_COUNT)
        previous = 0;
    const int channel = ChooseChannel("PlaySound::AL_SOURCE_STATE: ", previous);
    if (channel < 0)
        return Unlock(sample);
    // Not playing (any earlier play was stopped just above) until the source plays.
    sound.play = SoundPlayState{false, channel};
    world_->SetSoundPlayState(owner, sound.play);

    const ALuint source = sources_[channel];
    ClearError();
    alSourceStop(source);
    if (!Call("StopSound::alSourceStop "))
        return Unlock(sample);
    alSourceRewind(source);
    if (!Call("StopSound::alSourceRewind "))
        return Unlock(sample);
    // The buffer has to be off the source before LoadChannelSample gives it new data.
    alSourcei(source, AL_BUFFER, 0);
    if (!Call("StopSound::AL_BUFFER "))
        return Unlock(sample);
    channels_[channel].entity = owner;
    // From here the channel holds the lock; a failure leaves it to the channel's next release.
    if (!LoadChannelSample(channel, sample, pcm, "PlaySound::alBufferData: ", "PlaySound()::AL_BUFFER"))
        return false;
    const SoundPlayback& state = sound.playback;
    alSourcei(source, AL_LOOPING, state.loops ? AL_TRUE : AL_FALSE);
    if (!Call("PlaySound()::AL_LOOPING"))
        return false;
    alSourcePlay(source);
    if (!Call("PlaySound::alSourcePlay: "))
        return false;
    // Time is in milliseconds, so 1500 starts 1.5 seconds in. A time of zero, below zero or past
    // the duration starts the sample at its beginning.
    if (state.time > 0 && state.time <= state.duration)
    {
        alSourcef(source, AL_SEC_OFFSET, state.time * 0.001f);
        if (!Call("SetSourceTime::AL_SEC_OFFSET: "))
            return false;
    }
    // Set only once the source runs, because ChooseChannel asks OpenAL about in_use channels alone
    // and reclaims those not playing.
    channels_[channel].in_use = true;
    channels_[channel].pcm = pcm;
    // The local copy has to change before the call below, since ApplySourceVolume refuses a sound
    // whose is_playing is false.
    sound.play.is_playing = true;
    world_->SetSoundPlayState(owner, sound.play);
    ApplySourceVolume(sound);
    return true;
}

// Returns true only when the channel still belonged to this entity and was stopped. The World's
// play state is cleared even when the result is false.
bool CoreSound::StopSound(EntityHandle entity)
{
    if (!Ready())
        return false;
    const EntitySound sound = world_->GetEntitySound(entity);
    const EntityHandle owner = sound.entity;
    if (owner == 0 || !sound.has_sound)
        return false;
    const int32_t channel = sound.play.channel;
    // The channel number is kept, so that the next PlaySound can use it as its fallback.
    if (sound.play.is_playing)
        world_->SetSoundPlayState(owner, SoundPlayState{false, channel});
    // Another sound may have taken the channel since, and stopping it here would silence the wrong
    // one.
    if (channel < 0 || channel >= CHANNEL_COUNT || channels_[channel].entity != owner)
        return false;
    StopSource(static_cast<uint32_t>(channel));
    return true;
}

// Reads the entity afresh, so changes to its node, shape, volume or speed reach a sound that is
// already playing.
bool CoreSound::SetSourceVolume(EntityHandle entity)
{
    return Ready() && ApplySourceVolume(world_->GetEntitySound(entity));
}

// Works on a snapshot the caller has read, which lets PlaySound pass the one it already holds. A
// sound without playback still gets its place and gain, but the result is false.
bool CoreSound::ApplySourceVolume(const EntitySound& sound)
{
    const EntityHandle owner = sound.entity;
    if (owner == 0 || !sound.has_sound || !sound.play.is_playing || !sound.has_node3d)
        return false;
    const int32_t channel = sound.play.channel;
    Placement placement;
    if (channel < 0 || channel >= CHANNEL_COUNT || channels_[channel].entity != owner ||
        !PlacementOf(sound.node, placement))
        return false;
    const SoundShape& shape = sound.sound;
    const ALuint source = sources_[channel];
    ApplyShape(source, shape, placement);
    ApplyDistances(source, shape.radius, GetGroupGain(shape.group) * master_gain_ * shape.volume);

    if (!sound.has_playback)
        return false;
    // Written so that a speed that is no number plays at the lowest pitch instead of being refused.
    const float speed = sound.playback.speed;
    // A speed of 3 plays at 2, one of 0.2 at 0.5, and 1.25 is used as it is.
    const float pitch = speed > kMaxPitch ? kMaxPitch : (speed >= kMinPitch ? speed : kMinPitch);
    ClearError();
    alSourcef(source, AL_PITCH, pitch);
    if (!Call("SetSourceVolume::AL_PITCH: "))
        return false;
    channels_[channel].group = shape.group;
    // The volume is stored without the group and master gains that went into the source's own
    // gain.
    channels_[channel].gain = shape.volume;
    channels_[channel].pitch = pitch;
    return true;
}

// Plays a sample once at the emitter's node. No play state is written to the World, so several
// sounds from one emitter can overlap on different channels. When all channels are busy, channel 0
// gives way.
bool CoreSound::PlayEmitterSound(EntityHandle entity, uint32_t sample_id, float gain_factor)
{
    if (!Ready())
        return false;
    const EntitySound sound = world_->GetEntitySound(entity);
    const EntityHandle owner = sound.entity;
    if (owner == 0 || !sound.has_emitter)
        return false;
    const SoundShape& shape = sound.emitter;
    const float gain = GetGroupGain(shape.group) * master_gain_ * gain_factor * shape.volume;
    if (gain < kInaudibleGain)
        return false;
    if (!sound.has_node3d)
        return false;
    const ResourceHandle sample = findResourceByPackType(kSamplesPackType, sample_id);
    if (sample == 0)
    {
        EngineLog(0, "PlayEmitterSound [%s] no sample", world_->GetEntityPath(owner).CStr());
        return false;
    }
    if (!isResourceLoaded(sample))
    {
        EngineLog(0, "PlayEmitterSound [%s] sample is not loaded [%s]", world_->GetEntityPath(owner).CStr(),
                  getResourceName(sample));
        return false;
    }
    lockResource(sample);
    const void* pcm = getResourceData(sample, ESA_PARAM_PCM);
    if (pcm == nullptr)
        return Unlock(sample);
    const int channel = ChooseChannel("PlaySound::AL_SOURCE_STATE: ", 0);
    if (channel < 0 || !PrimeChannel(channel, kEmitterPrimeLabels))
        return Unlock(sample);
    channels_[channel].entity = owner;
    if (!LoadChannelSample(channel, sample, pcm, "PlaySound::alBufferData: ", "PlaySound()::AL_BUFFER"))
        return false;
    const ALuint source = sources_[channel];
    // Set explicitly because the source may last have played a looping Sound or film track.
    alSourcei(source, AL_LOOPING, AL_FALSE);
    if (!Call("PlaySound()::AL_LOOPING"))
        return false;
    alSourcePlay(source);
    if (!Call("PlaySound::alSourcePlay: "))
        return false;

    channels_[channel].in_use = true;
    channels_[channel].pcm = pcm;
    Placement placement;
    PlacementOf(sound.node, placement); // a node without a transform plays at the origin
    ApplyShape(source, shape, placement);
    channels_[channel].group = shape.group;
    channels_[channel].gain = gain_factor * shape.volume;
    // The pitch is left as the source had it.
    ApplyDistances(source, shape.radius, gain);
    return true;
}

// Loops a track at the listener until its channel is stopped or taken by another sound. The gain
// is used as given, without group or master gain. The result is the channel number, or NO_CHANNEL
// when nothing was started.
uint32_t CoreSound::PlaySoundP(ResourceHandle sample, float gain)
{
    if (!Ready() || sample == 0 || !isResourceLoaded(sample))
        return NO_CHANNEL;
    lockResource(sample);
    const void* pcm = getResourceData(sample, ESA_PARAM_PCM);
    if (pcm == nullptr)
    {
        Unlock(sample);
        return NO_CHANNEL;
    }
    const int channel = ChooseChannel("PlaySoundP::AL_SOURCE_STATE: ", 0);
    if (channel < 0 || !PrimeChannel(channel, kFilmPrimeLabels))
    {
        Unlock(sample);
        return NO_CHANNEL;
    }
    // StopSound turns away an owner of 0, so no entity can match this channel and stop the track.
    channels_[channel].entity = 0;
    const ALuint source = sources_[channel];
    if (!LoadChannelSample(channel, sample, pcm, "PlaySound::alBufferData: ", "PlaySoundP::AL_BUFFER"))
        return NO_CHANNEL;
    alSourcei(source, AL_LOOPING, AL_TRUE);
    if (!Call("PlaySoundP::AL_LOOPING"))
        return NO_CHANNEL;
    alSourcePlay(source);
    if (!Call("PlaySoundP::alSourcePlay: "))
        return NO_CHANNEL;
    alSourcef(source, AL_GAIN, gain);
    channels_[channel].in_use = true;
    channels_[channel].pcm = pcm;
    SoundShape at_listener;
    at_listener.type = SOUND_AMBIENT;
    // An ambient shape ignores the placement, so a default one is enough.
    ApplyShape(source, at_listener, Placement());
    ApplyDistances(source, kFilmReferenceDistance, gain);
    channels_[channel].gain = gain;
    // Zero matches none of the SoundGroup values, which run from 260 to 263.
    channels_[channel].group = 0;
    return static_cast<uint32_t>(channel);
}
