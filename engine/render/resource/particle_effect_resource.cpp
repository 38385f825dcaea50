/*
 * Loads a particle effect from XML and exposes its values as float parameters. load() copies the
 * parsed description only after the whole text has been read successfully, while a parse error
 * resets the effect through raiseError(). getParamf() and setParamf() share field(), which maps an
 * id to the member holding it, and pass ids it does not know to Resource.
 */
#include "engine/render/resource/particle_effect_resource.h"

#include "engine/render/core/core_modules.h"
#include "engine/render/formats/particle_effect_xml.h"

void ParticleEffectResource::initDefault()
{
    lifeMin = 0.0f;
    lifeMax = 0.0f;
    for (ParticleChannel& channel : channels)
        channel = ParticleChannel();
}

bool ParticleEffectResource::raiseError(const std::string& message, int line)
{
    release();
    initDefault();
    if (line >= 0)
        queueError("ParticleEffect resource '%s' in line %i: %s", name.c_str(), line, message.c_str());
    else
        queueError("ParticleEffect resource '%s': %s", name.c_str(), message.c_str());
    return false;
}

bool ParticleEffectResource::load(const char* data, int size)
{
    if (!Resource::load(data, size))
        return false;
    formats::ParticleEffectDesc desc;
    formats::FormatError error;
    if (!formats::readParticleEffectXml(data, static_cast<uint64_t>(size), desc, error))
        return raiseError(error.message, error.line);
    lifeMin = desc.lifeMin;
    lifeMax = desc.lifeMax;
    for (int i = 0; i < formats::PARTICLE_CHANNEL_COUNT; ++i)
    {
        const formats::ParticleChannelDesc& read = desc.channels[i];
        // A channel the file leaves out keeps the values it already has.
        if (!read.present)
            continue;
        channels[i].startMin = read.startMin;
        channels[i].startMax = read.startMax;
        channels[i].endRate = read.endRate;
    }
    return true;
}

float* ParticleEffectResource::field(int param)
{
    if (param == PARTICLE_EFFECT_LIFE_MIN)
        return &lifeMin;
    if (param == PARTICLE_EFFECT_LIFE_MAX)
        return &lifeMax;
    if (param < PARTICLE_EFFECT_FIRST_CHANNEL || param > PARTICLE_EFFECT_LAST_PARAM)
        return nullptr;
    // Each channel takes three consecutive ids, in the order of the values array. Offset 7 gives
    // channel 7 / 3 = 2 and value 7 % 3 = 1, the startMax of size; the order of both arrays is
    // therefore part of the parameter numbering.
    const int offset = param - PARTICLE_EFFECT_FIRST_CHANNEL;
    ParticleChannel& channel = channels[offset / 3];
    float* const values[3] = {&channel.startMin, &channel.startMax, &channel.endRate};
    return values[offset % 3];
}

float ParticleEffectResource::getParamf(int param)
{
    const float* value = field(param);
    return value != nullptr ? *value : Resource::getParamf(param);
}

bool ParticleEffectResource::setParamf(int param, float value)
{
    float* target = field(param);
    if (target == nullptr)
        return Resource::setParamf(param, value);
    *target = value;
    return true;
}
