/*
 * Fills a material from its XML text and manages its references to a Shader, textures and one
 * linked material. load() parses first, then adds the named resources to the manager through
 * addNamedResource(), and reports a parse error only after that. Links set by load() and
 * setParami() go through setLink(), which refuses one that would close a loop. Errors found in the
 * file end in raiseError(), which empties the material before it queues the message.
 */
#include "engine/render/resource/material_resource.h"

#include "engine/render/core/core_modules.h"
#include "engine/render/formats/material_xml.h"
#include "engine/render/formats/reference_cycle.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/resource/shader_resource.h"
#include "engine/render/resource/texture_resource.h"

#include <cstring>

namespace
{

// An internal add into the material's manager: no user reference; an existing resource of that name is taken
// as it is.
Resource* addNamedResource(ResourceManager* manager, int type, const std::string& name, int flags)
{
    // An empty name gives a null reference instead of an add, so optional names from a file can be
    // passed in unchecked.
    if (manager == nullptr || name.empty())
        return nullptr;
    return manager->resolve(manager->addResource(type, name.c_str(), flags, false));
}

// The match has to stop at a dot or at the end of the class name: filter "F" takes "F" and "F.G"
// but not "FG". A class name shorter than the filter already fails the compare, so
// className[length] is not read past the string.
bool classMatches(const std::string& className, const char* filter)
{
    const size_t length = std::strlen(filter);
    return className.compare(0, length, filter) == 0 &&
           (className.size() == length || className[length] == '.');
}

} // namespace

// The copy refers to the same Shader, linked material and textures, but has its own uniform and
// sampler lists, so setUniform() on one leaves the other unchanged.
Resource* MaterialResource::clone()
{
    MaterialResource* copy = new MaterialResource(name.c_str(), flags);
    copy->loaded = loaded;
    copy->noQuery = noQuery;
    copy->userRefs = userRefs;
    copy->packType = packType;
    copy->shader = shader;
    copy->flagMask = flagMask;
    copy->className = className;
    copy->uniforms = uniforms;
    copy->shaderFlags = shaderFlags;
    // Needs no loop check: nothing links to the new copy yet, so no chain can lead back to it.
    copy->link = link;
    copy->polyOffset = polyOffset;
    copy->samplers = samplers;
    return copy;
}

void MaterialResource::initDefault()
{
    shader.reset();
    flagMask = 0;
    className.clear();
    link.reset();
    polyOffset = 0.0f;
}

void MaterialResource::release()
{
    shader.reset();
    link.reset();
    samplers.clear();
    uniforms.clear();
}

bool MaterialResource::raiseError(const std::string& message, int line)
{
    // Both calls are needed: release() empties the uniform and sampler lists, initDefault() resets
    // the class, flag mask and polygon offset.
    release();
    initDefault();
    if (line >= 0)
        queueError("Material resource '%s' in line %i: %s", name.c_str(), line, message.c_str());
    else
        queueError("Material resource '%s': %s", name.c_str(), message.c_str());
    return false;
}

bool MaterialResource::load(const char* data, int size)
{
    if (!Resource::load(data, size))
        return false;

    formats::MaterialDesc desc;
    formats::FormatError error;
    const bool read = formats::readMaterialXml(data, static_cast<uint64_t>(size), desc, error);
    // What the file named before an error is still added, so the loaders see the same resources either way.
    className = desc.className;
    // A refused link ends the load here, before the Shader and the samplers are added.
    if (!desc.link.empty() && !setLink(addByName(manager, desc.link)))
        return raiseError("Link to material '" + desc.link + "' leads back to this material", -1);
    shaderFlags = desc.shaderFlags;
    if (desc.hasShader)
    {
        shader.set(resourceAs<ShaderResource>(
            addNamedResource(manager, ShaderResource::TYPE, desc.shaderSource, 0)));
        flagMask = desc.flagMask;
        // Without a manager or a source name there is no Shader to receive the mask, but the
        // material still keeps it.
        if (ShaderResource* shaderRes = shaderResource())
            shaderRes->preLoadCombination(flagMask);
    }
    polyOffset = desc.polyOffset;
    for (const formats::MaterialSamplerDesc& item : desc.samplers)
    {
        MaterialSampler sampler;
        sampler.name = item.name;
        sampler.texture.set(
            addNamedResource(manager, TextureResource::TYPE, item.map, static_cast<int>(item.textureFlags)));
        samplers.push_back(sampler);
    }
    uniforms = desc.uniforms;
    if (!read)
        return raiseError(error.message, error.line);
    return true;
}

