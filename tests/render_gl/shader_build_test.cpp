// Program builds on Mesa: logs, failure by status, attribute and uniform locations, and making variants
// current.

#include "engine/render/api/render_core.h"
#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/renderer/renderer.h"
#include "gl_fixture.h"

#include <set>
#include <string>

namespace
{

// Both attributes and the matrix feed the output. A linker may drop inputs that have no effect,
// and their locations would then read -1.
const char* const kVertexSource =
    "attribute vec3 normal;\n"
    "attribute vec2 texCoords0;\n"
    "uniform mat4 worldMat;\n"
    "varying vec2 uv;\n"
    "void main() { uv = texCoords0 + normal.xy; gl_Position = worldMat * gl_Vertex; }\n";
const char* const kFragmentSource =
    "uniform vec4 olayColor;\n"
    "uniform sampler2DShadow shadowMap;\n"
    "varying vec2 uv;\n"
    "void main() { gl_FragColor = olayColor * shadow2D(shadowMap, vec3(uv, 0.5)).r; }\n";
// The undeclared name makes this fail in the compiler, before any linking.
const char* const kBrokenSource = "void main() { gl_FragColor = undeclared; }\n";

using ShaderBuildTest = StartedRenderCoreTest;

// Shader objects created and deleted while a build runs, seen through the replaceable entry points.
std::set<GLuint> liveShaders;
// The counting functions below forward to these pointers, so they must hold the real entry points
// before the replacements are installed.
gl::CreateShaderProc realCreateShader = nullptr;
gl::DeleteShaderProc realDeleteShader = nullptr;

GLuint APIENTRY countingCreateShader(GLenum type)
{
    const GLuint shader = realCreateShader(type);
    liveShaders.insert(shader);
    return shader;
}

void APIENTRY countingDeleteShader(GLuint shader)
{
    // The name leaves the set once it is passed on for deletion, so what remains in the set after
    // a build is what the build did not delete.
    liveShaders.erase(shader);
    realDeleteShader(shader);
}

TEST_F(ShaderBuildTest, AFailedFragmentShaderLeavesItsLogAndNoShaderObject)
{
    realCreateShader = gl::CreateShader;
    realDeleteShader = gl::DeleteShader;
    gl::CreateShader = countingCreateShader;
    gl::DeleteShader = countingDeleteShader;
    liveShaders.clear();

    const unsigned program = device->compileShaders(kVertexSource, kBrokenSource);

    // The entry points go back before the first check. A failing ASSERT returns from the test at
    // once and would otherwise leave the counting functions in place for the tests that follow.
    gl::CreateShader = realCreateShader;
    gl::DeleteShader = realDeleteShader;
    EXPECT_EQ(program, 0u);
    // An empty set means that each shader object created during the failed build was deleted
    // again.
    EXPECT_TRUE(liveShaders.empty());
    const std::string& log = device->programLog;
    // rfind with position 0 can match at the very start only, so this is a "starts with" test.
    ASSERT_EQ(log.rfind("[Fragment Shader] <pre>\n", 0), 0u) << log;
    // Longer than the bare wrapper, so there is driver text between the tags; its wording differs
    // by driver and is not compared.
    EXPECT_GT(log.size(), std::string("[Fragment Shader] <pre>\n</pre>").size());
    EXPECT_EQ(log.substr(log.size() - 6), "</pre>");
    EXPECT_EQ(log.find("[Vertex Shader]"), std::string::npos);
}

gl::GetShaderivProc realGetShaderiv = nullptr;

// A driver that fails the compile but gives no log.
void APIENTRY failingSilentGetShaderiv(GLuint shader, GLenum name, GLint* value)
{
    // The real query runs first and its answer is then overwritten for two names: status 0 is
    // GL_FALSE, and length 0 says that there is no log. Other queries keep their real answer.
    realGetShaderiv(shader, name, value);
    if (name == GL_COMPILE_STATUS || name == GL_INFO_LOG_LENGTH)
        *value = 0;
}

TEST_F(ShaderBuildTest, ACompileFailsOnItsStatusEvenWithoutALog)
{
    realGetShaderiv = gl::GetShaderiv;
    gl::GetShaderiv = failingSilentGetShaderiv;
    // Both sources are valid, so the failure can come from the replaced status query alone. A
    // build that judged by the presence of a log would succeed here.
    const unsigned program = device->compileShaders(kVertexSource, kFragmentSource);
    ShaderVariant variant;
    const bool built = device->buildShaderVariant(kVertexSource, kFragmentSource, variant);
    gl::GetShaderiv = realGetShaderiv;

    EXPECT_EQ(program, 0u);
    EXPECT_FALSE(built);
    EXPECT_EQ(variant.program, 0u);
    EXPECT_EQ(device->programLog, "");
}

TEST_F(ShaderBuildTest, AVariantGetsItsFixedAttributesAndBuiltInLocations)
{
    ShaderVariant variant;
    ASSERT_TRUE(device->buildShaderVariant(kVertexSource, kFragmentSource, variant)) << device->programLog;
    ASSERT_NE(variant.program, 0u);
    // These two attribute numbers are fixed and not left to the linker. The source has no tangent,
    // so that one reads -1.
    EXPECT_EQ(variant.normalAttrib, 1);
    EXPECT_EQ(variant.texCoords0Attrib, 6);
    EXPECT_EQ(variant.tangentAttrib, -1);
    // The linker chooses uniform locations, so a uniform in use is checked for being 0 or more,
    // and one the source does not declare for -1.
    EXPECT_GE(variant.worldMatLoc, 0);
    EXPECT_GE(variant.olayColorLoc, 0);
    EXPECT_EQ(variant.lightPosLoc, -1);
    EXPECT_EQ(variant.skinMatRowsLoc, -1);

    // A successful build leaves its own program current in GL, which the renderer has to learn
    // about; a later test covers that side.
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), variant.program);
    GLint unit = -1;
    // A sampler uniform holds the number of a texture unit, so reading it as an int shows which
    // unit the build assigned to the shadow map.
    gl::GetUniformiv(variant.program, gl::GetUniformLocation(variant.program, "shadowMap"), &unit);
    EXPECT_EQ(unit, SHADOW_MAP_TEXTURE_UNIT);
    device->freeProgram(variant.program);
}

