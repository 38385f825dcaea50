// Combinations of Shader contexts without GL: which keys exist, when a context compiles, and what code loads
// do to the contexts that depend on them. Without a renderer a combination is built as a marked one with no
// GL program, so the bookkeeping shows on its own.

#include "engine/render/resource/code_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/resource/shader_resource.h"
#include "render_api/render_core_fixture.h"

#include <string>
#include <vector>

namespace
{

// Context C: vertex code V uses flag 1 and includes "lib" (unloaded at first); fragment code F uses flag 3.
const char kShaderText[] = "[[V]]\n#include \"lib\"\nvoid main() { _F01_ }\n"
                           "[[F]]\nvoid main() { _F03_ }\n"
                           "[[G]]\nvoid main() {}\n"
                           "[[FX]]\n"
                           "<Sampler id=\"a\" /><Sampler id=\"b\" /><Uniform id=\"u\" />\n"
                           "<Context id=\"C\"><Shaders vertex=\"V\" fragment=\"F\" /></Context>\n"
                           "<Context id=\"D\"><Shaders vertex=\"G\" fragment=\"G\" /></Context>\n";

// Fixture that loads Shaders and the code they include through the resource manager, then reads
// contexts and combinations straight from the Shader. A test calls loadShader first, because
// loading the Shader's text is what creates the Code resource that loadCode fills afterwards.
class ShaderCombinationTest : public RenderCoreTest
{
  protected:
    ShaderResource* loadShader(const char* name, const std::string& text = kShaderText)
    {
        const ResourceHandle handle = addResource(RESOURCE_SHADER, name, 0);
        // The size counts the NUL behind the text as well; a block that does not end in one is
        // refused.
        EXPECT_TRUE(loadResource(handle, text.c_str(), static_cast<int>(text.size()) + 1));
        return resourceAs<ShaderResource>(coreResourceManager()->resolve(handle));
    }
    // Looks the Code resource up and does not add it, so a loaded Shader must already have named
    // it in an #include.
    static bool loadCode(const char* name, const std::string& text)
    {
        const ResourceHandle handle = findResource(RESOURCE_CODE, name);
        return loadResource(handle, text.c_str(), static_cast<int>(text.size()) + 1);
    }
    // Gives the masks in stored order, so comparing with a list checks the order of creation as
    // well as the set of keys.
    static std::vector<uint32_t> keys(const ShaderContext& context)
    {
        std::vector<uint32_t> result;
        for (const auto& combination : context.combinations)
            result.push_back(combination->flagMask);
        return result;
    }
};

} // namespace

TEST_F(ShaderCombinationTest, GetCombinationStaysNullUntilIncludedCodeHasLoaded)
{
    ShaderResource* shader = loadShader("s");
    ShaderContext* c = shader->findContext("C");
    ShaderContext* d = shader->findContext("D");
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->compiled);
    EXPECT_EQ(shader->getCombination(c, 0), nullptr);
    ASSERT_NE(shader->getCombination(d, 0), nullptr); // D needs no include
    EXPECT_TRUE(d->compiled);

    ASSERT_TRUE(loadCode("lib", "float lib() { return _F08_; }"));
    EXPECT_TRUE(c->compiled);
    // Flag n is bit n - 1: _F01_ in V gives 0x1, _F03_ in F gives 0x4 and _F08_ in lib gives 0x80.
    EXPECT_EQ(c->usedFlags, 0x1u | 0x4u | 0x80u); // its code and what that includes
    ShaderVariant* combination = shader->getCombination(c, 0);
    ASSERT_NE(combination, nullptr);
    EXPECT_NE(combination->program, 0u);
}

TEST_F(ShaderCombinationTest, FlagsThatTheCodeDoesNotUseShareOneCombination)
{
    ShaderResource* shader = loadShader("s");
    ASSERT_TRUE(loadCode("lib", "float lib();"));
    ShaderContext* c = shader->findContext("C");
    // This lib uses no flag, so C uses 0x1 | 0x4 = 0x5 and the requested mask passes whole.
    ShaderVariant* both = shader->getCombination(c, 0x5);
    EXPECT_EQ(both->flagMask, 0x5u);
    EXPECT_EQ(shader->getCombination(c, 0x5 | 0x2 | 0x80000000u), both); // bits 1 and 31 unused
    // 0x2 & 0x5 = 0, so this request makes a second combination with key 0.
    EXPECT_EQ(shader->getCombination(c, 0x2)->flagMask, 0u);
    // New combinations go to the end, unsorted, and the repeated request for 0x5 added none.
    EXPECT_EQ(keys(*c), (std::vector<uint32_t>{0x5, 0x0}));
    EXPECT_EQ(shader->getCombination(nullptr, 0), nullptr);
}

