#pragma once

// How a surface is drawn: the Shader and its flag mask, the textures of the Shader's samplers, the values of
// its uniforms, a linked material applied on top, a polygon offset, and the class by which pipeline stages
// pick what they draw. Loaded from material files (".ema"); the resources a file names are only added here,
// the resource loaders load them later.

#include "engine/render/core/render_params.h"
#include "engine/render/formats/uniform_desc.h"
#include "engine/render/resource/resource.h"
#include "engine/render/resource/resource_ref.h"

#include <string>
#include <vector>

class ShaderResource;

struct MaterialSampler
{
    std::string name; // the id of a sampler of the Shader
    ResourceRef texture;
};

// A value for the Shader's uniform of that name.
typedef formats::UniformDesc MaterialUniform;

class MaterialResource : public Resource
{
  public:
    static constexpr int TYPE = 4;
    static constexpr int PARAM_CLASS = MATERIAL_PARAM_CLASS;
    static constexpr int PARAM_LINK = MATERIAL_PARAM_LINK;
    static constexpr int PARAM_SHADER = MATERIAL_PARAM_SHADER;

    MaterialResource(const char* name, int flags) : Resource(TYPE, name, flags) {}
    ~MaterialResource() override { release(); }
    static Resource* create(ResourceManager& manager, const char* name, int flags)
    {
        return new (manager) MaterialResource(name, flags);
    }

    Resource* clone() override;
    void initDefault() override;
    void release() override;
    bool load(const char* data, int size) override;
    int getParami(int param) override;
    bool setParami(int param, int value) override;
    const char* getParamstr(int param) override;
    bool setParamstr(int param, const char* value) override;

    // The four values of the first uniform of exactly that name; false when there is none.
    bool setUniform(const char* uniformName, float a, float b, float c, float d);
    // Empty filter: every class but "_DEBUG_"; "~R": what R does not match; otherwise the class itself and
    // its sub-classes ("F.").
    bool isOfClass(const char* filter) const;
    // Releases, resets, queues "Material resource '%s'[ in line %i]: %s" and returns false; the loaded flag
    // stays as it is.
    bool raiseError(const std::string& message, int line);

    // The Material of that name, added to the manager as an internal add (an existing one is taken); null
    // for the empty name or without a manager.
    static MaterialResource* addByName(ResourceManager* manager, const std::string& materialName);

    ShaderResource* shaderResource() const;
    MaterialResource* linkMaterial() const;
    // Whether following the links from this material comes back to it.
    bool linksBackToItself() const;

    ResourceRef shader;
    unsigned flagMask = 0;
    std::string className;
    std::vector<MaterialUniform> uniforms;
    std::vector<std::string> shaderFlags;
    ResourceRef link;
    float polyOffset = 0.0f;
    std::vector<MaterialSampler> samplers;

  private:
    // Links to candidate unless that closes a chain back to this material.
    bool setLink(MaterialResource* candidate);
};
