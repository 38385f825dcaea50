// Shader resources over the real renderer: the fixture shader links under Mesa with its samplers on their
// units, a failed compile writes its message and, with the dump option, both sources; releasing a Shader
// deletes its programs.

#include "engine/render/api/render_core.h"
#include "engine/render/core/engine_config.h"
#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/resource/shader_resource.h"
#include "render_gl/gl_fixture.h"
#include "support/working_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace
{

const std::string kFixtureFolder = std::string(VELMOTH_SOURCE_DIR) + "/tests/fixtures/gpu";

class ShaderGlTest : public StartedRenderCoreTest
{
  protected:
    ShaderResource* shaderNamed(const char* name)
    {
        return resourceAs<ShaderResource>(
            coreResourceManager()->resolve(findResource(RESOURCE_SHADER, name)));
    }
    // Loads the text and asks for the combination of key 0 of its first context, as a draw would.
    ShaderResource* loadAndCompile(const char* name, const std::string& text)
    {
        const ResourceHandle handle = addResource(RESOURCE_SHADER, name, 0);
        loadResource(handle, text.c_str(), static_cast<int>(text.size()) + 1);
        ShaderResource* shader = shaderNamed(name);
        shader->getCombination(&shader->contexts.at(0), 0);
        return shader;
    }
    static GLint linkStatus(unsigned program)
    {
        GLint status = 0;
        gl::GetProgramiv(program, GL_LINK_STATUS, &status);
        return status;
    }
    static GLint uniformInt(unsigned program, const char* name)
    {
        GLint value = -1;
        gl::GetUniformiv(program, gl::GetUniformLocation(program, name), &value);
        return value;
    }
};

const char kBadShader[] =
    "[[VS]]\nvoid main() { gl_Position = ftransform(); }\n"
    "[[FS]]\nvoid main() { gl_FragColor = undeclaredColour; }\n"
    "[[FX]]\n<Context id=\"BROKEN\"><Shaders vertex=\"VS\" fragment=\"FS\" /></Context>\n";

} // namespace

TEST_F(ShaderGlTest, TheFixtureShaderAndItsIncludeLoadFromTheFolderAndLink)
{
    addResource(RESOURCE_SHADER, "shaders\\model.esh", 0);
    log.drain();
    EXPECT_TRUE(loadResourcesFromDirectories(kFixtureFolder.c_str()));
    log.drain();
    EXPECT_EQ(log.count(1), 0) << log.all();

    ShaderResource* shader = shaderNamed("shaders\\model.esh");
    ASSERT_NE(shader, nullptr);
    ShaderContext* lighting = shader->findContext("LIGHTING");
    ASSERT_NE(lighting, nullptr);
    EXPECT_EQ(lighting->usedFlags, 0x3u); // _F01_ of the vertex code, _F02_ of the included common code
    for (const ShaderContext& context : shader->contexts)
        EXPECT_TRUE(context.compiled) << context.id;

    for (uint32_t mask : {0x0u, 0x1u, 0x2u, 0x3u})
    {
        SCOPED_TRACE(mask);
        ShaderVariant* combination = shader->getCombination(lighting, mask);
        ASSERT_NE(combination, nullptr);
        ASSERT_NE(combination->program, 0u);
        EXPECT_TRUE(gl::IsProgram(combination->program));
        EXPECT_EQ(linkStatus(combination->program), GL_TRUE);
        // albedoMap is used, on its automatic unit 1; normalMap and envMap are not in this code.
        ASSERT_EQ(combination->samplerLocations.size(), 3u);
        EXPECT_GE(combination->samplerLocations[0], 0);
        EXPECT_EQ(combination->samplerLocations[1], -1);
        EXPECT_EQ(uniformInt(combination->program, "albedoMap"), 1);
        ASSERT_EQ(combination->uniformLocations.size(), 2u);
        EXPECT_GE(combination->uniformLocations[0], 0);  // tint
        EXPECT_EQ(combination->uniformLocations[1], -1); // gloss is not in the code
        // The defines stand in front of the included code too: with _F02_ it uses no ambient colour.
        EXPECT_EQ(combination->ambientColorLoc >= 0, (mask & 0x2) == 0);
    }
    EXPECT_EQ(lighting->combinations.size(), 4u);
    log.drain();
    EXPECT_EQ(log.count(1), 0) << log.all();
}