TEST_F(ShaderCombinationTest, RequestedMasksWaitForTheCodeAndCompileInAscendingOrder)
{
    const ResourceHandle handle = addResource(RESOURCE_SHADER, "s", 0);
    // The resource object exists before its data does and stays the same one through load and
    // unload, so this pointer serves the whole test.
    ShaderResource* shader = resourceAs<ShaderResource>(coreResourceManager()->resolve(handle));
    shader->preLoadCombination(0x4); // not loaded: remembered
    const std::string text = kShaderText;
    ASSERT_TRUE(loadResource(handle, text.c_str(), static_cast<int>(text.size()) + 1));
    ShaderContext* c = shader->findContext("C");
    ShaderContext* d = shader->findContext("D");
    EXPECT_EQ(keys(*d), std::vector<uint32_t>{0x0}); // D uses no flags: 0x4 & 0 = 0
    shader->preLoadCombination(0x1);                 // C is not compiled: remembered as well
    EXPECT_EQ(shader->requestedFlagMasks, (std::set<uint32_t>{0x1, 0x4}));

    ASSERT_TRUE(loadCode("lib", "float lib();"));
    // 0x4 was asked for first, yet 0x1 compiles first, because the remembered masks are kept in an
    // ordered set. Both lie within C's flags 0x5 and so stay as they are.
    EXPECT_EQ(keys(*c), (std::vector<uint32_t>{0x1, 0x4}));
    // Every context can give it now: not remembered.
    shader->preLoadCombination(0x5);
    EXPECT_EQ(shader->requestedFlagMasks, (std::set<uint32_t>{0x1, 0x4}));
    EXPECT_EQ(keys(*c), (std::vector<uint32_t>{0x1, 0x4, 0x5}));

    // The masks survive an unload and come back with the next load.
    ASSERT_TRUE(unloadResource(handle));
    EXPECT_TRUE(shader->contexts.empty());
    ASSERT_TRUE(loadResource(handle, text.c_str(), static_cast<int>(text.size()) + 1));
    // The unload emptied the contexts, so c and d are no longer valid and C is looked up again.
    // Its code is still loaded, so it compiles at once; 0x5 is absent because it was never
    // remembered.
    EXPECT_EQ(keys(*shader->findContext("C")), (std::vector<uint32_t>{0x1, 0x4}));
}

TEST_F(ShaderCombinationTest, LoadingCodeAgainRecompilesEveryDependentContextWithItsCombinations)
{
    ShaderResource* first = loadShader("first");
    // Includes the same "lib" as the first Shader, so a single code load has to reach contexts in
    // two Shaders.
    ShaderResource* second =
        loadShader("second", "[[V]]\n#include \"lib\"\nv\n[[F]]\nf\n[[FX]]\n<Sampler id=\"x\" />"
                             "<Context id=\"E\"><Shaders vertex=\"V\" fragment=\"F\" /></Context>");
    ASSERT_TRUE(loadCode("lib", "float lib();"));
    ShaderContext* c = first->findContext("C");
    ShaderContext* d = first->findContext("D");
    ShaderContext* e = second->findContext("E");
    // Only combinations that exist are built again, so each one expected below is requested here.
    first->getCombination(c, 0x1);
    first->getCombination(c, 0x4);
    second->getCombination(e, 0);
    // Drops the messages of these first compiles; otherwise they would be counted with the
    // recompiles.
    messages();

    const ResourceHandle lib = findResource(RESOURCE_CODE, "lib");
    // Code that is loaded already refuses new text, so it is unloaded before the second load.
    ASSERT_TRUE(unloadResource(lib));
    ASSERT_TRUE(loadCode("lib", "float lib() { return 2.0; }"));
    std::vector<std::string> compiled;
    for (const std::string& text : messagesOfLevel(3))
        if (text.rfind("---- C O M P I L I N G", 0) == 0)
            compiled.push_back(text);
    // The number in brackets is the flag mask. D is not listed because it does not include lib,
    // and C's combinations keep the order in which they were made.
    EXPECT_EQ(compiled, (std::vector<std::string>{
                            "---- C O M P I L I N G  . S H A D E R . first@C[1] ----",
                            "---- C O M P I L I N G  . S H A D E R . first@C[4] ----",
                            "---- C O M P I L I N G  . S H A D E R . second@E[0] ----",
                        }));
    EXPECT_TRUE(c->compiled && d->compiled && e->compiled);
    // The locations are replaced and not appended to: the first Shader declares two samplers and
    // one uniform, and the counts are still 2 and 1 after the second compile.
    for (const auto& combination : c->combinations)
    {
        EXPECT_EQ(combination->samplerLocations.size(), 2u);
        EXPECT_EQ(combination->uniformLocations.size(), 1u);
    }
    EXPECT_EQ(e->combinations[0]->samplerLocations.size(), 1u);
}
