// Start-up on a driver that lacks an extension or offers an older version. Mesa reads its override variables
// when the process makes its first context, so each case sets its variable first and must be the first GL
// test of its process (ctest runs every case as a process of its own; a case that comes too late skips
// itself).

#include "engine/render/api/render_core.h"
#include "engine/render/core/message_queue.h"
#include "engine/render/gl/gl_extensions.h"
#include "engine/render/gl/gl_headers.h"
#include "engine/render/renderer/renderer.h"
#include "gl_fixture.h"

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

namespace
{

struct OverrideCase
{
    const char* label;
    const char* variable;
    const char* value;
    int messageLevel;
    const char* message;
    bool starts;
    int featureLevel;
};

const OverrideCase kCases[] = {
    {"NoAnisotropicFilter", "MESA_EXTENSION_OVERRIDE", "-GL_EXT_texture_filter_anisotropic", MessageError,
     "Extension EXT_texture_filter_anisotropic not supported", true, 20},
    {"NoS3tc", "MESA_EXTENSION_OVERRIDE", "-GL_EXT_texture_compression_s3tc", MessageError,
     "Extension EXT_texture_compression_s3tc not supported", true, 20},
    {"NoFramebufferObject", "MESA_EXTENSION_OVERRIDE", "-GL_EXT_framebuffer_object", MessageError,
     "Extension EXT_framebuffer_object not supported", true, 20},
    {"NoFloatTextures", "MESA_EXTENSION_OVERRIDE", "-GL_ARB_texture_float", MessageWarning,
     "Extension ARB_texture_float not supported", true, 20},
    {"NoNpotTextures", "MESA_EXTENSION_OVERRIDE", "-GL_ARB_texture_non_power_of_two", MessageWarning,
     "Extension ARB_texture_non_power_of_two not supported", true, 15}, // Mesa then offers GL 1.5
    {"NoFramebufferBlit", "MESA_EXTENSION_OVERRIDE", "-GL_EXT_framebuffer_blit", MessageWarning,
     "Extension EXT_framebuffer_multisample and/or EXT_framebuffer_blit not supported", true, 20},
    // The driver still hands out the newer entry points, but a version it does not offer cannot count.
    {"Version14", "MESA_GL_VERSION_OVERRIDE", "1.4", MessageError, "OpenGL 2.0 not supported", true, 14},
    {"Version13", "MESA_GL_VERSION_OVERRIDE", "1.3", MessageError,
     "Failed to init renderer, debug info following", false, 13},
};

void PrintTo(const OverrideCase& c, std::ostream* out)
{
    *out << c.variable << "=" << c.value;
}

class DriverOverride : public ::testing::TestWithParam<OverrideCase>
{
  protected:
    void SetUp() override
    {
        if (GlTestWindow::contextMadeBefore())
            GTEST_SKIP() << "needs a process of its own: run it alone (ctest does)";
        const OverrideCase& c = GetParam();
        setenv(c.variable, c.value, 1);
        // No version asked: without a feature that GL 3.x requires, the driver offers only an older version.
        window = std::make_unique<GlTestWindow>(64, 64, GlTestWindow::ANY_VERSION);
        ASSERT_TRUE(window->ok()) << window->error();
    }
    void TearDown() override
    {
        releaseRenderCore();
        window.reset();
        unsetenv(GetParam().variable);
    }

    std::unique_ptr<GlTestWindow> window;
    MessageLog log;
};

TEST_P(DriverOverride, ReportsWhatIsMissingAndStartsAsFarAsItCan)
{
    const OverrideCase& c = GetParam();
    const bool started = initRenderCore(2);
    log.drain();
    EXPECT_EQ(started, c.starts) << log.all();
    EXPECT_EQ(getFeatureLevel(), c.featureLevel);
    EXPECT_TRUE(log.has(c.messageLevel, c.message)) << log.all();
    if (!started)
        return;

    // What start-up does without the feature.
    Renderer& renderer = *coreRenderer();
    const std::string label = c.label;
    if (label == "NoFramebufferObject")
    {
        EXPECT_TRUE(log.has(MessageError, "Failed to create shadow map")) << log.all();
        EXPECT_EQ(renderer.shadowFramebuffer, 0u);
        EXPECT_EQ(renderer.device.makeRenderSurface(8, 8, SURFACE_FORMAT_RGBA8, true, 1, 0).framebuffer, 0u);
        renderer.device.bindRenderSurface(nullptr);
    }
    else if (label == "NoFloatTextures")
    {
        EXPECT_EQ(renderer.device.makeRenderSurface(8, 8, SURFACE_FORMAT_RGBA16F, true, 1, 0).framebuffer,
                  0u);
        RenderSurface bytes = renderer.device.makeRenderSurface(8, 8, SURFACE_FORMAT_RGBA8, true, 1, 0);
        EXPECT_NE(bytes.framebuffer, 0u);
        renderer.device.freeRenderSurface(bytes);
    }
    else if (label == "NoFramebufferBlit")
    {
        // Without the multisample extensions the maximum is 0: the warning, then texture buffers. (Mesa takes
        // EXT_framebuffer_object away with the blit; then the surface stays empty.)
        RenderSurface surface = renderer.device.makeRenderSurface(8, 8, SURFACE_FORMAT_RGBA8, true, 1, 4);
        int level = 0;
        EXPECT_STREQ(popMessage(&level, nullptr),
                     "GPU does not support desired multisampling quality for render target");
        EXPECT_EQ(surface.samples, 0);
        if (coreRenderer()->device.features.hasFramebufferObject)
        {
            EXPECT_TRUE(glIsTexture(surface.colorBuffers[0]));
        }
        else
        {
            EXPECT_EQ(surface.framebuffer, 0u);
        }
        renderer.device.freeRenderSurface(surface);
    }
    else if (label == "NoAnisotropicFilter")
    {
        renderer.bindShadowTexture(true);
    }
    else if (label == "Version14")
    {
        EXPECT_EQ(renderer.colorShader.program, SHADER_VARIANT_FIXED_FUNCTION_PROGRAM);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Driver, DriverOverride, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OverrideCase>& info) { return info.param.label; });

} // namespace
