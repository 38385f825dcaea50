/*
 * Tests how material resources are parsed from XML text, how they refer to shaders, textures and
 * other materials, and what state they are left in after a failed load. Most tests go through the
 * fixture's load(), which adds a material to the running core's resource manager and feeds it the
 * text, and then check its fields, the resources found by name and the queued messages. Reference
 * counts are checked as well, since a material holds what it names until it is reset or relinked.
 * Several tests expect an exact number of messages after an earlier read, so they rely on
 * messagesOfLevel() handing out each message once.
 */
#include "engine/render/api/render_core.h"
#include "engine/render/resource/material_resource.h"
#include "engine/render/resource/pipeline_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/resource/shader_resource.h"
#include "engine/render/resource/texture_resource.h"
#include "render_api/render_core_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Reads in binary mode so that the bytes reach the parser unchanged. A file that can't be opened
// gives an empty string, not an error here, so a wrong path shows up as a failed expectation in
// the calling test.
std::string fixtureText(const std::string& name)
{
    std::ifstream file(std::string(VELMOTH_SOURCE_DIR) + "/tests/fixtures/gpu/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class MaterialResourceTest : public RenderCoreTest
{
  protected:
    // Adds the material and loads it from text with the loaders' appended NUL.
    MaterialResource* load(const char* name, const std::string& text, bool* result = nullptr)
    {
        const ResourceHandle handle = addResource(MaterialResource::TYPE, name, 0);
        // c_str() guarantees a NUL at index size(), so a length of size() + 1 stays within the
        // string's buffer.
        const bool loaded = loadResource(handle, text.c_str(), static_cast<int>(text.size() + 1));
        if (result != nullptr)
            *result = loaded;
        // The material is returned after a failed load too, because the error tests inspect what
        // the failure left behind. The outcome itself is reported only through result.
        return resourceAs<MaterialResource>(coreResourceManager()->resolve(handle));
    }

    // Searches the core's manager only and gives null for a name it doesn't hold, which the tests
    // use to prove that something was not added.
    static Resource* find(int type, const char* name)
    {
        return coreResourceManager()->findByName(type, name);
    }
};

TEST_F(MaterialResourceTest, FixtureMaterialHoldsWhatItsFileSays)
{
    bool loaded = false;
    MaterialResource* material = load("materials/model.ema", fixtureText("materials/model.ema"), &loaded);
    // Everything below needs a parsed material, so the test stops here on failure and prints the
    // queued level 1 messages to show the reason.
    ASSERT_TRUE(loaded) << ::testing::PrintToString(messagesOfLevel(1));
    EXPECT_EQ(material->className, "Translucent.Glass");
    EXPECT_EQ(material->getParamstr(MaterialResource::PARAM_CLASS), std::string("Translucent.Glass"));

    // The flag after the Shader element counts; only the first Shader element does.
    EXPECT_EQ(material->shaderFlags, (std::vector<std::string>{"_F01_SKINNING", "_F02_FOG"}));
    // Two flags set two bits: 1 | 2 = 3.
    EXPECT_EQ(material->flagMask, 3u);
    Resource* shader = find(ShaderResource::TYPE, "shaders/model.esh");
    ASSERT_NE(shader, nullptr);
    // Compares addresses: the material must refer to the very object that the manager lists, not
    // to a second one of the same name.
    EXPECT_EQ(material->shader.get(), shader);
    EXPECT_EQ(material->getParami(MaterialResource::PARAM_SHADER), shader->handle);
    EXPECT_EQ(find(ShaderResource::TYPE, "shaders/ignored.esh"), nullptr);

    Resource* linked = find(MaterialResource::TYPE, "materials/base.ema");
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(material->linkMaterial(), linked);
    EXPECT_EQ(material->getParami(MaterialResource::PARAM_LINK), linked->handle);
    EXPECT_FALSE(linked->loaded); // only added: the loaders load it later
    // The one reference is the link held by the material loaded above.
    EXPECT_EQ(linked->internalRefs, 1);

    EXPECT_FLOAT_EQ(material->polyOffset, 1.5f);

    ASSERT_EQ(material->samplers.size(), 2u);
    EXPECT_EQ(material->samplers[0].name, "albedoMap");
    EXPECT_EQ(material->samplers[0].texture.get(), find(TextureResource::TYPE, "textures/albedo.png"));
    EXPECT_EQ(material->samplers[0].texture.get()->flags, 0);
    EXPECT_EQ(material->samplers[1].name, "envMap");
    // allowCompression="FALSE" and mipmaps="0": no compression (2) and no mipmaps (4).
    EXPECT_EQ(material->samplers[1].texture.get()->flags, 6);

    ASSERT_EQ(material->uniforms.size(), 1u);
    EXPECT_EQ(material->uniforms[0].name, "tint");
    EXPECT_FLOAT_EQ(material->uniforms[0].a, 0.25f);
    EXPECT_FLOAT_EQ(material->uniforms[0].b, 0.5f);
    EXPECT_FLOAT_EQ(material->uniforms[0].c, 0.75f);
    EXPECT_FLOAT_EQ(material->uniforms[0].d, 0.0f);
}

TEST_F(MaterialResourceTest, MaterialWithoutShaderHasNoShaderAndNoFlags)
{
    // An empty source is accepted and means no shader, unlike a Shader element with no source
    // attribute at all, which is a load error. The flag name is still stored although there is no
    // shader to use it.
    MaterialResource* material =
        load("plain", "<Material><ShaderFlag name=\"_F03_\"/><Shader source=\"\"/></Material>");
    ASSERT_TRUE(material->loaded);
    EXPECT_EQ(material->shader.get(), nullptr);
    EXPECT_EQ(material->shaderFlags.size(), 1u);
    MaterialResource* bare = load("bare", "<Material/>");
    EXPECT_EQ(bare->shader.get(), nullptr);
    EXPECT_EQ(bare->flagMask, 0u);
    EXPECT_EQ(bare->className, "");
}

TEST_F(MaterialResourceTest, ExistingTextureKeepsItsOwnFlags)
{
    // The texture is in the manager with flags 0 before any sampler names it. The first material's
    // mipmaps="FALSE" therefore leaves it at 0, while "fresh.png" is created by the second
    // material's sampler and gets 4.
    addResource(TextureResource::TYPE, "shared.png", 0);
    load("first", "<Material><Sampler name=\"a\" map=\"shared.png\" mipmaps=\"FALSE\"/></Material>");
    load("second", "<Material><Sampler name=\"a\" map=\"fresh.png\" mipmaps=\"FALSE\"/></Material>");
    EXPECT_EQ(find(TextureResource::TYPE, "shared.png")->flags, 0);
    EXPECT_EQ(find(TextureResource::TYPE, "fresh.png")->flags, 4);
}

// A material or pipeline of a manager other than the running core's adds what it names into its own manager.
TEST_F(MaterialResourceTest, WhatAMaterialNamesGoesIntoTheManagerThatHoldsIt)
{
    // A second manager beside the core's, with its own types and names. The four types registered
    // here are the ones the two texts below refer to, and they are registered before anything is
    // added.
    ResourceManager own;
    own.registerType(MaterialResource::TYPE, "Material", nullptr, nullptr, MaterialResource::create);
    own.registerType(TextureResource::TYPE, "Texture", TextureResource::initModule,
                     TextureResource::releaseModule, TextureResource::create);
    own.registerType(ShaderResource::TYPE, "Shader", nullptr, nullptr, ShaderResource::create);
    own.registerType(PipelineResource::TYPE, "Pipeline", nullptr, nullptr, PipelineResource::create);
    Resource* material = own.resolve(own.addResource(MaterialResource::TYPE, "own.ema", 0, true));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->manager, &own);
    const std::string text = "<Material><Shader source=\"own.shader\"/>"
                             "<Sampler name=\"a\" map=\"own.png\"/></Material>";
    // Calls load() on the object itself, since the fixture's helper adds to the core's manager and
    // resolves its handles there.
    ASSERT_TRUE(material->load(text.c_str(), static_cast<int>(text.size()) + 1));
    // A pipeline's stage links and commands name materials the same way.
    Resource* pipeline = own.resolve(own.addResource(PipelineResource::TYPE, "own.epi", 0, true));
    ASSERT_NE(pipeline, nullptr);
    const std::string stages =
        "<Pipeline><CommandQueue><Stage id=\"S\" link=\"own.link\">"
        "<DrawQuad material=\"own.quad\" context=\"C\"/></Stage></CommandQueue></Pipeline>";
    ASSERT_TRUE(pipeline->load(stages.c_str(), static_cast<int>(stages.size()) + 1));
    // Each name must be found in the local manager and be absent from the core's. Checking only
    // the first would miss a resource that was added to both.
    const struct
    {
        int type;
        const char* name;
    } named[] = {{TextureResource::TYPE, "own.png"},
                 {ShaderResource::TYPE, "own.shader"},
                 {MaterialResource::TYPE, "own.link"},
                 {MaterialResource::TYPE, "own.quad"}};
    for (const auto& item : named)
    {
        EXPECT_NE(own.findByName(item.type, item.name), nullptr) << item.name;
        EXPECT_EQ(find(item.type, item.name), nullptr) << item.name;
    }
}

struct LoadErrorCase
{
    // The message is compared as a whole, including the resource name, so the cases hold only for
    // a material loaded as 'm'.
    const char* text;
    const char* message;
};

TEST_F(MaterialResourceTest, LoadErrorsQueueOneMessageResetAndKeepTheLoadedFlagAsIntended)
{
    const LoadErrorCase cases[] = {
        {"<Material><ShaderFlag/></Material>", "Material resource 'm': Missing ShaderFlag attribute 'name'"},
        {"<Material><Shader/></Material>", "Material resource 'm': Missing Shader attribute 'source'"},
        {"<Material><Sampler map=\"t\"/></Material>",
         "Material resource 'm': Missing Sampler attribute 'name'"},
        {"<Material><Sampler name=\"s\"/></Material>",
         "Material resource 'm': Missing Sampler attribute 'map'"},
        {"<Material><Uniform a=\"1\"/></Material>",
         "Material resource 'm': Missing Uniform attribute 'name'"},
        {"<Material>\n<Sampler name='s' map='t'></Shader>\n</Material>",
         "Material resource 'm' in line 2: Error: Unmatched end tag"},
    };
    for (const LoadErrorCase& item : cases)
    {
        SCOPED_TRACE(item.text);
        // Starts as true so that the false expected below can only come from the load.
        bool result = true;
        MaterialResource* material = load("m", item.text, &result);
        EXPECT_FALSE(result);
        EXPECT_TRUE(material->loaded); // intended: a failed load keeps the flag, so the loaders move on
        const std::vector<std::string> errors = messagesOfLevel(1);
        // Stops before errors[0] is read from an empty list.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], item.message);
        // Every pass uses the name "m" again, so the material is unloaded and released first.
        // Otherwise the next pass would meet the one that has already been loaded.
        unloadResource(material->handle);
        releaseUnusedResources();
    }
}

TEST_F(MaterialResourceTest, FailedLoadIsResetButKeepsWhatItAdded)
{
    // The nameless Uniform at the end makes the load fail, while every other element is valid. The
    // checks below thus show that values already read are dropped again, not merely that nothing
    // was read.
    const std::string text = "<Material class=\"C\" link=\"other\"><ShaderFlag name=\"_F01_\"/>"
                             "<Shader source=\"sh\"/><PolyOffset units=\"2\"/>"
                             "<Sampler name=\"s\" map=\"tex\"/><Uniform/></Material>";
    bool result = true;
    MaterialResource* material = load("m", text, &result);
    EXPECT_FALSE(result);
    EXPECT_TRUE(material->loaded);
    EXPECT_EQ(material->className, "");
    EXPECT_EQ(material->shader.get(), nullptr);
    EXPECT_EQ(material->link.get(), nullptr);
    EXPECT_EQ(material->flagMask, 0u);
    EXPECT_EQ(material->polyOffset, 0.0f);
    EXPECT_TRUE(material->samplers.empty());
    EXPECT_TRUE(material->uniforms.empty());
    // The resources it named stay for the loaders; nothing holds them any more.
    for (Resource* added : {find(MaterialResource::TYPE, "other"), find(ShaderResource::TYPE, "sh"),
                            find(TextureResource::TYPE, "tex")})
    {
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->internalRefs, 0);
    }
}

