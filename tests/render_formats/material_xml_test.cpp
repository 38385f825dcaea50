// Material files.

#include "engine/render/formats/material_xml.h"
#include "engine/render/formats/reference_cycle.h"
#include "render_formats/fixture_file.h"

#include <gtest/gtest.h>

#include <map>

using namespace formats;

namespace
{

// Passes size() + 1 so that the block ends with the string's NUL, as a loader's block does. The
// reader refuses a block without it; the last case of Errors calls readMaterialXml directly
// because this helper cannot build such a block.
bool read(const std::string& text, MaterialDesc& material, FormatError& error)
{
    return readMaterialXml(text.c_str(), text.size() + 1, material, error);
}

} // namespace

TEST(MaterialXml, FixtureFileReadsWhole)
{
    MaterialDesc material;
    FormatError error;
    // ASSERT stops the test here on a failed read, because the checks below index into lists that
    // could then be too short.
    ASSERT_TRUE(read(readGpuFixture("materials/model.ema"), material, error)) << error.message;
    EXPECT_EQ("Translucent.Glass", material.className);
    EXPECT_EQ("materials/base.ema", material.link);
    EXPECT_EQ((std::vector<std::string>{"_F01_SKINNING", "_F02_FOG"}), material.shaderFlags);
    EXPECT_TRUE(material.hasShader);
    EXPECT_EQ("shaders/model.esh", material.shaderSource); // only the first Shader element counts
    // _F01_ and _F02_ together give 1 | 2 = 3, so flag number n fits bit n - 1.
    EXPECT_EQ(3u, material.flagMask);                      // the flag after the Shader element counts too
    EXPECT_FLOAT_EQ(1.5f, material.polyOffset);
    ASSERT_EQ(2u, material.samplers.size());
    // The name is a C string: STREQ compares the characters, where EXPECT_EQ with a literal would
    // compare two addresses.
    EXPECT_STREQ("albedoMap", material.samplers[0].name);
    EXPECT_EQ("textures/albedo.png", material.samplers[0].map);
    EXPECT_EQ(0u, material.samplers[0].textureFlags);
    EXPECT_EQ("textures/sky.dds", material.samplers[1].map);
    EXPECT_EQ(kTextureFlagNoCompression | kTextureFlagNoMipmaps, material.samplers[1].textureFlags);
    ASSERT_EQ(1u, material.uniforms.size());
    EXPECT_EQ("tint", material.uniforms[0].name);
    EXPECT_FLOAT_EQ(0.25f, material.uniforms[0].a);
    EXPECT_FLOAT_EQ(0.75f, material.uniforms[0].c);
    EXPECT_FLOAT_EQ(0.0f, material.uniforms[0].d);
}

TEST(MaterialXml, EveryFixtureMaterialReads)
{
    // The materials the fixture pipeline and model material name, so that the folder loads as a whole.
    for (const char* name : {"materials/base.ema", "materials/stage.ema", "materials/post.ema"})
    {
        SCOPED_TRACE(name);
        MaterialDesc material;
        FormatError error;
        // EXPECT, not ASSERT, so that one file that does not read leaves the others still tested.
        EXPECT_TRUE(read(readGpuFixture(name), material, error)) << error.message;
    }
}

TEST(MaterialXml, LinkNamesShowLoops)
{
    // The link names are what a loader follows to refuse a material that comes back to itself.
    std::map<std::string, std::string> links;
    // model.ema links to base.ema, so base.ema is loaded as well. Without it the walk from
    // model.ema would end one step early and a loop behind that link would go unseen.
    for (const char* name : {"materials/loop_a.ema", "materials/loop_b.ema", "materials/self_link.ema",
                             "materials/model.ema", "materials/base.ema"})
    {
        MaterialDesc material;
        FormatError error;
        ASSERT_TRUE(read(readGpuFixture(name), material, error)) << name << ": " << error.message;
        links[name] = material.link;
    }
    // Turns the one link of a material into the list of successors that reachesItself asks for. A
    // name outside the map and an empty link both give an empty list, which ends the walk; handed
    // on as it is, the empty link would count as one more material.
    auto next = [&](const std::string& name)
    {
        auto found = links.find(name);
        return found == links.end() || found->second.empty() ? std::vector<std::string>()
                                                             : std::vector<std::string>{found->second};
    };
    EXPECT_TRUE(reachesItself(std::string("materials/self_link.ema"), next));
    EXPECT_TRUE(reachesItself(std::string("materials/loop_b.ema"), next));
    // model.ema has a link too, so a check that took having a link for being in a loop would fail
    // here.
    EXPECT_FALSE(reachesItself(std::string("materials/model.ema"), next));
}

