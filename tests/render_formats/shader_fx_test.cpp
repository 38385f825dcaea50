// The FX section of shader files, alone and together with the section scan and code text of a fixture file.

#include "engine/render/formats/code_text.h"
#include "engine/render/formats/reference_cycle.h"
#include "engine/render/formats/shader_fx.h"
#include "engine/render/formats/shader_sections.h"
#include "render_formats/fixture_file.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace formats;

namespace
{

// Parses FX text without a shader file around it: sections plays the part of the code sections
// such a file would have, by default V and F.
bool parse(const std::string& fx, ShaderFx& out, FormatError& error,
           const std::set<std::string>& sections = {"V", "F"})
{
    // The parser gets a question to ask, not the set itself. The lambda refers to the caller's
    // set, which is sound because even the default argument lives until the call returns.
    return parseShaderFx(
        fx, [&](const std::string& name) { return sections.count(name) != 0; }, out, error);
}

} // namespace

TEST(ShaderFx, FixtureFileReadsWhole)
{
    const std::string file = readGpuFixture("shaders/model.esh");
    // A file that cannot be opened reads as an empty string, so this tells a missing fixture from
    // a scan that fails.
    ASSERT_FALSE(file.empty());
    ShaderFileSections sections;
    FormatError error;
    // The order is fixed from here on: the scan splits the file into FX text and code sections,
    // the names of the sections are collected, and then the FX text is parsed. A context that
    // names a section outside the set is refused, so parsing before the names are known would
    // fail.
    ASSERT_TRUE(scanShaderSections(file.c_str(), file.size() + 1, sections, error)) << error.message;
    ASSERT_EQ(3u, sections.code.size());
    std::set<std::string> names;
    for (const ShaderSection& section : sections.code)
        names.insert(section.name);
    ShaderFx fx;
    ASSERT_TRUE(parse(sections.fx, fx, error, names)) << error.message;

    ASSERT_EQ(3u, fx.contexts.size());
    const ShaderContextDesc& lighting = fx.contexts[0];
    EXPECT_EQ("LIGHTING", lighting.id);
    EXPECT_EQ(SHADER_BLEND_ADD_BLENDED, lighting.blendMode);
    EXPECT_EQ(SHADER_TEST_EQUAL, lighting.depthTest); // values compare without case
    EXPECT_FALSE(lighting.writeDepth);
    EXPECT_TRUE(lighting.writeColor);
    EXPECT_TRUE(lighting.fsLighting);
    EXPECT_EQ("VS_GENERAL", lighting.vertexSection);
    EXPECT_EQ("FS_LIGHTING", lighting.fragmentSection);
    const ShaderContextDesc& translucent = fx.contexts[1];
    EXPECT_EQ(SHADER_TEST_GREATER, translucent.alphaTest);
    EXPECT_FLOAT_EQ(0.5f, translucent.alphaRef);
    EXPECT_TRUE(translucent.alphaToCoverage);
    const ShaderContextDesc& ambient = fx.contexts[2]; // no RenderConfig: every default
    EXPECT_EQ(SHADER_BLEND_REPLACE, ambient.blendMode);
    EXPECT_EQ(SHADER_TEST_LESS_EQUAL, ambient.depthTest);
    EXPECT_EQ(SHADER_TEST_ALWAYS, ambient.alphaTest);
    EXPECT_TRUE(ambient.writeDepth);
    // One check for four switches: a single one that is on makes the whole expression true.
    EXPECT_FALSE(ambient.alphaToCoverage || ambient.fsLighting || ambient.fsFog || ambient.fsFlipUv);

    ASSERT_EQ(3u, fx.samplers.size());
    EXPECT_EQ(SAMPLER_ADDRESS_CLAMP, fx.samplers[0].addressMode);
    EXPECT_EQ(SAMPLER_FILTER_BILINEAR, fx.samplers[0].filtering);
    EXPECT_EQ(4, fx.samplers[0].maxAnisotropy);
    EXPECT_EQ(SAMPLER_ADDRESS_WRAP, fx.samplers[2].addressMode);
    EXPECT_EQ(SAMPLER_FILTER_TRILINEAR, fx.samplers[2].filtering);
    EXPECT_EQ(8, fx.samplers[2].maxAnisotropy);
    // normalMap holds unit 0, so the automatic ones take 1 and 2 in sampler order.
    EXPECT_EQ(1, fx.samplers[0].texUnit);
    EXPECT_EQ(0, fx.samplers[1].texUnit);
    EXPECT_EQ(2, fx.samplers[2].texUnit);

    ASSERT_EQ(2u, fx.uniforms.size());
    EXPECT_EQ("tint", fx.uniforms[0].name);
    EXPECT_FLOAT_EQ(0.25f, fx.uniforms[0].c);
    EXPECT_FLOAT_EQ(0.0f, fx.uniforms[1].a);

    // The code sections keep their flags and name their include.
    CodeText vertex;
    // The size of a section goes in as it is, without the + 1 used for the whole file below, so
    // the code reader takes text whether or not a NUL is counted in.
    ASSERT_TRUE(readCodeText(sections.code[0].text.data(), sections.code[0].text.size(), vertex, error));
    EXPECT_EQ(1u << 0, vertex.flagMask);
    CodeText lightingCode;
    ASSERT_TRUE(
        readCodeText(sections.code[1].text.data(), sections.code[1].text.size(), lightingCode, error));
    // The include is reported by name and not pasted in, so the test reads the named file itself
    // further down, and that file has a flag mask of its own.
    ASSERT_EQ(1u, lightingCode.includes.size());
    EXPECT_EQ("shaders/common.glsl", lightingCode.includes[0].name);
    EXPECT_EQ(1u, lightingCode.includes[0].position);
    const std::string common = readGpuFixture("shaders/common.glsl");
    CodeText commonCode;
    ASSERT_TRUE(readCodeText(common.c_str(), common.size() + 1, commonCode, error));
    EXPECT_EQ(1u << 1, commonCode.flagMask);
    EXPECT_TRUE(commonCode.includes.empty());
}

