#pragma once

// Data holders without content of their own, the class of both raw data tables ("Efi") and texts tables
// ("Ete"): one integer and one text that the pack manager and the engine's services set and read (for an Efi
// entry of a pack: the position of its bytes in the pack file and the pack file's path). It is made as type
// 19 whatever type was asked for; the pack manager switches a texts table to 18.

#include "engine/render/core/render_params.h"
#include "engine/render/resource/resource.h"

#include <string>

class DataResource : public Resource
{
  public:
    static constexpr int TYPE = 19;
    static constexpr int TEXTS_TYPE = 18;

    DataResource(const char* name, int flags) : Resource(TYPE, name, flags) {}
    static Resource* create(ResourceManager& manager, const char* name, int flags)
    {
        return new (manager) DataResource(name, flags);
    }

    bool acceptsType(int newType) const override { return newType == TYPE || newType == TEXTS_TYPE; }

    // A load only marks the resource loaded (the base load): the bytes are read by whoever needs them.
    Resource* clone() override;
    int getParami(int param) override;
    bool setParami(int param, int value) override;
    const char* getParamstr(int param) override;
    bool setParamstr(int param, const char* value) override;

    int value = 0;
    std::string text;
};