TEST(MaterialXml, WithoutShaderTheFlagsGiveNoMask)
{
    MaterialDesc material;
    FormatError error;
    // The empty PolyOffset element is accepted and reads as 0, unlike an empty ShaderFlag or
    // Shader, which Errors shows to be refused.
    ASSERT_TRUE(read("<Material><ShaderFlag name='_F03_'/><PolyOffset/></Material>", material, error));
    EXPECT_FALSE(material.hasShader);
    // The flag stays in shaderFlags by name, but without a Shader element its bit is not set.
    EXPECT_EQ(0u, material.flagMask);
    EXPECT_EQ(1u, material.shaderFlags.size());
    EXPECT_FLOAT_EQ(0.0f, material.polyOffset);
    EXPECT_TRUE(material.link.empty());
}

TEST(MaterialXml, SamplerSwitchesAndLongNames)
{
    MaterialDesc material;
    FormatError error;
    // Longer than a sampler name may be: the first 63 characters are kept and the rest is cut
    // without an error.
    const std::string longName(80, 'n');
    // FALSE in capitals still switches mipmaps off, so the case of the value does not matter.
    ASSERT_TRUE(read("<Material><Sampler name='" + longName +
                         "' map='t' mipmaps='FALSE' allowCompression='no'/></Material>",
                     material, error));
    ASSERT_EQ(1u, material.samplers.size());
    EXPECT_EQ(std::string(63, 'n'), material.samplers[0].name);
    EXPECT_EQ(kTextureFlagNoMipmaps, material.samplers[0].textureFlags); // "no" is not a way to say off
}

TEST(MaterialXml, Errors)
{
    struct Case
    {
        std::string text;
        const char* message;
        // The line FormatError reports: -1 for a missing attribute, 0 when the Material root is
        // not found, and for a syntax error the line in the text counted from 1. The unmatched tag
        // stands after one line break, which gives 2.
        int line;
    };
    const Case cases[] = {
        {"<Material><ShaderFlag/></Material>", "Missing ShaderFlag attribute 'name'", -1},
        {"<Material><Shader/></Material>", "Missing Shader attribute 'source'", -1},
        {"<Material><Sampler map='t'/></Material>", "Missing Sampler attribute 'name'", -1},
        {"<Material><Sampler name='s'/></Material>", "Missing Sampler attribute 'map'", -1},
        {"<Material><Uniform a='1'/></Material>", "Missing Uniform attribute 'name'", -1},
        {"<Material>\n<Sampler name='s' map='t'></Shader>\n</Material>", "Error: Unmatched end tag", 2},
        {"<Pipeline/>", "Error: First Tag not found", 0},
        {"", "Error: First Tag not found", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Fresh objects for this case, so that a message or line left by the case before cannot
        // make it pass.
        MaterialDesc material;
        FormatError error;
        EXPECT_FALSE(read(c.text, material, error));
        EXPECT_EQ(c.message, error.message);
        EXPECT_EQ(c.line, error.line);
    }
    const std::string text = "<Material/>";
    MaterialDesc material;
    FormatError error;
    // Without the + 1 the last byte of the block is '>' and not the NUL. The text itself is a
    // complete material, so the missing terminator is what makes the read fail.
    EXPECT_FALSE(readMaterialXml(text.c_str(), text.size(), material, error));
    EXPECT_EQ("Data block not NULL-terminated", error.message);
}

TEST(MaterialXml, FailureKeepsWhatWasNamedBefore)
{
    // The resource adds the link and the resources named before the failure, as a load that stops there
    // would.
    MaterialDesc material;
    FormatError error;
    EXPECT_FALSE(read("<Material link='other'><Sampler name='a' map='ta'/><Sampler name='b'/></Material>",
                      material, error));
    EXPECT_EQ("other", material.link);
    // The second sampler lacks its map and leaves no half-filled entry behind: the count is 1, not
    // 2.
    ASSERT_EQ(1u, material.samplers.size());
    EXPECT_EQ("ta", material.samplers[0].map);
}
