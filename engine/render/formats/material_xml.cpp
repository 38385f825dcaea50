/*
 * Turns the bytes of a material file into a MaterialDesc in a fixed order of kinds: root
 * attributes, ShaderFlag names, Shader, PolyOffset, Sampler and last Uniform elements. Optional
 * parts keep the defaults set by the reset at the start, while a missing required attribute sets
 * the error text and ends the reading at once. The description may then be partly filled, so the
 * return value decides whether it is complete.
 */
#include "engine/render/formats/material_xml.h"

#include "engine/render/formats/shader_flags.h"
#include "engine/render/formats/xml_values.h"

namespace formats
{

namespace
{

// Both attributes are checked before sampler is written, so a refused element leaves it as it was.
bool readSampler(const XmlNode& node, MaterialSamplerDesc& sampler, FormatError& error)
{
    const char* name = attributeValue(node, "name");
    if (!name)
        return error.set("Missing Sampler attribute 'name'");
    const char* map = attributeValue(node, "map");
    if (!map)
        return error.set("Missing Sampler attribute 'map'");
    copyBoundedName(sampler.name, name);
    sampler.map = map;
    // Each switch adds its own bit, and only when it is off: with both off, textureFlags becomes 2
    // | 4 = 6.
    if (!switchDefaultOn(node, "allowCompression"))
        sampler.textureFlags |= kTextureFlagNoCompression;
    if (!switchDefaultOn(node, "mipmaps"))
        sampler.textureFlags |= kTextureFlagNoMipmaps;
    return true;
}

} // namespace

bool readMaterialXml(const char* data, uint64_t size, MaterialDesc& material, FormatError& error)
{
    material = MaterialDesc();
    XmlNode root;
    if (!parseXmlBlock(data, size, "Material", root, error))
        return false;
    material.className = root.GetAttributeOr("class", "");
    material.link = root.GetAttributeOr("link", "");
    // Every flag is read before the Shader element, wherever the flags stand in the file.
    auto flag = [&](const XmlNode& node, std::string& item)
    {
        const char* name = attributeValue(node, "name");
        if (!name)
            return error.set("Missing ShaderFlag attribute 'name'");
        item = name;
        return true;
    };
    if (!readChildren(root, "ShaderFlag", material.shaderFlags, flag))
        return false;
    const XmlNode shader = root.GetChildNode("Shader");
    if (!shader.IsEmpty())
    {
        const char* source = attributeValue(shader, "source");
        if (!source)
            return error.set("Missing Shader attribute 'source'");
        material.hasShader = true;
        material.shaderSource = source;
        // Needs the complete shaderFlags list; a file with flags but no Shader element keeps a
        // mask of 0.
        material.flagMask = getShaderFlagMask(material.shaderFlags);
    }
    const XmlNode polyOffset = root.GetChildNode("PolyOffset");
    if (!polyOffset.IsEmpty())
        material.polyOffset = floatValue(polyOffset, "units", "0");
    auto sampler = [&](const XmlNode& node, MaterialSamplerDesc& item)
    { return readSampler(node, item, error); };
    auto uniform = [&](const XmlNode& node, UniformDesc& item)
    { return readUniformDesc(node, "name", item, error); };
    // A failed Sampler stops here, before any Uniform is read.
    return readChildren(root, "Sampler", material.samplers, sampler) &&
           readChildren(root, "Uniform", material.uniforms, uniform);
}

} // namespace formats