TEST_F(ShaderBuildTest, ALinkFailureKeepsTheLinkLog)
{
    // helper() is declared but has no body. The shader compiles, and the error appears at the
    // link, which is the stage under test.
    const char* const unresolved = "void helper();\nvoid main() { helper(); gl_Position = gl_Vertex; }\n";
    ShaderVariant variant;
    EXPECT_FALSE(device->buildShaderVariant(unresolved, kFragmentSource, variant));
    EXPECT_EQ(variant.program, 0u);
    EXPECT_EQ(device->programLog.rfind("[Linking] <pre>\n", 0), 0u) << device->programLog;
    EXPECT_EQ(device->buildProgram(unresolved, kFragmentSource), 0u);
}

TEST_F(ShaderBuildTest, UsingAVariantSwitchesTheProgram)
{
    ShaderVariant variant;
    ASSERT_TRUE(device->buildShaderVariant(kVertexSource, kFragmentSource, variant));
    struct Case
    {
        ShaderVariant* variant;
        bool keepFixedFunction;
        ShaderVariant* current;
        GLuint program;
    };
    ShaderVariant empty;
    // The table reads variant.program, so the build has to come before it. With keepFixedFunction
    // the variant counts as bound while GL's program is 0; an empty variant is treated like null.
    const Case cases[] = {
        {&variant, false, &variant, variant.program},
        {&variant, true, &variant, 0},
        {nullptr, false, nullptr, 0},
        {&empty, false, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        // Each row starts with a program none of them expects, so a call that left GL untouched
        // would be noticed.
        gl::UseProgram(renderer->colorShader.program);
        renderer->useShaderVariant(c.variant, c.keepFixedFunction);
        EXPECT_EQ(renderer->boundShader(), c.current);
        GLint current = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        EXPECT_EQ(static_cast<GLuint>(current), c.program);
    }
    // boundShader() hands back the very pointer it was given, and variant is a local: the renderer
    // must let go of it before it ends.
    renderer->useShaderVariant(nullptr, false);
    device->freeProgram(variant.program);
}

TEST_F(ShaderBuildTest, ABuildOnTheDeviceMakesTheRendererForgetItsBoundCombination)
{
    // The build leaves its own program current; a renderer still believing in its bound combination would
    // skip the next binding of that combination and draw with the new program.
    renderer->useShaderVariant(&renderer->colorShader, false);
    ASSERT_EQ(renderer->boundShader(), &renderer->colorShader);
    ShaderVariant variant;
    ASSERT_TRUE(device->buildShaderVariant(kVertexSource, kFragmentSource, variant)) << device->programLog;
    // A successful build clears the renderer's bound combination, so the next useShaderVariant()
    // for colorShader cannot be skipped.
    EXPECT_EQ(renderer->boundShader(), nullptr);

    // A failed build makes nothing current and leaves the binding as it was.
    renderer->useShaderVariant(&renderer->colorShader, false);
    ShaderVariant broken;
    EXPECT_FALSE(device->buildShaderVariant(kVertexSource, kBrokenSource, broken));
    EXPECT_EQ(renderer->boundShader(), &renderer->colorShader);
    renderer->useShaderVariant(nullptr, false);
    device->freeProgram(variant.program);
}

TEST_F(ShaderBuildTest, ARendererThatGoesStopsListeningToItsDevice)
{
    // The device is declared outside the inner block, so it outlives the renderer. The build after
    // the block reaches whatever is still registered with the device.
    RenderDevice ownDevice;
    {
        Renderer gone(ownDevice, *renderCore(), *renderCore()->resourceManager, *renderCore()->sceneManager);
    }
    // Under the address sanitizer a listener left behind would be a call into the deleted renderer.
    ShaderVariant variant;
    ASSERT_TRUE(ownDevice.buildShaderVariant(kVertexSource, kFragmentSource, variant))
        << ownDevice.programLog;
    EXPECT_NE(variant.program, 0u);
    ownDevice.freeProgram(variant.program);
}

} // namespace
