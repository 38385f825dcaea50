#pragma once

// The engine's one sound service: an OpenAL device and context with 16 sources of one buffer each (the
// channels), playing the decoded PCM of the render core's sample resources. It plays the sample of an
// entity's Sound component (positional or ambient, looped or not, from the Playback component's time and at
// its speed), one-shot emitter sounds at an entity's SoundEmitter, and a film's sound track; it applies the
// master gain and the gains of the four sound groups, and pauses, resumes and stops with the World.
// CoreRender owns it; it reads the World's entities only through WorldServices.

#include "engine/host/base/engine_string.h"
#include "engine/host/services/sound/sound_shape.h"
#include "engine/host/services/world_services.h"
#include "engine/render/api/render_api.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>

class CoreSound
{
  public:
    static constexpr int CHANNEL_COUNT = 16;
    // PlaySoundP's failure result.
    static constexpr uint32_t NO_CHANNEL = 0x0FFFFFFF;

    // world is observed and outlives the service; device_name is the configured sound device ("Default").
    CoreSound(WorldServices* world, const EngineString& device_name, int channel_count = CHANNEL_COUNT);
    ~CoreSound();

    CoreSound(const CoreSound&) = delete;
    CoreSound& operator=(const CoreSound&) = delete;

    // Opens the device and sets everything up; true on success (at once when already done). On false the
    // owner drops the service and the engine runs silent.
    bool Init();

    // The entity's Sound component: play (from the Playback time, looped by its status), stop, and
    // re-apply position, direction, distances, gain and pitch while it plays.
    bool PlaySound(EntityHandle entity);
    bool StopSound(EntityHandle entity);
    bool SetSourceVolume(EntityHandle entity);

    // The sample of PackType 14 whose name hash is sample_id, once, at the entity's SoundEmitter.
    bool PlayEmitterSound(EntityHandle entity, uint32_t sample_id, float gain);
    // Stops the emitter sounds of the entity and of everything below it; 0 means all entities.
    void StopEmitterSounds(EntityHandle entity);

    // A film's sound track: the sample looped at the listener with the given gain (group 0, so that the
    // group gains never touch it); the channel index, or NO_CHANNEL. StopSource(channel) ends it.
    uint32_t PlaySoundP(ResourceHandle sample, float gain);

    // Stops and releases one channel (nothing for an index outside the channels).
    void StopSource(uint32_t channel);
    void StopAllSources();
    // Releases every channel that plays this PCM (resource data 1105 of a sample); false for null.
    bool StopSample(const void* pcm);

    // World pause and resume: playing sources pause and go on where they were; ended ones stay ended.
    void PauseSources();
    void UnpauseSources();

    // The Root component's volumes: master gain and the gains of SOUND_GROUP_ALPHA (260) to
    // SOUND_GROUP_DELTA (263), then ApplyVolumes sets every channel in use to group x master x its own gain.
    void SetMasterGain(float gain) { master_gain_ = gain; }
    float GetMasterGain() const { return master_gain_; }
    void SetGroupGain(int32_t group, float gain);
    // 1.0 for a group outside 260 to 263 (the film track's 0, or any integer a build holds).
    float GetGroupGain(int32_t group) const;
    void ApplyVolumes();

    // Reports the pending OpenAL error with the label ("ERROR CoreSound::%s ..."); true when there was one.
    bool testALError(const char* label);

    // For tests and the film player: the channel's source, whether it is in use and who owns it.
    ALuint GetSource(uint32_t channel) const { return channel < CHANNEL_COUNT ? sources_[channel] : 0; }
    bool IsChannelInUse(uint32_t channel) const
    {
        return channel < CHANNEL_COUNT && channels_[channel].in_use;
    }
    EntityHandle GetChannelEntity(uint32_t channel) const
    {
        return channel < CHANNEL_COUNT ? channels_[channel].entity : 0;
    }
    // The pitch last applied to the channel (1.0 outside the channels).
    float GetChannelPitch(uint32_t channel) const { return channel < CHANNEL_COUNT ? channels_[channel].pitch : 1.0f; }

  private:
    struct Channel
    {
        int32_t group = 0;
        float gain = 1.0f;
        float pitch = 1.0f;
        bool in_use = false;
        EntityHandle entity = 0;
        const void* pcm = nullptr;
        ResourceHandle locked_sample = 0;
    };

    // Where a sound source stands and looks: from its entity's scene node.
    struct Placement
    {
        float position[3] = {0, 0, 0};
        float direction[3] = {0, 0, 0};
    };

    bool OpenDevice();
    void LogDeviceList();
    bool Ready() const { return device_ != nullptr && initialised_; }

    // The first free channel (releasing finished ones on the way), else fallback; -1 when a state cannot
    // be read.
    int ChooseChannel(const char* state_label, int fallback);
    // Plays the channel's buffer once with silence and detaches it again, so that a source that played
    // before starts clean.
    bool PrimeChannel(int channel, const char* const labels[7]);
    // Hands the locked sample's PCM to the channel's buffer and attaches it.
    bool LoadChannelSample(int channel, ResourceHandle sample, const void* pcm, const char* data_label,
                           const char* buffer_label);
    // Pause and resume alike: the call for every source (in use or not) whose state is not AL_STOPPED; a
    // state that cannot be read is reported with the label and ends the loop.
    void ForSourcesNotStopped(const char* state_label, void (*call)(ALuint source));
    bool Call(const char* label); // clears nothing: testALError after a call whose error counts
    void ClearError() { alGetError(); }

    // From the node's absolute transform; false when it has none.
    bool PlacementOf(NodeHandle node, Placement& placement) const;
    // SetSourceVolume on what the World answered for the entity (PlaySound hands over what it read).
    bool ApplySourceVolume(const EntitySound& source);
    // Position, relativity, velocity, direction and cone by the sound type (an unknown type changes none).
    void ApplyShape(ALuint source, const SoundShape& shape, const Placement& placement);
    void ApplyDistances(ALuint source, float reference_distance, float gain);
    // Unlocks a sample that failed to reach a channel.
    static bool Unlock(ResourceHandle sample);

    WorldServices* world_;
    EngineString device_name_;
    ALCdevice* device_;
    ALCcontext* context_;
    bool initialised_;
    float listener_position_[3];
    float listener_velocity_[3];
    float listener_orientation_[6];
    uint8_t silence_[256];
    ALuint buffers_[CHANNEL_COUNT];
    ALuint sources_[CHANNEL_COUNT];
    Channel channels_[CHANNEL_COUNT];
    float master_gain_;
    float group_gains_[4];
};
