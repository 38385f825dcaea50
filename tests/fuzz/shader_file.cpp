// Shader files as a loader meets them: the section scan, then every code section's text with its includes and
// flags spliced back together, and the FX section with its contexts, samplers and uniforms.

#include "engine/render/formats/code_text.h"
#include "engine/render/formats/shader_flags.h"
#include "engine/render/formats/shader_fx.h"
#include "engine/render/formats/shader_sections.h"

#include "tests/fuzz/exact_input.h"

#include <cstdint>
#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ExactInput block = ExactInput::Text(data, size);
    formats::ShaderFileSections sections;
    formats::FormatError error;
    formats::scanShaderSections(block.data(), block.size(), sections, error);
    std::set<std::string> names;
    for (const formats::ShaderSection& section : sections.code)
    {
        names.insert(section.name);
        formats::CodeText code;
        if (!formats::readCodeText(section.text.data(), section.text.size(), code, error))
            continue;
        std::vector<std::string> texts(code.includes.size(), "/*x*/");
        const std::string assembled = formats::spliceIncludes(code.text, code.includes, texts);
        const std::string source = formats::shaderFlagBlock(code.flagMask) + assembled;
        if (source.size() < code.text.size())
            __builtin_trap();
    }
    formats::ShaderFx fx;
    if (formats::parseShaderFx(
            sections.fx, [&](const std::string& name) { return names.count(name) != 0; }, fx, error))
    {
        for (const formats::ShaderSamplerDesc& sampler : fx.samplers)
        {
            if (sampler.texUnit < 0 || sampler.texUnit >= formats::kShaderTextureUnits)
                __builtin_trap();
        }
    }
    // Raw input as code text too: a Code resource loaded from its own file.
    formats::CodeText code;
    const ExactInput bare = ExactInput::Bytes(data, size);
    formats::readCodeText(bare.data(), bare.size(), code, error);
    return 0;
}
