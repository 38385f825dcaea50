#pragma once

// Particle-effect files: a life range and up to seven channels over a particle's life, each a start range and
// the factor the start value reaches at the end of the life.

#include "engine/render/formats/format_error.h"

#include <cstdint>

namespace formats
{

// The channels in the order the resource and its parameters list them.
enum ParticleChannelId
{
    PARTICLE_MOVE_VEL = 0,
    PARTICLE_ROT_VEL,
    PARTICLE_SIZE,
    PARTICLE_COL_R,
    PARTICLE_COL_G,
    PARTICLE_COL_B,
    PARTICLE_COL_A,
    PARTICLE_CHANNEL_COUNT
};

struct ParticleChannelDesc
{
    bool present = false; // a ChannelOverLife with startMin named it; otherwise the channel is left alone
    float startMin = 0.0f;
    float startMax = 0.0f;
    float endRate = 1.0f;
};

struct ParticleEffectDesc
{
    bool hasLife = false; // both lifeMin and lifeMax were read
    float lifeMin = 0.0f;
    float lifeMax = 0.0f;
    ParticleChannelDesc channels[PARTICLE_CHANNEL_COUNT];
};

// data is the resource's block with its appended NUL. Errors: "Data block not NULL-terminated", the XML
// reader's text (with its line), "Missing ParticleConfig attribute 'lifeMin'", "Missing ParticleConfig
// attribute 'lifeMax'", "Missing ChannelOverLife attribute 'channel'". A channel of another name is skipped;
// a later element of the same channel wins. On an error the description holds what was read before it.
bool readParticleEffectXml(const char* data, uint64_t size, ParticleEffectDesc& effect, FormatError& error);

} // namespace formats
