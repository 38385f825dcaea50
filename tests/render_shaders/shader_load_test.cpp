// Shader resources as loaded from a shader file: the code sections become Code resources, the FX section the
// contexts, samplers and uniforms; every failure leaves one error and an empty Shader.

#include "engine/render/resource/code_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/resource/shader_resource.h"
#include "render_api/render_core_fixture.h"
#include "render_formats/fixture_file.h"

#include <string>
#include <vector>

namespace
{

// Fixture for one Shader at a time: addShader creates the resource and keeps its handle, and
// loadText loads into that handle, so addShader has to come first.
class ShaderLoadTest : public RenderCoreTest
{
  protected:
    // Returns the still unloaded resource, so a test can look at the same object after a load that
    // fails.
    ShaderResource* addShader(const char* name)
    {
        handle = addResource(RESOURCE_SHADER, name, 0);
        return resourceAs<ShaderResource>(coreResourceManager()->resolve(handle));
    }
    // The block as the loaders hand it over: the text and its appended NUL.
    bool loadText(const std::string& text) const
    {
        return loadResource(handle, text.c_str(), static_cast<int>(text.size()) + 1);
    }
    static CodeResource* code(const char* name)
    {
        return resourceAs<CodeResource>(coreResourceManager()->findByName(RESOURCE_CODE, name));
    }

    ResourceHandle handle = 0;
};

// Names the sections V and F without containing them; a text that is meant to load must put both
// in front of it.
const char kGoodFx[] = "[[FX]]\n<Context id=\"C\"><Shaders vertex=\"V\" fragment=\"F\" /></Context>\n";

} // namespace

TEST_F(ShaderLoadTest, TheFixtureFileGivesItsSectionsAsCodeAndItsContextsTheirCode)
{
    ShaderResource* shader = addShader("shaders/model.esh");
    ASSERT_TRUE(loadText(readGpuFixture("shaders/model.esh")));
    EXPECT_EQ(messagesOfLevel(1), std::vector<std::string>{});

    // Each section becomes a Code resource named after the Shader, a colon and the section.
    for (const char* section :
         {"shaders/model.esh:VS_GENERAL", "shaders/model.esh:FS_LIGHTING", "shaders/model.esh:FS_AMBIENT"})
    {
        ASSERT_NE(code(section), nullptr) << section;
        EXPECT_TRUE(code(section)->loaded);
    }
    // The include of FS_LIGHTING is waiting for the loaders.
    ASSERT_NE(code("shaders/common.glsl"), nullptr);
    EXPECT_FALSE(code("shaders/common.glsl")->loaded);

    ASSERT_EQ(shader->contexts.size(), 3u);
    const ShaderContext* lighting = shader->findContext("LIGHTING");
    // The pointer points into the contexts array itself, which keeps the order of the file.
    ASSERT_EQ(lighting, &shader->contexts[0]);
    EXPECT_EQ(lighting->vertex(), code("shaders/model.esh:VS_GENERAL"));
    EXPECT_EQ(lighting->fragment(), code("shaders/model.esh:FS_LIGHTING"));
    EXPECT_EQ(shader->findContext("AMBIENT")->fragment(), code("shaders/model.esh:FS_AMBIENT"));
    EXPECT_EQ(shader->findContext("lighting"), nullptr); // ids compare with case
    // Two contexts use VS_GENERAL, one each the fragment sections.
    EXPECT_EQ(code("shaders/model.esh:VS_GENERAL")->internalRefs, 3);
    // One reference for each context that uses the section and one more: 1 + 1 here, 2 + 1 for
    // VS_GENERAL.
    EXPECT_EQ(code("shaders/model.esh:FS_AMBIENT")->internalRefs, 2);

    ASSERT_EQ(shader->samplers.size(), 3u);
    EXPECT_EQ(shader->samplers[0].id, "albedoMap");
    EXPECT_EQ(shader->samplers[0].texUnit, 1); // automatic: unit 0 is normalMap's
    // normalMap comes after albedoMap and still holds unit 0, so the automatic choice has to
    // respect units of samplers declared later.
    EXPECT_EQ(shader->samplers[1].texUnit, 0);
    EXPECT_EQ(shader->samplers[2].texUnit, 2);
    ASSERT_EQ(shader->uniforms.size(), 2u);
    EXPECT_EQ(shader->uniforms[0].name, "tint");
    EXPECT_FLOAT_EQ(shader->uniforms[0].c, 0.25f);
}

