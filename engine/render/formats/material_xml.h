#pragma once

// Material files (".ema"): the shader and its flags, the class, the linked material, the polygon offset, the
// textures of the samplers and the uniform values. The description names the resources; the Material resource
// adds them (and should refuse a link chain that comes back to itself: see reference_cycle.h).

#include "engine/render/formats/bounded_name.h"
#include "engine/render/formats/format_error.h"
#include "engine/render/formats/uniform_desc.h"

#include <cstdint>
#include <string>
#include <vector>

namespace formats
{

// Resource flags a sampler gives its texture when the texture is added.
const uint32_t kTextureFlagNoCompression = 2;
const uint32_t kTextureFlagNoMipmaps = 4;

struct MaterialSamplerDesc
{
    char name[kSamplerNameCapacity] = {}; // the Shader's sampler id, cut to 63 characters
    std::string map;                      // the Texture resource
    uint32_t textureFlags = 0;
};

struct MaterialDesc
{
    std::string className;
    std::string link; // empty: no linked material
    std::vector<std::string> shaderFlags;
    bool hasShader = false;   // a Shader element was read
    std::string shaderSource; // empty names no resource
    uint32_t flagMask = 0;    // of the shader flags, set with the Shader element
    float polyOffset = 0.0f;
    std::vector<MaterialSamplerDesc> samplers;
    std::vector<UniformDesc> uniforms;
};

// data is the resource's block with its appended NUL. Errors: "Data block not NULL-terminated", the XML
// reader's text (with its line), "Missing ShaderFlag attribute 'name'", "Missing Shader attribute 'source'",
// "Missing Sampler attribute 'name'", "Missing Sampler attribute 'map'", "Missing Uniform attribute 'name'".
// On an error the description holds what was read before it, in file order, so the resource can add what the
// file named so far.
bool readMaterialXml(const char* data, uint64_t size, MaterialDesc& material, FormatError& error);

} // namespace formats