TEST_F(MaterialResourceTest, DataBlockWithoutNulIsRefused)
{
    // Bypasses load(), which would count the NUL. Here the length is 11, so the last byte within
    // the block is '>' and the load is refused, even though a NUL follows in memory.
    const ResourceHandle handle = addResource(MaterialResource::TYPE, "m", 0);
    const std::string text = "<Material/>";
    EXPECT_FALSE(loadResource(handle, text.c_str(), static_cast<int>(text.size())));
    EXPECT_EQ(messagesOfLevel(1),
              std::vector<std::string>{"Material resource 'm': Data block not NULL-terminated"});
}

TEST_F(MaterialResourceTest, LinkBackToItselfIsRefusedAtLoad)
{
    bool result = true;
    MaterialResource* self = load("materials/self_link.ema", fixtureText("materials/self_link.ema"), &result);
    EXPECT_FALSE(result);
    EXPECT_EQ(self->link.get(), nullptr);
    EXPECT_EQ(self->internalRefs, 0); // no reference on itself keeps it alive
    // Reading the messages here also clears the way for the exact comparison at the end of the
    // test.
    EXPECT_EQ(messagesOfLevel(1).size(), 1u);

    // A to B to A: whichever loads second closes the loop and is refused.
    MaterialResource* first = load("materials/loop_a.ema", fixtureText("materials/loop_a.ema"), &result);
    EXPECT_TRUE(result);
    MaterialResource* second = load("materials/loop_b.ema", fixtureText("materials/loop_b.ema"), &result);
    EXPECT_FALSE(result);
    EXPECT_EQ(first->linkMaterial(), second);
    EXPECT_EQ(second->link.get(), nullptr);
    EXPECT_EQ(messagesOfLevel(1),
              std::vector<std::string>{"Material resource 'materials/loop_b.ema': Link to "
                                       "material 'materials/loop_a.ema' leads back to this "
                                       "material"});
}