MaterialResource* MaterialResource::addByName(ResourceManager* manager, const std::string& materialName)
{
    return resourceAs<MaterialResource>(addNamedResource(manager, TYPE, materialName, 0));
}

bool MaterialResource::setLink(MaterialResource* candidate)
{
    ResourceRef previous = link;
    // The candidate is linked before the test because the walk follows stored links. If A links to
    // B and B is then given A, the walk from B reaches A and returns to B, so B gets its previous
    // link back.
    link.set(candidate);
    if (candidate == nullptr || !linksBackToItself())
        return true;
    link = previous;
    return false;
}

bool MaterialResource::linksBackToItself() const
{
    // A material has at most one link, so each step of the walk yields one neighbour or none.
    auto next = [](const MaterialResource* material)
    {
        std::vector<const MaterialResource*> linked;
        if (const MaterialResource* target = material->linkMaterial())
            linked.push_back(target);
        return linked;
    };
    return formats::reachesItself<const MaterialResource*>(this, next);
}

ShaderResource* MaterialResource::shaderResource() const
{
    return resourceAs<ShaderResource>(shader.get());
}

MaterialResource* MaterialResource::linkMaterial() const
{
    return resourceAs<MaterialResource>(link.get());
}

int MaterialResource::getParami(int param)
{
    switch (param)
    {
    case PARAM_LINK:
        return link.handle();
    case PARAM_SHADER:
        return shader.handle();
    default:
        return Resource::getParami(param);
    }
}

bool MaterialResource::setParami(int param, int value)
{
    if (param != PARAM_LINK && param != PARAM_SHADER)
        return Resource::setParami(param, value);
    // Zero clears the reference. Any other handle must resolve to a resource of the right type;
    // otherwise the call returns false and the old reference stays.
    Resource* target = value != 0 && manager != nullptr ? manager->resolve(value) : nullptr;
    if (param == PARAM_LINK)
    {
        if (value == 0)
        {
            link.reset();
            return true;
        }
        MaterialResource* material = resourceAs<MaterialResource>(target);
        return material != nullptr && setLink(material);
    }
    if (value == 0)
    {
        shader.reset();
        return true;
    }
    ShaderResource* shaderRes = resourceAs<ShaderResource>(target);
    if (shaderRes == nullptr)
        return false;
    shader.set(shaderRes);
    return true;
}

const char* MaterialResource::getParamstr(int param)
{
    // The pointer refers to className's own storage and is good only until the class is changed or
    // the material is destroyed.
    return param == PARAM_CLASS ? className.c_str() : Resource::getParamstr(param);
}

bool MaterialResource::setParamstr(int param, const char* value)
{
    if (param != PARAM_CLASS)
        return Resource::setParamstr(param, value);
    className = value != nullptr ? value : "";
    return true;
}

bool MaterialResource::setUniform(const char* uniformName, float a, float b, float c, float d)
{
    if (uniformName == nullptr)
        return false;
    for (MaterialUniform& uniform : uniforms)
    {
        if (uniform.name == uniformName)
        {
            uniform.a = a;
            uniform.b = b;
            uniform.c = c;
            uniform.d = d;
            return true;
        }
    }
    // An unknown name is not added; only uniforms already in the list can be given values.
    return false;
}

bool MaterialResource::isOfClass(const char* filter) const
{
    if (filter == nullptr || filter[0] == '\0')
        return className != "_DEBUG_";
    if (filter[0] == '~')
        return !classMatches(className, filter + 1);
    return classMatches(className, filter);
}
