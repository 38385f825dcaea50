#pragma once

// A particle effect read from XML: a life range and seven channels over life, each read and written through
// the float parameters 900 to 922. Emitters take their configuration from their own attributes, not from it.

#include "engine/render/core/render_params.h"
#include "engine/render/resource/resource.h"

#include <string>

// A start value drawn between startMin and startMax, and the factor it reaches at the end of the life.
struct ParticleChannel
{
    float startMin = 0.0f;
    float startMax = 0.0f;
    float endRate = 0.0f;
};

class ParticleEffectResource : public Resource
{
  public:
    static constexpr int TYPE = 8;

    ParticleEffectResource(const char* name, int flags) : Resource(TYPE, name, flags) {}
    static Resource* create(ResourceManager& manager, const char* name, int flags)
    {
        return new (manager) ParticleEffectResource(name, flags);
    }

    void initDefault() override;
    bool load(const char* data, int size) override;
    float getParamf(int param) override;
    bool setParamf(int param, float value) override;

    // Resets to the defaults, queues "ParticleEffect resource '%s'[ in line %i]: %s" and returns false; the
    // loaded flag stays as it is.
    bool raiseError(const std::string& message, int line);

    float lifeMin = 0.0f;
    float lifeMax = 0.0f;
    // moveVel, rotVel, size, colR, colG, colB, colA
    ParticleChannel channels[7];

  private:
    // The field of a parameter id, or null for an id outside 900-922.
    float* field(int param);
};