TEST_F(MaterialResourceTest, ClassFilters)
{
    struct Case
    {
        const char* className;
        const char* filter;
        bool matches;
    };
    // A filter matches whole dot-separated parts from the start: "A" takes "A.B" but neither
    // "AB.C" nor "Abc", and case counts. A leading '~' inverts the result. An empty filter takes
    // every class listed here except exactly "_DEBUG_"; "_DEBUG_.X" still passes.
    const Case cases[] = {
        {"A.B", "A", true},     {"A.B", "A.B", true},    {"AB.C", "A", false}, {"A.B", "A.B.C", false},
        {"A.B", "~A", false},   {"C", "~A", true},       {"A", "~A.B", true},  {"C", "", true},
        {"_DEBUG_", "", false}, {"_DEBUG_.X", "", true}, {"a.b", "A", false},  {"", "", true},
        {"Abc", "A", false},    {"A", "~", true},
    };
    // Built directly, without a manager or a load, because the filter check here needs nothing but
    // className.
    MaterialResource material("m", 0);
    for (const Case& item : cases)
    {
        material.className = item.className;
        EXPECT_EQ(material.isOfClass(item.filter), item.matches)
            << "class '" << item.className << "' filter '" << item.filter << "'";
    }
}

TEST_F(MaterialResourceTest, SetUniformNamesExactlyOneUniform)
{
    // Two uniforms share a name on purpose: setUniform() changes the first match and leaves the
    // second at 5. "Tint" finds nothing because the comparison is case-sensitive.
    MaterialResource* material = load("m", "<Material><Uniform name=\"tint\" a=\"1\"/>"
                                           "<Uniform name=\"tint\" a=\"5\"/></Material>");
    EXPECT_FALSE(material->setUniform("Tint", 9, 9, 9, 9));
    EXPECT_TRUE(material->setUniform("tint", 2, 3, 4, 5));
    EXPECT_FLOAT_EQ(material->uniforms[0].a, 2.0f);
    EXPECT_FLOAT_EQ(material->uniforms[0].d, 5.0f);
    EXPECT_FLOAT_EQ(material->uniforms[1].a, 5.0f);
}

