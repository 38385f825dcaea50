#pragma once

// The particle channels of emitters. Its reader is not part of the render core yet: a load only marks the
// resource loaded.

#include "engine/render/resource/resource.h"

class ParticleEffectResource : public Resource
{
  public:
    static constexpr int TYPE = 8;

    ParticleEffectResource(const char* name, int flags) : Resource(TYPE, name, flags) {}
    static Resource* create(const char* name, int flags) { return new ParticleEffectResource(name, flags); }
};
