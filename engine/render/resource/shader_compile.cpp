// Compiling the contexts of a Shader: a context compiles once all of its code is loaded, with one combination
// per requested mask and all it had before; each combination is built on the render device from the flag
// defines and the assembled code.

#include "engine/render/core/core_modules.h"
#include "engine/render/device/render_device.h"
#include "engine/render/formats/shader_flags.h"
#include "engine/render/resource/code_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/resource/shader_resource.h"
#include "platform/path.h"

#include <cstdio>

namespace
{

void writeDump(const char* fileName, const std::string& source)
{
    FILE* file = platform::OpenFile(fileName, "wb");
    if (file == nullptr)
        return;
    std::fwrite(source.data(), 1, source.size(), file);
    std::fclose(file);
}

// Without a device (tools, tests without GL) a combination is built as below the shader path: marked
// present, without a GL program.
bool buildCombination(RenderDevice* device, const std::string& vertexSource,
                      const std::string& fragmentSource, ShaderVariant& combination)
{
    if (device == nullptr)
    {
        combination.program = SHADER_VARIANT_FIXED_FUNCTION_PROGRAM;
        return true;
    }
    return device->buildShaderVariant(vertexSource.c_str(), fragmentSource.c_str(), combination);
}

// The location of a name in a combination's program. Below the shader path the device answers 0 for the
// marker program, so that the fixed-function binding still sets every sampler; a failed program has none.
int locationIn(RenderDevice* device, unsigned program, const std::string& name)
{
    if (program == 0)
        return -1;
    return device != nullptr ? device->uniformLocation(program, name.c_str()) : 0;
}

} // namespace

void ShaderResource::compileContexts()
{
    for (ShaderContext& context : contexts)
    {
        if (context.compiled)
            continue;
        uint32_t used = 0;
        if (context.vertex() == nullptr || context.fragment() == nullptr ||
            !context.vertex()->isComplete(&used) || !context.fragment()->isComplete(&used))
            continue;
        context.usedFlags = used;
        for (uint32_t mask : requestedFlagMasks)
        {
            const uint32_t key = mask & used;
            bool present = false;
            for (const std::unique_ptr<ShaderVariant>& combination : context.combinations)
                present = present || combination->flagMask == key;
            if (!present)
            {
                context.combinations.push_back(std::unique_ptr<ShaderVariant>(new ShaderVariant()));
                context.combinations.back()->flagMask = key;
            }
        }
        for (const std::unique_ptr<ShaderVariant>& combination : context.combinations)
            compileCombination(context, *combination);
        context.compiled = true;
    }
}

void ShaderResource::compileCombination(ShaderContext& context, ShaderVariant& combination)
{
    const uint32_t key = combination.flagMask;
    const std::string flags = formats::shaderFlagBlock(key);
    const std::string vertexSource =
        flags + (context.vertex() != nullptr ? context.vertex()->assembleText() : "");
    const std::string fragmentSource =
        flags + (context.fragment() != nullptr ? context.fragment()->assembleText() : "");
    queueInfo("---- C O M P I L I N G  . S H A D E R . %s@%s[%i] ----", name.c_str(), context.id.c_str(),
              static_cast<int>(key));

    RenderDevice* const device = renderDevice();
    if (combination.program != 0 && device != nullptr)
        device->freeProgram(combination.program);
    combination.program = 0;
    if (!buildCombination(device, vertexSource, fragmentSource, combination))
    {
        combination.program = 0;
        queueError("Shader resource '%s': Failed to compile shader context '%s' (comb %i)", name.c_str(),
                   context.id.c_str(), static_cast<int>(key));
        if (coreOptions().shaderDumpOnError)
        {
            writeDump("shdDumpVS.txt", vertexSource);
            writeDump("shdDumpFS.txt", fragmentSource);
        }
    }

    combination.samplerLocations.clear();
    for (const ShaderSampler& sampler : samplers)
    {
        combination.samplerLocations.push_back(locationIn(device, combination.program, sampler.id));
        if (combination.program != 0 && device != nullptr)
            device->setSamplerUnit(combination.program, sampler.id.c_str(), sampler.texUnit);
    }
    combination.uniformLocations.clear();
    for (const ShaderUniform& uniform : uniforms)
        combination.uniformLocations.push_back(locationIn(device, combination.program, uniform.name));

    if (device != nullptr && !device->programLog.empty())
        queueInfo("Shader resource '%s': ShaderLog: %s", name.c_str(), device->programLog.c_str());
}
