#pragma once

// Raw data tables ("Efi") and texts tables ("Ete"). Both types share this class: it is made as type 19 and
// the pack manager may switch it to 18 afterwards. Its reader is not part of the render core yet: a load only
// marks the resource loaded.

#include "engine/render/resource/resource.h"

class DataResource : public Resource
{
  public:
    static constexpr int TYPE = 19;
    static constexpr int TEXTS_TYPE = 18;

    DataResource(const char* name, int flags) : Resource(TYPE, name, flags) {}
    static Resource* create(const char* name, int flags) { return new DataResource(name, flags); }

    bool acceptsType(int newType) const override { return newType == TYPE || newType == TEXTS_TYPE; }
};
