#pragma once

// The sound types and groups as builds and scripts write them, and the shape of a sound source: the
// values the sound service places and mixes a Sound or a SoundEmitter by.

#include <cstdint>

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

// What a sound source is shaped by: the Sound's or the SoundEmitter's type, reach, cone and group.
struct SoundShape
{
    int32_t type = SOUND_OMNI;
    float radius = 5.0f;
    float volume = 1.0f;
    float angle = 45.0f;
    int32_t group = SOUND_GROUP_ALPHA;
};
