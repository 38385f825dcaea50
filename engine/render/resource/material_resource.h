#pragma once

// How a surface is drawn. Its reader is not part of the render core yet: a load only marks the resource
// loaded. The sampler bindings are here already, since the API binds textures to them.

#include "engine/render/resource/resource.h"
#include "engine/render/resource/resource_ref.h"

#include <string>
#include <vector>

struct MaterialSampler
{
    std::string name;
    ResourceRef texture;
};

class MaterialResource : public Resource
{
  public:
    static constexpr int TYPE = 4;

    MaterialResource(const char* name, int flags) : Resource(TYPE, name, flags) {}
    ~MaterialResource() override { release(); }
    static Resource* create(const char* name, int flags) { return new MaterialResource(name, flags); }

    void release() override { samplers.clear(); }

    std::vector<MaterialSampler> samplers;
};
