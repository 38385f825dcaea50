#pragma once

// The FX section of a shader file: its contexts with their render state and code sections, its samplers with
// their texture units and stage state, and its uniforms with their defaults.

#include "engine/render/formats/format_error.h"
#include "engine/render/formats/uniform_desc.h"

#include <functional>
#include <string>
#include <vector>

namespace formats
{

enum ShaderBlendMode
{
    SHADER_BLEND_REPLACE = 0,
    SHADER_BLEND_BLEND = 1,
    SHADER_BLEND_ADD = 2,
    SHADER_BLEND_ADD_BLENDED = 3,
    SHADER_BLEND_MULT = 4,
};

enum ShaderTestFunc
{
    SHADER_TEST_ALWAYS = 0,
    SHADER_TEST_EQUAL = 1,
    SHADER_TEST_LESS = 2,
    SHADER_TEST_LESS_EQUAL = 3,
    SHADER_TEST_GREATER = 4,
    SHADER_TEST_GREATER_EQUAL = 5,
};

enum SamplerAddressMode
{
    SAMPLER_ADDRESS_WRAP = 0,
    SAMPLER_ADDRESS_CLAMP = 1,
};

enum SamplerFiltering
{
    SAMPLER_FILTER_NONE = 0,
    SAMPLER_FILTER_BILINEAR = 1,
    SAMPLER_FILTER_TRILINEAR = 2,
};

const int kShaderTextureUnits = 12; // units 0 to 11; 12 is the shadow map's

struct ShaderContextDesc
{
    std::string id;
    ShaderBlendMode blendMode = SHADER_BLEND_REPLACE;
    ShaderTestFunc depthTest = SHADER_TEST_LESS_EQUAL;
    ShaderTestFunc alphaTest = SHADER_TEST_ALWAYS;
    float alphaRef = 0.0f;
    bool writeDepth = true;
    bool writeColor = true;
    bool alphaToCoverage = false;
    bool fsLighting = false;
    bool fsFog = false;
    bool fsFlipUv = false;
    std::string vertexSection; // code section names of this file
    std::string fragmentSection;
};

struct ShaderSamplerDesc
{
    std::string id;
    int texUnit = -1; // after automatic assignment always 0 to 11
    SamplerAddressMode addressMode = SAMPLER_ADDRESS_WRAP;
    SamplerFiltering filtering = SAMPLER_FILTER_TRILINEAR;
    int maxAnisotropy = 8;
};

struct ShaderFx
{
    std::vector<ShaderContextDesc> contexts;
    std::vector<ShaderSamplerDesc> samplers;
    std::vector<UniformDesc> uniforms; // defaults of the uniforms
};

// Says whether the Code resource of a section of this shader file exists (the resource looks up shader name,
// ":" and the section name). Without one, section names are not checked.
typedef std::function<bool(const std::string& section)> CodeSectionExists;

// Parses the section text wrapped in <Shader> ... </Shader>. Errors, in the order they are met: the XML
// reader's text with its line; "Missing Context attribute 'id'", "Missing Shaders node in Context '<id>'",
// "Context '<id>' references undefined vertex shader code section" (and fragment), "Missing Sampler attribute
// 'id'", "texUnit exceeds limit", "Missing Uniform attribute 'id'", "Automatic texture unit assignment: No
// free unit found".
bool parseShaderFx(const std::string& fxText, const CodeSectionExists& codeExists, ShaderFx& fx,
                   FormatError& error);

} // namespace formats