TEST_F(MaterialResourceTest, LinkAndShaderParametersTakeOnlyTheirType)
{
    MaterialResource* material = load("m", "<Material><Shader source=\"sh\"/></Material>");
    // Kept to prove that the refused calls below leave the old shader in place.
    const ResourceHandle shader = material->shader.handle();
    const ResourceHandle texture = addResource(TextureResource::TYPE, "tex", 0);
    const ResourceHandle other = addResource(MaterialResource::TYPE, "other", 0);
    const ResourceHandle otherShader = addResource(ShaderResource::TYPE, "sh2", 0);

    EXPECT_FALSE(setResourceParami(material->handle, MaterialResource::PARAM_SHADER, texture));
    // 999 was not returned by any addResource() call in this test, so it stands for a handle
    // without a resource.
    EXPECT_FALSE(setResourceParami(material->handle, MaterialResource::PARAM_SHADER, 999));
    EXPECT_EQ(getResourceParami(material->handle, MaterialResource::PARAM_SHADER), shader);
    EXPECT_TRUE(setResourceParami(material->handle, MaterialResource::PARAM_SHADER, otherShader));
    EXPECT_EQ(getResourceParami(material->handle, MaterialResource::PARAM_SHADER), otherShader);
    // Handle 0 is accepted and clears the reference, for the shader here and for the link further
    // down.
    EXPECT_TRUE(setResourceParami(material->handle, MaterialResource::PARAM_SHADER, 0));
    EXPECT_EQ(getResourceParami(material->handle, MaterialResource::PARAM_SHADER), 0);

    EXPECT_FALSE(setResourceParami(material->handle, MaterialResource::PARAM_LINK, otherShader));
    EXPECT_TRUE(setResourceParami(material->handle, MaterialResource::PARAM_LINK, other));
    EXPECT_EQ(getResourceParami(material->handle, MaterialResource::PARAM_LINK), other);
    // A link that would close a loop is refused like one in a file, and the old link stays.
    EXPECT_TRUE(setResourceParami(other, MaterialResource::PARAM_LINK, 0));
    // The material already links to other, so this would give material to other to material. The
    // next call tries the shortest loop, a material linked to itself.
    EXPECT_FALSE(setResourceParami(other, MaterialResource::PARAM_LINK, material->handle));
    EXPECT_FALSE(setResourceParami(material->handle, MaterialResource::PARAM_LINK, material->handle));
    EXPECT_EQ(getResourceParami(material->handle, MaterialResource::PARAM_LINK), other);
    EXPECT_TRUE(setResourceParami(material->handle, MaterialResource::PARAM_LINK, 0));
    EXPECT_EQ(getResourceParami(material->handle, MaterialResource::PARAM_LINK), 0);

    EXPECT_TRUE(setResourceParamstr(material->handle, MaterialResource::PARAM_CLASS, "X.Y"));
    EXPECT_STREQ(getResourceParamstr(material->handle, MaterialResource::PARAM_CLASS), "X.Y");
}

