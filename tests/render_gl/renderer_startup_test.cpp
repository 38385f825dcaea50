// Start-up of the renderer through initRenderCore on Mesa: level, messages, built-in objects.

#include "engine/render/api/render_core.h"
#include "engine/render/core/core_modules.h"
#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/gl/gl_extensions.h"
#include "engine/render/gl/gl_headers.h"
#include "engine/render/gl/gl_proc_lookup.h"
#include "engine/render/renderer/renderer.h"
#include "gl_fixture.h"

#include <string>

namespace
{

using RendererStartup = RenderCoreGlTest;

// Needs a current GL context, which the fixture's window provides, as glGetString has no text to
// return without one.
std::string glString(GLenum name)
{
    return reinterpret_cast<const char*>(glGetString(name));
}

TEST_F(RendererStartup, StartsAtLevel20WithTheDriverLineAndNoComplaint)
{
    ASSERT_TRUE(startRenderCore(2)) << log.all();
    EXPECT_EQ(getFeatureLevel(), 20);
    EXPECT_EQ(getSupportedLevel(), 20);
    EXPECT_TRUE(log.has(MessageInfo, "Initializing OpenGL renderer using OGL '" + glString(GL_VERSION) +
                                         "' by '" + glString(GL_VENDOR) + "' on '" + glString(GL_RENDERER) +
                                         "'"))
        << log.all();
    EXPECT_EQ(log.count(MessageError), 0) << log.all();
    EXPECT_EQ(log.count(MessageWarning), 0) << log.all();

    ASSERT_NE(coreRenderer(), nullptr);
    // The fixed-function path marks its variants with a program value that is not 0, so a real
    // shader program has to differ from both 0 and that marker.
    EXPECT_NE(coreRenderer()->colorShader.program, 0u);
    EXPECT_NE(coreRenderer()->colorShader.program, SHADER_VARIANT_FIXED_FUNCTION_PROGRAM);
    EXPECT_GE(coreRenderer()->colorShader.worldMatLoc, 0);
    EXPECT_NE(coreRenderer()->occlusionShader.program, 0u);
    EXPECT_NE(coreRenderer()->shadowFramebuffer, 0u);
    EXPECT_NE(coreRenderer()->shadowTexture, 0u);
    EXPECT_NE(coreRenderer()->blankShadowTexture, 0u);
    EXPECT_TRUE(coreStatManager()->frameTimer().isRunning());
    // 64 quads of 4 corners with 2 coordinates each make 512 floats. The last quad starts at 63 *
    // 8 = 504 and ends at 511, so checking it shows that the table is filled to its end; the size
    // is asserted first because the loop indexes by it.
    ASSERT_EQ(coreRenderer()->particleTexCoords.size(), 64u * 4 * 2);
    const float quad[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(coreRenderer()->particleTexCoords[63 * 8 + i], quad[i]);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RendererStartup, ShaderLevelBelowTwoRunsTheFixedFunctionPath)
{
    ASSERT_TRUE(startRenderCore(1)) << log.all();
    // The requested shader level caps the level in use at 14, while the supported level still
    // reports what the driver could do.
    EXPECT_EQ(getFeatureLevel(), 14);
    EXPECT_EQ(getSupportedLevel(), 20);
    EXPECT_EQ(coreRenderer()->colorShader.program, SHADER_VARIANT_FIXED_FUNCTION_PROGRAM);
    EXPECT_EQ(coreRenderer()->occlusionShader.program, SHADER_VARIANT_FIXED_FUNCTION_PROGRAM);
    EXPECT_EQ(coreRenderer()->blankShadowTexture, 0u);
    // No framebuffer objects below level 20, so no shadow map either.
    EXPECT_EQ(coreRenderer()->shadowFramebuffer, 0u);
    EXPECT_TRUE(log.has(MessageError, "Failed to create shadow map")) << log.all();
    // The device's shader-path operations answer neutrally.
    EXPECT_EQ(coreRenderer()->device.buildProgram("void main(){}", "void main(){}"), 1u);
    EXPECT_EQ(coreRenderer()->device.sampleQueryResult(5), 1u);
    EXPECT_EQ(coreRenderer()->device.makeRenderSurface(8, 8, SURFACE_FORMAT_RGBA8, true, 1, 0).framebuffer,
              0u);
}

TEST_F(RendererStartup, WithoutOpenGl14TheStartFailsWithTheExtensionList)
{
    // With no entry points found the level stays at 11, below the 1.4 that a start needs.
    setGlProcLookup([](const char*) -> GlProc { return nullptr; });
    EXPECT_FALSE(startRenderCore(2));
    EXPECT_EQ(getFeatureLevel(), 11);
    EXPECT_TRUE(log.has(MessageError, "Failed to init renderer, debug info following")) << log.all();
    // The driver's list is longer than a message holds, so the message carries its beginning.
    const std::string expected = "Supported extensions: '" + glString(GL_EXTENSIONS) + "'";
    bool listed = false;
    // The search runs backwards from the usual one: the queued text must be a prefix of the full
    // string, since the queue may have cut it. The opening up to the quote is 23 characters long,
    // so requiring more than 30 makes sure that part of the list itself was compared.
    for (const QueuedMessage& message : log.messages)
        listed |=
            message.level == MessageInfo && message.text.size() > 30 && expected.rfind(message.text, 0) == 0;
    EXPECT_TRUE(listed) << log.all();
    // The framebuffer extension is listed but its entry points are not there, so it is reported missing.
    EXPECT_TRUE(log.has(MessageError, "Extension EXT_framebuffer_object not supported"));
}

TEST_F(RendererStartup, ReleaseTakesTheBuiltInProgramsAlong)
{
    ASSERT_TRUE(startRenderCore(2));
    // The name is saved because the renderer cannot be asked after the release. The window is
    // still open then, so GL can still say whether the program exists.
    const GLuint program = coreRenderer()->colorShader.program;
    ASSERT_TRUE(gl::IsProgram(program));
    releaseRenderCore();
    EXPECT_FALSE(gl::IsProgram(program));
    // A new start builds them again.
    ASSERT_TRUE(startRenderCore(2));
    EXPECT_TRUE(gl::IsProgram(coreRenderer()->colorShader.program));
}

TEST_F(RendererStartup, ShadowMapSizeOptionRebuildsTheShadowMap)
{
    ASSERT_TRUE(startRenderCore(2));
    EXPECT_TRUE(setOption(OptShadowMapSize, 512));
    ASSERT_NE(coreRenderer()->shadowTexture, 0u);
    GLint width = 0;
    // The width is read from whichever texture is bound, so the renderer's current shadow texture
    // is bound first; after the rebuild its name may have changed.
    glBindTexture(GL_TEXTURE_2D, coreRenderer()->shadowTexture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 512);
    EXPECT_FALSE(setOption(OptShadowMapSize, 300));
}

// The replacement below has to be a plain function with the driver's signature, so the real
// pointer and the count of failures still to come are kept outside it.
gl::CheckFramebufferStatusEXTProc realCheckStatus = nullptr;
int failingChecks = 0;

GLenum APIENTRY checkStatusFailingOnce(GLenum target)
{
    if (failingChecks > 0)
    {
        --failingChecks;
        return GL_FRAMEBUFFER_UNSUPPORTED_EXT;
    }
    return realCheckStatus(target);
}

TEST_F(RendererStartup, AShadowMapThatCannotBeMadeKeepsTheOldSize)
{
    ASSERT_TRUE(startRenderCore(2));
    realCheckStatus = gl::CheckFramebufferStatusEXT;
    // The core checks framebuffers through this pointer, so swapping it after start-up affects
    // only the resize. With one failure set, the attempt at 256 fails and the one that restores
    // the old size reaches the driver and succeeds.
    gl::CheckFramebufferStatusEXT = checkStatusFailingOnce;
    failingChecks = 1;
    const bool resized = setOption(OptShadowMapSize, 256);
    // The real function goes back before the checks, so the replacement does not stay in place for
    // later code.
    gl::CheckFramebufferStatusEXT = realCheckStatus;

    EXPECT_FALSE(resized);
    // The log was last drained at start-up, so the warning from the resize has to be fetched
    // first.
    log.drain();
    EXPECT_TRUE(log.has(MessageWarning, "Failed to create shadow map")) << log.all();
    GLint width = 0;
    glBindTexture(GL_TEXTURE_2D, coreRenderer()->shadowTexture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    // 1024 is the size the shadow map had from start-up, so the old size was kept and the texture
    // is still usable.
    EXPECT_EQ(width, 1024);
}

TEST_F(RendererStartup, ResizeTakesEffectAtOnce)
{
    ASSERT_TRUE(startRenderCore(2));
    resize(4, 6, 20, 30, false);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 4);
    EXPECT_EQ(viewport[1], 6);
    EXPECT_EQ(viewport[2], 20);
    EXPECT_EQ(viewport[3], 30);
    // The output size includes the offset: 4 + 20 = 24 wide and 6 + 30 = 36 high, while the GL
    // viewport keeps the bare 20 by 30.
    EXPECT_EQ(coreRenderer()->device.outputWidth, 24);
    EXPECT_EQ(coreRenderer()->device.outputHeight, 36);
}

} // namespace