TEST_F(ShaderGlTest, AContextWaitsForItsIncludedCodeAndLinksOnceItLoads)
{
    std::ifstream file(kFixtureFolder + "/shaders/model.esh", std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    ShaderResource* shader = loadAndCompile("model.esh", bytes.str());
    ShaderContext* lighting = shader->findContext("LIGHTING");
    ShaderVariant* ambient = shader->getCombination(shader->findContext("AMBIENT"), 0);
    ASSERT_NE(ambient, nullptr); // needs no include
    EXPECT_NE(ambient->program, 0u);
    EXPECT_EQ(shader->getCombination(lighting, 0), nullptr);
    shader->preLoadCombination(0x1); // a material asks before the code is there

    // The include is the only resource left unloaded; the folder loader brings it.
    EXPECT_TRUE(loadResourcesFromDirectories(kFixtureFolder.c_str()));
    log.drain();
    EXPECT_EQ(log.count(1), 0) << log.all();
    ASSERT_TRUE(lighting->compiled);
    ASSERT_EQ(lighting->combinations.size(), 1u); // the requested one, compiled with the context
    EXPECT_EQ(lighting->combinations[0]->flagMask, 0x1u);
    ShaderVariant* lit = shader->getCombination(lighting, 0x1);
    EXPECT_EQ(lit, lighting->combinations[0].get());
    EXPECT_EQ(linkStatus(lit->program), GL_TRUE);
}

TEST_F(ShaderGlTest, AFailedCompileLogsAndWithTheDumpOptionWritesBothSources)
{
    WorkingFolder folder;
    ASSERT_TRUE(setOption(OptShaderDumpOnError, 1.0f));
    ShaderResource* shader = loadAndCompile("bad.esh", kBadShader);
    log.drain();
    EXPECT_TRUE(log.has(1, "Shader resource 'bad.esh': Failed to compile shader context 'BROKEN' (comb 0)"))
        << log.all();
    bool shaderLog = false;
    for (const QueuedMessage& message : log.messages)
        shaderLog =
            shaderLog ||
            (message.level == 3 &&
             message.text.rfind("Shader resource 'bad.esh': ShaderLog: [Fragment Shader] <pre>", 0) == 0);
    EXPECT_TRUE(shaderLog) << log.all();
    // Byte for byte: a section's text runs from its name's line end up to the line end before the next one.
    EXPECT_EQ(TempFolder::Read(folder / "shdDumpVS.txt"), "\nvoid main() { gl_Position = ftransform(); }");
    EXPECT_EQ(TempFolder::Read(folder / "shdDumpFS.txt"),
              "\nvoid main() { gl_FragColor = undeclaredColour; }");

    // The combination stays, without a program and without locations.
    ShaderContext* broken = shader->findContext("BROKEN");
    ASSERT_TRUE(broken->compiled);
    ASSERT_EQ(broken->combinations.size(), 1u);
    EXPECT_EQ(broken->combinations[0]->program, 0u);
    EXPECT_EQ(broken->combinations[0]->samplerLocations.size(), 0u);
    // It is not compiled again on the next request.
    log.messages.clear();
    EXPECT_EQ(shader->getCombination(broken, 0x5), broken->combinations[0].get());
    log.drain();
    EXPECT_EQ(log.count(1), 0);
}

TEST_F(ShaderGlTest, TheDumpOfAFlaggedCombinationBeginsWithItsDefines)
{
    WorkingFolder folder;
    ASSERT_TRUE(setOption(OptShaderDumpOnError, 1.0f));
    const ResourceHandle handle = addResource(RESOURCE_SHADER, "flagged.esh", 0);
    ShaderResource* shader = shaderNamed("flagged.esh");
    shader->preLoadCombination(0x5);
    const std::string text = "[[VS]]\nvoid main() { gl_Position = ftransform(); } // _F01_ _F03_\n"
                             "[[FS]]\n_F01_\n_F03_\n[[FX]]\n"
                             "<Context id=\"C\"><Shaders vertex=\"VS\" fragment=\"FS\" /></Context>\n";
    loadResource(handle, text.c_str(), static_cast<int>(text.size()) + 1);
    log.drain();
    EXPECT_TRUE(log.has(1, "Shader resource 'flagged.esh': Failed to compile shader context 'C' (comb 5)"))
        << log.all();
    const std::string block =
        "\r\n// ---- Flags ----\r\n#define _F01_\r\n#define _F03_\r\n// ---------------\r\n";
    // The flags in the vertex code's comment count for nothing: the key comes from the fragment code.
    EXPECT_EQ(TempFolder::Read(folder / "shdDumpVS.txt"),
              block + "\nvoid main() { gl_Position = ftransform(); } // _F01_ _F03_");
    EXPECT_EQ(TempFolder::Read(folder / "shdDumpFS.txt"), block + "\n_F01_\n_F03_");
}

TEST_F(ShaderGlTest, WithoutTheDumpOptionAFailedCompileWritesNoFile)
{
    WorkingFolder folder;
    loadAndCompile("bad.esh", kBadShader);
    log.drain();
    EXPECT_TRUE(log.has(1, "Shader resource 'bad.esh': Failed to compile shader context 'BROKEN' (comb 0)"))
        << log.all();
    EXPECT_FALSE(fs::exists(folder / "shdDumpVS.txt"));
    EXPECT_FALSE(fs::exists(folder / "shdDumpFS.txt"));
}

TEST_F(ShaderGlTest, UnloadingDeletesThePrograms)
{
    addResource(RESOURCE_SHADER, "shaders\\model.esh", 0);
    ASSERT_TRUE(loadResourcesFromDirectories(kFixtureFolder.c_str()));
    ShaderResource* shader = shaderNamed("shaders\\model.esh");
    ShaderVariant* ambient = shader->getCombination(shader->findContext("AMBIENT"), 0);
    const unsigned program = ambient->program;
    ASSERT_TRUE(gl::IsProgram(program));
    renderer->useShaderVariant(ambient, false);
    ASSERT_EQ(renderer->boundShader(), ambient);

    ASSERT_TRUE(unloadResource(findResource(RESOURCE_SHADER, "shaders\\model.esh")));
    renderer->useShaderVariant(nullptr, false);
    EXPECT_FALSE(gl::IsProgram(program));
    EXPECT_TRUE(shader->contexts.empty());
}

TEST_F(ShaderGlTest, AnUnloadedShaderLeavesTheRendererNoCombinationOfIt)
{
    addResource(RESOURCE_SHADER, "shaders\\model.esh", 0);
    ASSERT_TRUE(loadResourcesFromDirectories(kFixtureFolder.c_str()));
    ShaderResource* shader = shaderNamed("shaders\\model.esh");
    renderer->useShaderVariant(shader->getCombination(shader->findContext("AMBIENT"), 0), false);
    ASSERT_TRUE(unloadResource(findResource(RESOURCE_SHADER, "shaders\\model.esh")));
    EXPECT_EQ(renderer->boundShader(), nullptr);
}

TEST_F(ShaderGlTest, CompilingACombinationMakesTheNextBindingUseItsProgramAgain)
{
    addResource(RESOURCE_SHADER, "shaders\\model.esh", 0);
    ASSERT_TRUE(loadResourcesFromDirectories(kFixtureFolder.c_str()));
    ShaderResource* shader = shaderNamed("shaders\\model.esh");
    ShaderVariant* bound = shader->getCombination(shader->findContext("AMBIENT"), 0);
    renderer->useShaderVariant(bound, false);

    // A material that loads between two draws asks for a new combination: its compile leaves its own
    // program in use, so the renderer must not go on believing that the bound one is.
    ShaderVariant* fresh = shader->getCombination(shader->findContext("LIGHTING"), 0x1);
    ASSERT_NE(fresh->program, 0u);
    GLint inUse = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &inUse);
    EXPECT_EQ(static_cast<unsigned>(inUse), fresh->program);
    EXPECT_EQ(renderer->boundShader(), nullptr);
}
