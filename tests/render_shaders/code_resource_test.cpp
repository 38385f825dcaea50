// Code resources: includes with their places in the text, flags gathered over includes, and the refusal of
// include chains that come back to themselves.

#include "engine/render/resource/code_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/resource/shader_resource.h"
#include "render_api/render_core_fixture.h"

#include <string>
#include <vector>

namespace
{

class CodeResourceTest : public RenderCoreTest
{
  protected:
    // Adds the Code resource as the loaders do and loads text (with its appended NUL, as from a file).
    static ResourceHandle addCode(const char* name)
    {
        return coreResourceManager()->addResource(RESOURCE_CODE, name, 0, false);
    }
    static bool loadCode(ResourceHandle handle, const std::string& text)
    {
        return loadResource(handle, text.c_str(), static_cast<int>(text.size()) + 1);
    }
    static CodeResource* code(ResourceHandle handle)
    {
        return resourceAs<CodeResource>(coreResourceManager()->resolve(handle));
    }
    static CodeResource* code(const char* name) { return code(findResource(RESOURCE_CODE, name)); }
};

} // namespace

TEST_F(CodeResourceTest, AssemblesNestedIncludesAtTheirPlacesOnceAllIsLoaded)
{
    const ResourceHandle a = addCode("a.glsl");
    ASSERT_TRUE(loadCode(a, "A1 _F01_tail\n#include \"b.glsl\"\nA2\n#include \"c.glsl\"\nA3"));
    // The includes exist now, unloaded, waiting for the loaders.
    ASSERT_NE(code("b.glsl"), nullptr);
    ASSERT_NE(code("c.glsl"), nullptr);
    EXPECT_FALSE(code("b.glsl")->loaded);
    uint32_t mask = 0;
    EXPECT_FALSE(code(a)->isComplete(&mask));
    EXPECT_EQ(code(a)->assembleText(), "A1 _F01_\n\nA2\n\nA3");

    ASSERT_TRUE(loadCode(findResource(RESOURCE_CODE, "b.glsl"), "B1\n#include \"c.glsl\"\nB2 _F03_"));
    ASSERT_TRUE(loadCode(findResource(RESOURCE_CODE, "c.glsl"), "C _F05_x"));
    mask = 0x100;
    EXPECT_TRUE(code(a)->isComplete(&mask));
    EXPECT_EQ(mask,
              0x100u | 0x1u | 0x4u | 0x10u); // ORed into what was given, its own flags and the includes'
    EXPECT_TRUE(code(a)->isComplete(nullptr));
    EXPECT_EQ(code(a)->flagMask, 0x1u); // only its own text's
    EXPECT_EQ(code(a)->assembleText(), "A1 _F01_\nB1\nC _F05_\nB2 _F03_\nA2\nC _F05_\nA3");

    EXPECT_TRUE(code(a)->dependsOn(code("c.glsl")));
    EXPECT_TRUE(code(a)->dependsOn(code(a)));
    EXPECT_FALSE(code("c.glsl")->dependsOn(code(a)));
    // a holds b and c once each, b holds c once more.
    EXPECT_EQ(code("b.glsl")->internalRefs, 1);
    EXPECT_EQ(code("c.glsl")->internalRefs, 2);

    // Unloading lets go of the includes; the text is gone.
    EXPECT_TRUE(unloadResource(a));
    EXPECT_EQ(code("b.glsl")->internalRefs, 0);
    EXPECT_EQ(code("c.glsl")->internalRefs, 1);
    EXPECT_EQ(code(a)->assembleText(), "");
}