TEST_F(MaterialResourceTest, CloneHoldsEveryResourceOnceMore)
{
    MaterialResource* material = load("materials/model.ema", fixtureText("materials/model.ema"));
    Resource* texture = material->samplers[0].texture.get();
    Resource* shader = material->shader.get();
    const int copyHandle = coreResourceManager()->cloneResource(material->handle, "copy");
    MaterialResource* copy = resourceAs<MaterialResource>(coreResourceManager()->resolve(copyHandle));
    ASSERT_NE(copy, nullptr);
    // The copy counts as loaded without a load() of its own, since its contents come from the
    // source material.
    EXPECT_TRUE(copy->loaded);
    EXPECT_EQ(copy->className, material->className);
    EXPECT_EQ(copy->flagMask, material->flagMask);
    EXPECT_EQ(copy->linkMaterial(), material->linkMaterial());
    EXPECT_EQ(copy->samplers.size(), 2u);
    EXPECT_EQ(copy->uniforms.size(), 1u);
    EXPECT_FLOAT_EQ(copy->polyOffset, 1.5f);
    // One reference from the original and one from the copy. A clone that copied the handles
    // without counting them would leave 1, and releasing either material could then free what the
    // other still uses.
    EXPECT_EQ(texture->internalRefs, 2);
    EXPECT_EQ(shader->internalRefs, 2);
    EXPECT_EQ(material->linkMaterial()->internalRefs, 2);
}

} // namespace