TEST(ShaderFx, IncludeNamesShowLoops)
{
    std::map<std::string, std::vector<std::string>> includes;
    // common.glsl has no includes and serves as the case that must not be taken for a loop.
    for (const char* name : {"shaders/loop_a.glsl", "shaders/loop_b.glsl", "shaders/common.glsl"})
    {
        const std::string text = readGpuFixture(name);
        CodeText code;
        FormatError error;
        ASSERT_TRUE(readCodeText(text.c_str(), text.size() + 1, code, error)) << name;
        for (const CodeIncludeRef& include : code.includes)
            includes[name].push_back(include.name);
    }
    // A file without includes got no entry above; operator[] then adds an empty list for it, which
    // ends the walk. The lambda returns a copy, so the caller's list does not depend on the map.
    auto next = [&](const std::string& name) { return includes[name]; };
    EXPECT_TRUE(reachesItself(std::string("shaders/loop_a.glsl"), next));
    EXPECT_FALSE(reachesItself(std::string("shaders/common.glsl"), next));
}

TEST(ShaderFx, UnknownNamesFallBack)
{
    ShaderFx fx;
    FormatError error;
    // The read succeeds although some values are not known. depthTest 'NEVER' and filtering
    // 'LINEAR' end up at the defaults, less-equal and trilinear, while 'add', 'less' and 'clamp'
    // are found in spite of their case.
    ASSERT_TRUE(
        parse("<Context id='c'><RenderConfig blendMode='add' depthTest='NEVER' alphaTest='less' "
              "writeColor='FALSE' fs_fog='yes' fs_flip_uv='True'/><Shaders vertex='V' fragment='F'/>"
              "</Context><Sampler id='s'><StageConfig addressMode='clamp' filtering='LINEAR'/></Sampler>",
              fx, error))
        << error.message;
    const ShaderContextDesc& context = fx.contexts[0];
    EXPECT_EQ(SHADER_BLEND_ADD, context.blendMode);
    EXPECT_EQ(SHADER_TEST_LESS_EQUAL, context.depthTest);
    EXPECT_EQ(SHADER_TEST_LESS, context.alphaTest);
    EXPECT_FALSE(context.writeColor);
    // 'yes' does not switch fog on, whereas 'True' in the next attribute does count.
    EXPECT_FALSE(context.fsFog);
    EXPECT_TRUE(context.fsFlipUv);
    EXPECT_EQ(SAMPLER_ADDRESS_CLAMP, fx.samplers[0].addressMode);
    EXPECT_EQ(SAMPLER_FILTER_TRILINEAR, fx.samplers[0].filtering);
}

