/*
 * Loads sections of GLSL into a graph of Code resources, joins their texts on demand and gets the
 * shaders that use them compiled again. A load reads the text, adds a reference for each include,
 * refuses a cycle, and only then stores text and flags and goes to the shaders. assembleText,
 * dependsOn and isComplete recurse through the includes and remember no visited nodes, so they end
 * only because load lets no cycle stand.
 */
#include "engine/render/resource/code_resource.h"

#include "engine/render/core/core_modules.h"
#include "engine/render/formats/code_text.h"
#include "engine/render/formats/reference_cycle.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/resource/shader_resource.h"

namespace
{

std::vector<const CodeResource*> includedCode(const CodeResource* code)
{
    std::vector<const CodeResource*> next;
    for (const CodeInclude& include : code->includes)
        next.push_back(include.resource());
    return next;
}

// The first include through which code comes back to itself, or null.
const CodeResource* includeLeadingBack(const CodeResource* code)
{
    // Each include is tried alone so that the error can name the guilty one: if A includes B and
    // C, and only C leads to A, the walk through B finds nothing and C is returned.
    for (const CodeInclude& include : code->includes)
    {
        const CodeResource* first = include.resource();
        // The walk starts at code but leaves it only through this one include.
        auto next = [code, first](const CodeResource* node)
        { return node == code ? std::vector<const CodeResource*>{first} : includedCode(node); };
        if (formats::reachesItself(code, next))
            return first;
    }
    return nullptr;
}

} // namespace

CodeResource* CodeInclude::resource() const
{
    return static_cast<CodeResource*>(code.get());
}

CodeResource::CodeResource(const char* name, int flags) : Resource(TYPE, name, flags), flagMask(0) {}

CodeResource::~CodeResource()
{
    release();
}

Resource* CodeResource::clone()
{
    CodeResource* copy = new CodeResource(name.c_str(), flags);
    copy->loaded = loaded;
    copy->noQuery = noQuery;
    copy->packType = packType;
    copy->flagMask = flagMask;
    copy->text = text;
    copy->includes = includes; // each reference counted once more
    return copy;
}

void CodeResource::initDefault()
{
    flagMask = 0;
    text.clear();
}

void CodeResource::release()
{
    // Only the references go here; text and flag mask stay until initDefault, which is why
    // raiseError calls both.
    includes.clear();
}

bool CodeResource::load(const char* data, int size)
{
    if (!Resource::load(data, size))
        return false;
    formats::CodeText code;
    formats::FormatError error;
    if (!formats::readCodeText(data, static_cast<uint64_t>(size), code, error))
        return raiseError(error.message);
    for (const formats::CodeIncludeRef& ref : code.includes)
    {
        Resource* included = addToManager(TYPE, ref.name.c_str(), 0);
        // Anything but a CodeResource is left out, because CodeInclude::resource casts without a
        // check and its callers use the result without a null test.
        if (resourceAs<CodeResource>(included) == nullptr)
            continue;
        CodeInclude include;
        include.code.set(included);
        include.position = ref.position;
        includes.push_back(include);
    }
    // The walk needs the includes in place, so the test follows the loop; on a cycle raiseError
    // empties them again, which breaks the loop. The message is built before that, while back is
    // still referenced.
    if (const CodeResource* back = includeLeadingBack(this))
        return raiseError("Include cycle through '" + back->name + "'");
    flagMask = code.flagMask;
    text = std::move(code.text);
    // Text and flags must be set by now, since the shaders compile from them inside this call.
    updateShaders();
    return true;
}

std::string CodeResource::assembleText() const
{
    // An included code that is not loaded yet adds an empty text instead of stopping the assembly.
    if (!loaded)
        return std::string();
    // Entry i of refs gives the place for entry i of texts; the names stay empty.
    std::vector<formats::CodeIncludeRef> refs;
    std::vector<std::string> texts;
    for (const CodeInclude& include : includes)
    {
        formats::CodeIncludeRef ref;
        ref.position = include.position;
        refs.push_back(ref);
        texts.push_back(include.resource()->assembleText());
    }
    return formats::spliceIncludes(text, refs, texts);
}

bool CodeResource::dependsOn(const CodeResource* code) const
{
    if (code == this)
        return true;
    for (const CodeInclude& include : includes)
        if (include.resource()->dependsOn(code))
            return true;
    return false;
}

bool CodeResource::isComplete(uint32_t* mask) const
{
    if (!loaded)
        return false;
    // The flags are added before the includes are checked, so after a false result the mask may
    // hold only part of them.
    if (mask != nullptr)
        *mask |= flagMask;
    for (const CodeInclude& include : includes)
        if (!include.resource()->isComplete(mask))
            return false;
    return true;
}

void CodeResource::updateShaders()
{
    if (manager == nullptr)
        return;
    // By index: the list may grow while shaders compile.
    for (size_t i = 0; i < manager->resources().size(); ++i)
    {
        ShaderResource* shader = resourceAs<ShaderResource>(manager->resources()[i].get());
        if (shader == nullptr)
            continue;
        for (ShaderContext& context : shader->contexts)
        {
            if ((context.vertex() != nullptr && context.vertex()->dependsOn(this)) ||
                (context.fragment() != nullptr && context.fragment()->dependsOn(this)))
                context.compiled = false;
        }
        shader->compileContexts();
    }
}

bool CodeResource::raiseError(const std::string& message)
{
    release();
    initDefault();
    queueError("Code resource '%s': %s", name.c_str(), message.c_str());
    return false;
}
