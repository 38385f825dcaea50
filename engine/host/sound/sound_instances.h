#pragma once

// The component instances the sound service reads and writes in place, at the fixed offsets their kinds'
// declaration order gives (each value is followed by its initial copy). Strings are ids of the World's value
// pool. Every field is copied in and out with memcpy: instances are packed without alignment.

#include <cstdint>
#include <cstring>

// Kind indexes of the components the sound service looks for.
enum SoundComponentKind : uint32_t
{
    KIND_PLAYBACK = 1,
    KIND_NODE3D = 3,
    KIND_SOUND = 6,
    KIND_SOUND_EMITTER = 7,
};

enum SoundType : int32_t
{
    SOUND_SPOT = 210,
    SOUND_AMBIENT = 211,
    SOUND_OMNI = 212,
    SOUND_DIRECTIONAL = 213,
};

enum SoundGroup : int32_t
{
    SOUND_GROUP_ALPHA = 260,
    SOUND_GROUP_BETA = 261,
    SOUND_GROUP_GAMMA = 262,
    SOUND_GROUP_DELTA = 263,
};

enum PlaybackStatus : int32_t
{
    STATUS_PLAY = 301,
    STATUS_PLAY_LOOP = 302,
    STATUS_PLAYING = 303,
    STATUS_PLAYING_LOOP = 304,
    STATUS_PAUSED = 305,
    STATUS_STOPPED = 306,
    STATUS_FINISHED = 307,
};

// Offsets and strides of the three kinds' instances.
namespace sound_layout
{
const uint32_t SOUND_SAMPLE = 4; // value-pool id of the sample's name
const uint32_t SOUND_TYPE = 12;
const uint32_t SOUND_RADIUS = 20;
const uint32_t SOUND_VOLUME = 28;
const uint32_t SOUND_ANGLE = 36;
const uint32_t SOUND_GROUP = 44;
const uint32_t SOUND_IS_PLAYING = 52; // boolean: one byte and its copy
const uint32_t SOUND_CHANNEL = 54;
const uint32_t SOUND_RENDER_RESOURCE = 62;
const uint32_t SOUND_STRIDE = 70;

const uint32_t EMITTER_TYPE = 4;
const uint32_t EMITTER_RADIUS = 12;
const uint32_t EMITTER_VOLUME = 20;
const uint32_t EMITTER_ANGLE = 28;
const uint32_t EMITTER_GROUP = 36;
const uint32_t EMITTER_STRIDE = 44;

const uint32_t PLAYBACK_STATUS = 4;
const uint32_t PLAYBACK_SPEED = 12;
const uint32_t PLAYBACK_TIME = 20;
const uint32_t PLAYBACK_DURATION = 28;
const uint32_t PLAYBACK_STRIDE = 36;
} // namespace sound_layout

template <class T> T ReadInstanceField(const uint8_t* instance, uint32_t offset)
{
    T value;
    std::memcpy(&value, instance + offset, sizeof value);
    return value;
}

template <class T> void WriteInstanceField(uint8_t* instance, uint32_t offset, T value)
{
    std::memcpy(instance + offset, &value, sizeof value);
}

// What a sound source is shaped by: the Sound's or the SoundEmitter's type, reach, cone and group.
struct SoundShape
{
    int32_t type = SOUND_OMNI;
    float radius = 5.0f;
    float volume = 1.0f;
    float angle = 45.0f;
    int32_t group = SOUND_GROUP_ALPHA;
};

SoundShape ReadSoundShape(const uint8_t* sound);
SoundShape ReadEmitterShape(const uint8_t* emitter);

struct PlaybackState
{
    int32_t status = STATUS_STOPPED;
    float speed = 1.0f;
    int32_t time = 0;
    int32_t duration = 0;
};

PlaybackState ReadPlaybackState(const uint8_t* playback);
