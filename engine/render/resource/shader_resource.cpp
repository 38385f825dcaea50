/*
 * Turns the text of a shader file into code resources, contexts, samplers and uniforms, and hands
 * out compiled combinations by flag mask. load adds the code sections first, because
 * parseFXSection finds them by name in the manager, and compileContexts then builds each context
 * whose code is complete. getCombination compiles a new key on demand, while masks that come too
 * early wait in requestedFlagMasks for compileContexts. Errors in the text end in raiseError,
 * which empties the resource.
 */
#include "engine/render/resource/shader_resource.h"

#include "engine/render/core/core_modules.h"
#include "engine/render/device/render_device.h"
#include "engine/render/formats/shader_sections.h"
#include "engine/render/resource/code_resource.h"
#include "engine/render/resource/resource_manager.h"

CodeResource* ShaderContext::vertex() const
{
    // The cast holds because parseFXSection fills the reference from a lookup by
    // CodeResource::TYPE; an empty reference gives null.
    return static_cast<CodeResource*>(vertexCode.get());
}

CodeResource* ShaderContext::fragment() const
{
    return static_cast<CodeResource*>(fragmentCode.get());
}

namespace
{

std::string sectionResourceName(const std::string& shader, const std::string& section)
{
    // Shader "a" with section "VS" gives "a:VS", so equal section names in two shaders do not
    // collide.
    return shader + ":" + section;
}

} // namespace

ShaderResource::~ShaderResource()
{
    release();
}

void ShaderResource::release()
{
    for (ShaderContext& context : contexts)
    {
        for (const std::unique_ptr<ShaderVariant>& combination : context.combinations)
        {
            // Without a device there is no GL program to free; the contexts are still cleared
            // below.
            if (renderDevice() == nullptr)
                continue;
            if (combination->program != 0)
                renderDevice()->freeProgram(combination->program);
        }
    }
    contexts.clear();
    samplers.clear();
    uniforms.clear();
}

bool ShaderResource::load(const char* data, int size)
{
    if (!Resource::load(data, size))
        return false;
    formats::ShaderFileSections sections;
    formats::FormatError error;
    const bool scanned = formats::scanShaderSections(data, static_cast<uint64_t>(size), sections, error);
    // The sections before a bad section name are loaded all the same.
    for (const formats::ShaderSection& section : sections.code)
    {
        const std::string codeName = sectionResourceName(name, section.name);
        if (Resource* code = addToManager(CodeResource::TYPE, codeName.c_str(), 0))
            code->load(section.text.data(), static_cast<int>(section.text.size()));
    }
    if (!scanned)
        return raiseError(error.message);
    if (!sections.hasFx)
        return raiseError("Missing FX section");
    if (!parseFXSection(sections.fx))
        return false;
    compileContexts();
    return true;
}

bool ShaderResource::parseFXSection(const std::string& fxText)
{
    auto codeExists = [this](const std::string& section)
    { return findInManager(CodeResource::TYPE, sectionResourceName(name, section).c_str()) != nullptr; };
    formats::ShaderFx fx;
    formats::FormatError error;
    if (!formats::parseShaderFx(fxText, codeExists, fx, error))
        return raiseError(error.message, error.line);
    for (const formats::ShaderContextDesc& desc : fx.contexts)
    {
        ShaderContext context;
        // Copies only the FX values; usedFlags, combinations and compiled keep their defaults
        // until compileContexts fills them.
        static_cast<formats::ShaderContextDesc&>(context) = desc;
        context.vertexCode.set(
            findInManager(CodeResource::TYPE, sectionResourceName(name, desc.vertexSection).c_str()));
        context.fragmentCode.set(
            findInManager(CodeResource::TYPE, sectionResourceName(name, desc.fragmentSection).c_str()));
        contexts.push_back(std::move(context));
    }
    samplers = fx.samplers;
    uniforms = fx.uniforms;
    return true;
}

ShaderContext* ShaderResource::findContext(const char* id)
{
    const std::string wanted = id != nullptr ? id : "";
    for (ShaderContext& context : contexts)
        if (context.id == wanted)
            return &context;
    return nullptr;
}

ShaderVariant* ShaderResource::getCombination(ShaderContext* context, uint32_t flagMask)
{
    if (context == nullptr || !context->compiled)
        return nullptr;
    // Flags the code does not use are masked out, so masks share programs: with usedFlags 5, the
    // masks 7 and 13 both give key 5.
    const uint32_t key = flagMask & context->usedFlags;
    for (const std::unique_ptr<ShaderVariant>& combination : context->combinations)
        if (combination->flagMask == key)
            return combination.get();
    context->combinations.push_back(std::unique_ptr<ShaderVariant>(new ShaderVariant()));
    ShaderVariant* combination = context->combinations.back().get();
    combination->flagMask = key;
    compileCombination(*context, *combination);
    return combination;
}

void ShaderResource::preLoadCombination(uint32_t flagMask)
{
    // Before the load there may be no contexts, and the loop alone would then find nothing
    // missing.
    bool missing = !loaded;
    // Goes on after a miss, so that contexts already compiled get their combination now.
    for (ShaderContext& context : contexts)
        if (getCombination(&context, flagMask) == nullptr)
            missing = true;
    if (missing)
        requestedFlagMasks.insert(flagMask);
}

bool ShaderResource::raiseError(const std::string& message, int line)
{
    // Clears contexts that may already be filled, so a failed load leaves no half-read shader
    // behind.
    release();
    Resource::initDefault();
    if (line >= 0)
        queueError("Shader resource '%s' in line %i: %s", name.c_str(), line, message.c_str());
    else
        queueError("Shader resource '%s': %s", name.c_str(), message.c_str());
    return false;
}
