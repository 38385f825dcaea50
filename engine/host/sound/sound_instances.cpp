/*
 * Copies shape and playback values out of packed component instances into plain structs, field by
 * field at fixed byte offsets, so the results do not depend on the instance afterwards.
 */
#include "engine/host/sound/sound_instances.h"

using namespace sound_layout;

// Needs at least 48 readable bytes: the last field read, the group, starts at 44 and takes four.
SoundShape ReadSoundShape(const uint8_t* sound)
{
    SoundShape shape;
    shape.type = ReadInstanceField<int32_t>(sound, SOUND_TYPE);
    shape.radius = ReadInstanceField<float>(sound, SOUND_RADIUS);
    shape.volume = ReadInstanceField<float>(sound, SOUND_VOLUME);
    shape.angle = ReadInstanceField<float>(sound, SOUND_ANGLE);
    shape.group = ReadInstanceField<int32_t>(sound, SOUND_GROUP);
    return shape;
}

// Each field lies 8 bytes below its Sound counterpart (type at 4, not 12), as no sample name comes
// first.
SoundShape ReadEmitterShape(const uint8_t* emitter)
{
    SoundShape shape;
    shape.type = ReadInstanceField<int32_t>(emitter, EMITTER_TYPE);
    shape.radius = ReadInstanceField<float>(emitter, EMITTER_RADIUS);
    shape.volume = ReadInstanceField<float>(emitter, EMITTER_VOLUME);
    shape.angle = ReadInstanceField<float>(emitter, EMITTER_ANGLE);
    shape.group = ReadInstanceField<int32_t>(emitter, EMITTER_GROUP);
    return shape;
}

PlaybackState ReadPlaybackState(const uint8_t* playback)
{
    PlaybackState state;
    state.status = ReadInstanceField<int32_t>(playback, PLAYBACK_STATUS);
    state.speed = ReadInstanceField<float>(playback, PLAYBACK_SPEED);
    state.time = ReadInstanceField<int32_t>(playback, PLAYBACK_TIME);
    state.duration = ReadInstanceField<int32_t>(playback, PLAYBACK_DURATION);
    return state;
}