TEST(ShaderFx, TextureUnits)
{
    // Twelve samplers without a texUnit, enough to use up units 0 to 11.
    std::string twelve;
    for (int i = 0; i < 12; ++i)
        twelve += "<Sampler id='s" + std::to_string(i) + "'/>";
    struct Case
    {
        std::string fx;
        bool ok;
        std::vector<int> units;
    };
    // A sampler without a texUnit gets the lowest unit that no fixed one holds: with 11 taken, b
    // gets 0. Two samplers may share a fixed unit, as both do with 3. A thirteenth automatic
    // sampler finds nothing free and fails the parse.
    const Case cases[] = {
        {"<Sampler id='a' texUnit='11'/><Sampler id='b'/>", true, {11, 0}},
        {"<Sampler id='a' texUnit='3'/><Sampler id='b' texUnit='3'/>", true, {3, 3}},
        {"<Sampler id='a'/><Sampler id='b' texUnit='0'/>", true, {1, 0}}, // fixed units are known first
        {twelve, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {twelve + "<Sampler id='thirteenth'/>", false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fx);
        ShaderFx fx;
        FormatError error;
        // Compares with the expected outcome, so a parse that succeeds where it should fail stops
        // the test too.
        ASSERT_EQ(c.ok, parse(c.fx, fx, error)) << error.message;
        if (!c.ok)
        {
            EXPECT_EQ("Automatic texture unit assignment: No free unit found", error.message);
            // After a failure the units have no defined outcome to compare, so the row ends with
            // its message.
            continue;
        }
        std::vector<int> units;
        for (const ShaderSamplerDesc& sampler : fx.samplers)
            units.push_back(sampler.texUnit);
        // Compares the whole assignment at once, in the order of the samplers in the text, so a
        // swap of two units shows up.
        EXPECT_EQ(c.units, units);
    }
}

TEST(ShaderFx, Errors)
{
    struct Case
    {
        const char* fx;
        const char* message;
        int line;
    };
    // V and F are the known sections here, which makes X undefined. A missing fragment attribute
    // has no message of its own and is reported as an undefined section. Unit 12 is refused
    // because units end at 11. Syntax errors give a line counted from 1 within the FX text: two
    // line breaks before the tag make 3, and the unknown entity on the first line gives 1.
    const Case cases[] = {
        {"<Context><Shaders vertex='V' fragment='F'/></Context>", "Missing Context attribute 'id'", -1},
        {"<Context id='c'/>", "Missing Shaders node in Context 'c'", -1},
        {"<Context id='c'><Shaders vertex='X' fragment='F'/></Context>",
         "Context 'c' references undefined vertex shader code section", -1},
        {"<Context id='c'><Shaders vertex='V'/></Context>",
         "Context 'c' references undefined fragment shader code section", -1},
        {"<Sampler texUnit='1'/>", "Missing Sampler attribute 'id'", -1},
        {"<Sampler id='s' texUnit='12'/>", "texUnit exceeds limit", -1},
        {"<Uniform a='1'/>", "Missing Uniform attribute 'id'", -1},
        {"\n\n<Context id='c'></Shaders>", "Error: Unmatched end tag", 3},
        {"<Context id='a&bogus;'/>", "Error: Unknown character entity", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fx);
        ShaderFx fx;
        FormatError error;
        EXPECT_FALSE(parse(c.fx, fx, error));
        EXPECT_EQ(c.message, error.message);
        EXPECT_EQ(c.line, error.line);
    }
}