TEST_F(ShaderLoadTest, EachFailureQueuesOneErrorEmptiesTheShaderAndKeepsTheLoadedFlag)
{
    // Units run from 0 to 11, since texUnit 12 is over the limit. Twelve samplers take them all
    // and the thirteenth finds none.
    std::string thirteenSamplers = "[[FX]]\n";
    for (int i = 0; i < 13; ++i)
        thirteenSamplers += "<Sampler id=\"s" + std::to_string(i) + "\" />";
    struct Case
    {
        std::string text;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"[[V]]\nx\n[[F", "Shader resource 'bad': Error in section name"},
        {"[[V]]\nvoid main() {}\n", "Shader resource 'bad': Missing FX section"},
        {"[[V]]\nv\n[[F]]\nf\n[[FX]]\n<Context />", "Shader resource 'bad': Missing Context attribute 'id'"},
        {"[[V]]\nv\n[[FX]]\n<Context id=\"C\"><Shaders vertex=\"V\" fragment=\"G\" /></Context>",
         "Shader resource 'bad': Context 'C' references undefined fragment shader code section"},
        {"[[FX]]\n<Sampler id=\"s\" texUnit=\"12\" />", "Shader resource 'bad': texUnit exceeds limit"},
        {thirteenSamplers, "Shader resource 'bad': Automatic texture unit assignment: No free unit found"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ShaderResource* shader = addShader("bad");
        // Drops earlier messages, so that the comparison below sees exactly what this load
        // reports.
        messages();
        EXPECT_FALSE(loadText(c.text));
        EXPECT_EQ(messagesOfLevel(1), std::vector<std::string>{c.error});
        EXPECT_TRUE(isResourceLoaded(handle)); // intended: a failed load keeps the loaded flag
        EXPECT_TRUE(shader->contexts.empty());
        // Matters most for the thirteen samplers, where the failure comes after valid ones were
        // read: none of them may remain.
        EXPECT_TRUE(shader->samplers.empty());
        EXPECT_TRUE(shader->uniforms.empty());
        // The failed load left the loaded flag set, so the resource is unloaded before the next
        // case uses the same name.
        unloadResource(handle);
    }
}

TEST_F(ShaderLoadTest, AnXmlErrorNamesItsLine)
{
    addShader("bad");
    messages();
    EXPECT_FALSE(loadText("[[FX]]\n<Context id=\"C\">\n\n<Shaders vertex=\"V\" <\n</Context>\n"));
    const std::vector<std::string> errors = messagesOfLevel(1);
    ASSERT_EQ(errors.size(), 1u);
    // The parser's own wording after the line number is left unchecked.
    EXPECT_EQ(errors[0].rfind("Shader resource 'bad' in line ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("in line 4: "), std::string::npos) << errors[0];
}

TEST_F(ShaderLoadTest, ABlockWithoutItsNulIsRefused)
{
    addShader("bad");
    messages();
    const std::string text = kGoodFx;
    // Without the + 1 the block's last byte is the final line end; the NUL that c_str() has just
    // behind it does not count. The text also lacks the sections V and F, so getting only the NUL
    // error shows that this check comes first.
    EXPECT_FALSE(loadResource(handle, text.c_str(), static_cast<int>(text.size())));
    EXPECT_EQ(messagesOfLevel(1),
              std::vector<std::string>{"Shader resource 'bad': Data block not NULL-terminated"});
}

TEST_F(ShaderLoadTest, SectionsBeforeABadNameStayLoadedAndLoadedCodeKeepsItsText)
{
    addShader("s");
    // V and F are complete before "[[broken", whose brackets never close, so the load fails only
    // after both have become code.
    EXPECT_FALSE(loadText("[[V]]\nfirst\n[[F]]\nf\n[[broken\n"));
    ASSERT_NE(code("s:V"), nullptr);
    // The text starts with the line end after "[[V]]" and stops before the one in front of
    // "[[F]]".
    EXPECT_EQ(code("s:V")->text, "\nfirst");
    EXPECT_TRUE(code("s:F")->loaded);

    // Loaded again, the Shader finds its code loaded already: the code refuses silently and keeps its text.
    unloadResource(handle);
    messages();
    EXPECT_TRUE(loadText("[[V]]\nsecond\n[[F]]\nf\n" + std::string(kGoodFx)));
    EXPECT_EQ(messagesOfLevel(1), std::vector<std::string>{});
    EXPECT_EQ(messagesOfLevel(2), std::vector<std::string>{});
    // Unloading the Shader does not unload its code, so a changed section takes effect only once
    // its Code resource has been unloaded too.
    EXPECT_EQ(code("s:V")->text, "\nfirst");
}
