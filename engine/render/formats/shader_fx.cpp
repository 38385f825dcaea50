/*
 * Parses the FX text as XML and fills the contexts, then the samplers, then the uniforms, stopping
 * at the first error. Words in the render and stage state are turned into enum values through name
 * tables with a fallback. Texture units are handed out last, because a free unit is known only
 * once the fixed units of all samplers have been read. A failure can leave the result partly
 * filled, so it is to be used only when the parse returns true.
 */
#include "engine/render/formats/shader_fx.h"

#include "engine/render/formats/xml_values.h"
#include "platform/text_case.h"

namespace formats
{

namespace
{

const NamedValue kBlendModes[] = {
    {"REPLACE", SHADER_BLEND_REPLACE},         {"BLEND", SHADER_BLEND_BLEND}, {"ADD", SHADER_BLEND_ADD},
    {"ADD_BLENDED", SHADER_BLEND_ADD_BLENDED}, {"MULT", SHADER_BLEND_MULT},
};

const NamedValue kTestFuncs[] = {
    {"ALWAYS", SHADER_TEST_ALWAYS},   {"EQUAL", SHADER_TEST_EQUAL},
    {"LESS", SHADER_TEST_LESS},       {"LESS_EQUAL", SHADER_TEST_LESS_EQUAL},
    {"GREATER", SHADER_TEST_GREATER}, {"GREATER_EQUAL", SHADER_TEST_GREATER_EQUAL},
};

// Trilinear has no entry because it is the fallback that readSampler passes for this table.
const NamedValue kFilterings[] = {
    {"NONE", SAMPLER_FILTER_NONE},
    {"BILINEAR", SAMPLER_FILTER_BILINEAR},
};

// The table is taken by reference to an array, so its length is deduced and stays right when
// entries are added.
template <size_t N>
int lookup(const XmlNode& node, const char* name, const NamedValue (&table)[N], int fallback)
{
    return lookupNamedValue(attributeValue(node, name), table, N, true, fallback);
}

// Writes each render state field whatever the element holds. Depth and colour writes are read as
// switches that are on by default, the other switches must be turned on.
void readRenderConfig(const XmlNode& config, ShaderContextDesc& context)
{
    context.writeDepth = switchDefaultOn(config, "writeDepth");
    context.writeColor = switchDefaultOn(config, "writeColor");
    context.blendMode =
        static_cast<ShaderBlendMode>(lookup(config, "blendMode", kBlendModes, SHADER_BLEND_REPLACE));
    context.depthTest =
        static_cast<ShaderTestFunc>(lookup(config, "depthTest", kTestFuncs, SHADER_TEST_LESS_EQUAL));
    context.alphaTest =
        static_cast<ShaderTestFunc>(lookup(config, "alphaTest", kTestFuncs, SHADER_TEST_ALWAYS));
    context.alphaRef = floatValue(config, "alphaRef", "0");
    context.alphaToCoverage = switchTrueOr1(config, "alphaToCoverage");
    context.fsLighting = switchTrueOr1(config, "fs_lighting");
    context.fsFog = switchTrueOr1(config, "fs_fog");
    context.fsFlipUv = switchTrueOr1(config, "fs_flip_uv");
}

bool readContext(const XmlNode& node, const CodeSectionExists& codeExists, ShaderContextDesc& context,
                 FormatError& error)
{
    const char* id = attributeValue(node, "id");
    if (!id)
        return error.set("Missing Context attribute 'id'");
    // Stored before the remaining checks because their messages quote it.
    context.id = id;
    // Without a RenderConfig the empty node gives every default.
    readRenderConfig(node.GetChildNode("RenderConfig"), context);
    const XmlNode shaders = node.GetChildNode("Shaders");
    if (shaders.IsEmpty())
        return error.set("Missing Shaders node in Context '" + context.id + "'");
    // A missing attribute becomes the empty section name, which is then put to the existence check
    // like any other name.
    context.vertexSection = shaders.GetAttributeOr("vertex", "");
    context.fragmentSection = shaders.GetAttributeOr("fragment", "");
    // The function object is tested before the call, since calling an empty std::function throws.
    if (codeExists && !codeExists(context.vertexSection))
        return error.set("Context '" + context.id + "' references undefined vertex shader code section");
    if (codeExists && !codeExists(context.fragmentSection))
        return error.set("Context '" + context.id + "' references undefined fragment shader code section");
    return true;
}

bool readSampler(const XmlNode& node, ShaderSamplerDesc& sampler, FormatError& error)
{
    const char* id = attributeValue(node, "id");
    if (!id)
        return error.set("Missing Sampler attribute 'id'");
    sampler.id = id;
    sampler.texUnit = intValue(node, "texUnit", "-1");
    // Only the upper end is checked here: 11 passes and 12 fails. Negative values pass too and
    // mean that assignUnits picks the unit.
    if (sampler.texUnit >= kShaderTextureUnits)
        return error.set("texUnit exceeds limit");
    const XmlNode stage = node.GetChildNode("StageConfig");
    // Only the word CLAMP, in any case, selects clamping; other texts wrap.
    sampler.addressMode = platform::EqualsIgnoringAsciiCase(attributeValue(stage, "addressMode"), "CLAMP")
                              ? SAMPLER_ADDRESS_CLAMP
                              : SAMPLER_ADDRESS_WRAP;
    sampler.filtering =
        static_cast<SamplerFiltering>(lookup(stage, "filtering", kFilterings, SAMPLER_FILTER_TRILINEAR));
    sampler.maxAnisotropy = intValue(stage, "maxAnisotropy", "8");
    return true;
}

// Samplers without a unit take the lowest free one, in sampler order, after every fixed unit is known.
bool assignUnits(std::vector<ShaderSamplerDesc>& samplers, FormatError& error)
{
    // One flag for each unit, all false at the start. The indexing below relies on readSampler
    // having refused units of 12 and more.
    bool taken[kShaderTextureUnits] = {};
    for (const ShaderSamplerDesc& sampler : samplers)
    {
        // Two samplers may name the same fixed unit; both keep it. With units -1, 0 and -1, this
        // pass marks 0, and the next gives 1 to the first sampler and 2 to the third.
        if (sampler.texUnit >= 0)
            taken[sampler.texUnit] = true;
    }
    for (ShaderSamplerDesc& sampler : samplers)
    {
        if (sampler.texUnit >= 0)
            continue;
        int unit = 0;
        while (unit < kShaderTextureUnits && taken[unit])
            ++unit;
        // Reached when all 12 units are taken and a sampler still needs one; samplers handled
        // earlier keep the units they were given.
        if (unit == kShaderTextureUnits)
            return error.set("Automatic texture unit assignment: No free unit found");
        taken[unit] = true;
        sampler.texUnit = unit;
    }
    return true;
}

} // namespace

bool parseShaderFx(const std::string& fxText, const CodeSectionExists& codeExists, ShaderFx& fx,
                   FormatError& error)
{
    fx = ShaderFx();
    XmlNode root;
    // The section may hold several elements side by side, while an XML document needs a single
    // root, hence the added Shader element.
    if (!parseXmlText(("<Shader>" + fxText + "</Shader>").c_str(), "Shader", root, error))
        return false;
    // The three lambdas capture the error, and this one the section check as well, so that
    // readChildren can call each with just a node and an item.
    auto context = [&](const XmlNode& node, ShaderContextDesc& item)
    { return readContext(node, codeExists, item, error); };
    auto sampler = [&](const XmlNode& node, ShaderSamplerDesc& item)
    { return readSampler(node, item, error); };
    auto uniform = [&](const XmlNode& node, UniformDesc& item)
    { return readUniformDesc(node, "id", item, error); };
    // The short-circuit keeps the reading order, and with it which error is reported when several
    // are present.
    if (!readChildren(root, "Context", fx.contexts, context) ||
        !readChildren(root, "Sampler", fx.samplers, sampler) ||
        !readChildren(root, "Uniform", fx.uniforms, uniform))
        return false;
    return assignUnits(fx.samplers, error);
}

} // namespace formats