TEST_F(CodeResourceTest, IncludeCyclesAreRefusedByTheCodeThatClosesThemKeepingTheLoadedFlag)
{
    struct Case
    {
        const char* label;
        std::vector<std::pair<const char*, const char*>>
            loads; // in load order; the last one closes the cycle
        const char* error;
    };
    const std::vector<Case> cases = {
        {"self", {{"s", "#include \"s\"\nS"}}, "Code resource 's': Include cycle through 's'"},
        {"pair",
         {{"p", "#include \"q\"\nP"}, {"q", "Q\n#include \"p\""}},
         "Code resource 'q': Include cycle through 'p'"},
        {"three",
         {{"x", "#include \"y\""}, {"y", "#include \"z\""}, {"z", "ok\n#include \"x\""}},
         "Code resource 'z': Include cycle through 'x'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        for (const auto& load : c.loads)
            addCode(load.first);
        messages();
        for (size_t i = 0; i < c.loads.size(); ++i)
            EXPECT_EQ(loadCode(findResource(RESOURCE_CODE, c.loads[i].first), c.loads[i].second),
                      i + 1 < c.loads.size());
        EXPECT_EQ(messagesOfLevel(1), std::vector<std::string>{c.error});
        CodeResource* closing = code(c.loads.back().first);
        EXPECT_TRUE(closing->loaded); // intended: a failed load keeps the loaded flag
        EXPECT_TRUE(closing->includes.empty());
        EXPECT_EQ(closing->text, "");
        // The walks end: every code of the chain assembles and reports whether it is complete.
        for (const auto& load : c.loads)
        {
            code(load.first)->assembleText();
            code(load.first)->isComplete(nullptr);
        }
    }
}

TEST_F(CodeResourceTest, TheFixtureLoopIsRefusedThroughTheFolderLoader)
{
    const std::string folder = std::string(VELMOTH_SOURCE_DIR) + "/tests/fixtures/gpu";
    addCode("shaders/loop_a.glsl");
    messages();
    EXPECT_FALSE(loadResourcesFromDirectories(folder.c_str()));
    EXPECT_EQ(messagesOfLevel(1),
              std::vector<std::string>{"Code resource 'shaders/loop_b.glsl': Include cycle "
                                       "through 'shaders/loop_a.glsl'"});
    // The refused one holds nothing, so the other assembles to its own text.
    EXPECT_EQ(code("shaders/loop_a.glsl")->assembleText(), code("shaders/loop_a.glsl")->text);
    EXPECT_NE(code("shaders/loop_a.glsl")->text.find("float loopA()"), std::string::npos);
}

TEST_F(CodeResourceTest, AnEmptyIncludeNameIsSkipped)
{
    const ResourceHandle a = addCode("a");
    ASSERT_TRUE(loadCode(a, "one\n#include \"\"\ntwo"));
    EXPECT_TRUE(code(a)->includes.empty());
    EXPECT_EQ(code(a)->text, "one\n\ntwo");
    EXPECT_TRUE(code(a)->isComplete(nullptr));
    EXPECT_EQ(messagesOfLevel(4), std::vector<std::string>{}); // no resource of an empty name was asked for
}

TEST_F(CodeResourceTest, ABadIncludeFailsWithItsMessageAndHoldsNothing)
{
    const ResourceHandle a = addCode("a");
    messages();
    EXPECT_FALSE(loadCode(a, "#include \"first\"\n#include \"second\nrest"));
    EXPECT_EQ(messagesOfLevel(1), std::vector<std::string>{"Code resource 'a': Invalid #include syntax"});
    EXPECT_TRUE(isResourceLoaded(a)); // intended: the loaded flag stays
    EXPECT_TRUE(code(a)->includes.empty());
    EXPECT_EQ(code(a)->assembleText(), "");
}

TEST_F(CodeResourceTest, ACloneHoldsTheSameIncludesOnceMore)
{
    const ResourceHandle a = addCode("a");
    ASSERT_TRUE(loadCode(a, "A _F02_\n#include \"b\""));
    addResourcePack(a, 7);
    const int copy = coreResourceManager()->cloneResource(a, "copy");
    ASSERT_NE(copy, 0);
    EXPECT_EQ(code("b")->internalRefs, 2);
    EXPECT_TRUE(code(copy)->loaded);
    EXPECT_EQ(code(copy)->text, code(a)->text);
    EXPECT_EQ(code(copy)->flagMask, 0x2u);
    ASSERT_EQ(code(copy)->includes.size(), 1u);
    EXPECT_EQ(code(copy)->includes[0].resource(), code("b"));
    EXPECT_EQ(code(copy)->includes[0].position, 8u);
}

// Code and a shader that no manager has taken (a tool's own objects) load what they hold themselves: the
// includes and code sections they would add have no manager to go into, and the running core gains none.
TEST_F(CodeResourceTest, CodeAndShadersOutsideAManagerAddNothing)
{
    CodeResource loose("loose", 0);
    const std::string text = "A\n#include \"b\"\nB";
    EXPECT_TRUE(loose.load(text.c_str(), static_cast<int>(text.size()) + 1));
    EXPECT_TRUE(loose.includes.empty());

    ShaderResource shader("loose.esh", 0);
    const std::string shaderText =
        "[[V]]\nv\n[[F]]\nf\n[[FX]]\n<Context id=\"C\"><Shaders vertex=\"V\" fragment=\"F\" /></Context>";
    messages();
    EXPECT_FALSE(shader.load(shaderText.c_str(), static_cast<int>(shaderText.size()) + 1));
    EXPECT_EQ(messagesOfLevel(1),
              std::vector<std::string>{"Shader resource 'loose.esh': Context 'C' references "
                                       "undefined vertex shader code section"});
    EXPECT_TRUE(shader.contexts.empty());
    for (const char* name : {"b", "loose.esh:V", "loose.esh:F"})
        EXPECT_EQ(findResource(RESOURCE_CODE, name), 0) << name;
}
