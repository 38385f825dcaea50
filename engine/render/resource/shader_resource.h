#pragma once

// A shader file: named GLSL code sections (each loaded as the Code resource "<shader>:<section>") and the FX
// section with the contexts, samplers and uniforms. Each context compiles one GL program per distinct flag
// key (the asked mask AND the flags its code uses), its combinations, once all of its code is loaded.
// Material flag lists become masks through formats::getShaderFlagMask.

#include "engine/render/device/shader_variant.h"
#include "engine/render/formats/shader_fx.h"
#include "engine/render/formats/uniform_desc.h"
#include "engine/render/resource/resource.h"
#include "engine/render/resource/resource_ref.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CodeResource;

// The FX values of a context (id, blendMode, depthTest, alphaTest, alphaRef, writeDepth, writeColor,
// alphaToCoverage, fsLighting, fsFog, fsFlipUv and the section names) with its compiled state.
struct ShaderContext : formats::ShaderContextDesc
{
    ShaderContext() = default;
    ShaderContext(ShaderContext&&) = default;
    ShaderContext& operator=(ShaderContext&&) = default;
    ShaderContext(const ShaderContext&) = delete;
    ShaderContext& operator=(const ShaderContext&) = delete;

    uint32_t usedFlags = 0; // flags of its vertex and fragment code and all they include
    // Owned one by one: the renderer keeps a pointer to the combination it binds.
    std::vector<std::unique_ptr<ShaderVariant>> combinations;
    ResourceRef vertexCode; // CodeResources, one internal reference each
    ResourceRef fragmentCode;
    bool compiled = false;

    CodeResource* vertex() const;
    CodeResource* fragment() const;
};

// id, texUnit (0 to 11 once loaded), addressMode, filtering, maxAnisotropy.
typedef formats::ShaderSamplerDesc ShaderSampler;
// name and the default value a, b, c, d.
typedef formats::UniformDesc ShaderUniform;

class ShaderResource : public Resource
{
  public:
    static constexpr int TYPE = 6;

    ShaderResource(const char* name, int flags) : Resource(TYPE, name, flags) {}
    ~ShaderResource() override;
    static Resource* create(ResourceManager& manager, const char* name, int flags)
    {
        return new (manager) ShaderResource(name, flags);
    }

    void release() override;
    bool load(const char* data, int size) override;

    bool parseFXSection(const std::string& fxText);
    void compileContexts();
    void compileCombination(ShaderContext& context, ShaderVariant& combination);

    // The first context with exactly that id, or null.
    ShaderContext* findContext(const char* id);
    // Null while the context is not compiled; else the combination of key mask AND used flags, compiled at
    // once when it is new (a failed compile leaves it without a program).
    ShaderVariant* getCombination(ShaderContext* context, uint32_t flagMask);
    // A material's mask, remembered until every context can give its combination.
    void preLoadCombination(uint32_t flagMask);

    // Release and defaults, one error ("Shader resource '%s' in line %i: %s" for line 0 or more, else
    // "Shader resource '%s': %s"); the loaded flag stays. Always false.
    bool raiseError(const std::string& message, int line = -1);

    std::vector<ShaderContext> contexts;
    std::vector<ShaderSampler> samplers;
    std::vector<ShaderUniform> uniforms;
    std::set<uint32_t> requestedFlagMasks; // kept by release
};
