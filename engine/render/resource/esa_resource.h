#pragma once

// A sound sample. Its decoder is not part of the render core yet: a load only marks the resource loaded, and
// locking only counts the users of the (absent) decoded sample.

#include "engine/render/resource/resource.h"

class EsaResource : public Resource
{
  public:
    static constexpr int TYPE = 14;

    EsaResource(const char* name, int flags) : Resource(TYPE, name, flags) {}
    static Resource* create(const char* name, int flags) { return new EsaResource(name, flags); }

    void lock() { ++lockCount; }
    void unlock()
    {
        if (lockCount > 0)
            --lockCount;
    }

    int lockCount = 0;
};
