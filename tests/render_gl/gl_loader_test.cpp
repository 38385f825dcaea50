// Entry-point loading on the real driver, with single entry points taken away through the lookup hook.

#include "engine/render/api/render_api.h"
#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/gl/gl_extensions.h"
#include "engine/render/gl/gl_proc_lookup.h"
#include "support/gl_test_window.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstring>

namespace
{

// The lookup hook is a plain function pointer and carries no data, so the name to withhold is
// passed through this variable. Null withholds nothing.
const char* removedName = nullptr;

GlProc lookupWithoutRemoved(const char* name)
{
    if (removedName != nullptr && std::strcmp(name, removedName) == 0)
        return nullptr;
    return defaultGlProcLookup(name);
}

class GlLoaderTest : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(window.ok()) << window.error(); }
    // Both the hook and the name outlive a test object, so they are reset here; otherwise the next
    // test would load with an entry point missing.
    void TearDown() override
    {
        setGlProcLookup(nullptr);
        removedName = nullptr;
    }

    GlTestWindow window;
    // Tests load into this same object several times, so each load has to overwrite what the
    // previous one found.
    GlFeatures features;
};

TEST_F(GlLoaderTest, MesaOffersTheShaderPathAndEveryExtension)
{
    ASSERT_TRUE(loadGlEntryPoints(features, getGlProcLookup()));
    // Levels are written as major times ten plus minor: 20 is OpenGL 2.0 and 14 is 1.4.
    EXPECT_EQ(features.featureLevel, 20);
    EXPECT_EQ(features.supportedLevel, 20);
    EXPECT_GE(features.majorVersion, 2);
    EXPECT_TRUE(features.hasFramebufferObject);
    EXPECT_TRUE(features.hasMultisampleBlit);
    EXPECT_TRUE(features.hasAnisotropicFilter);
    EXPECT_TRUE(features.hasS3tcCompression);
    EXPECT_TRUE(features.hasFloatTextures);
    EXPECT_TRUE(features.hasNpotTextures);
    EXPECT_NE(gl::UseProgram, nullptr);
    EXPECT_NE(gl::GenFramebuffersEXT, nullptr);
    EXPECT_NE(gl::BlitFramebufferEXT, nullptr);
    // The pointers are the driver's own functions: one works.
    GLuint buffer = 0;
    gl::GenBuffers(1, &buffer);
    EXPECT_NE(buffer, 0u);
    gl::DeleteBuffers(1, &buffer);
}

struct RemovedCase
{
    const char* name;
    int level;
    bool result;
};

TEST_F(GlLoaderTest, AMissingEntryPointStopsTheLevelAtItsGroup)
{
    // Each case removes one function of a version group, and the level stops at the version before
    // it: without glTexImage3D from 1.2 it is 11, even though the later groups are complete.
    // Loading succeeds from level 14 upwards, which is why the result turns true at the fourth
    // case.
    const RemovedCase cases[] = {
        {"glTexImage3D", 11, false},         // OpenGL 1.2
        {"glMultiTexCoord4sv", 12, false},   // OpenGL 1.3
        {"glWindowPos3sv", 13, false},       // OpenGL 1.4
        {"glGetBufferPointerv", 14, true},   // OpenGL 1.5: 2.0 is complete but cannot count
        {"glVertexAttribPointer", 15, true}, // OpenGL 2.0
    };
    setGlProcLookup(lookupWithoutRemoved);
    for (const RemovedCase& c : cases)
    {
        removedName = c.name;
        EXPECT_EQ(loadGlEntryPoints(features, getGlProcLookup()), c.result) << c.name;
        EXPECT_EQ(features.featureLevel, c.level) << c.name;
        EXPECT_EQ(features.supportedLevel, c.level) << c.name;
    }
}

TEST_F(GlLoaderTest, AnExtensionWithoutAllItsEntryPointsCountsAsAbsent)
{
    setGlProcLookup(lookupWithoutRemoved);
    // One missing function clears the flag of its own extension only. The load still succeeds, the
    // other extension keeps its flag, and the level stays at 20.
    removedName = "glGenerateMipmapEXT";
    EXPECT_TRUE(loadGlEntryPoints(features, getGlProcLookup()));
    EXPECT_FALSE(features.hasFramebufferObject);
    EXPECT_TRUE(features.hasMultisampleBlit);

    removedName = "glBlitFramebufferEXT";
    EXPECT_TRUE(loadGlEntryPoints(features, getGlProcLookup()));
    EXPECT_TRUE(features.hasFramebufferObject);
    EXPECT_FALSE(features.hasMultisampleBlit);
    EXPECT_EQ(features.featureLevel, 20);
}

TEST_F(GlLoaderTest, ImagingFunctionsCountOnlyWhenTheExtensionIsListed)
{
    setGlProcLookup(lookupWithoutRemoved);
    removedName = "glResetMinmax";
    // The outcome depends on the driver, so the expectation is worked out at run time. Where
    // imaging is listed, the missing function counts against the 1.2 group and the level stops at
    // 11; where it is not, the level still reaches 20. The pointer is null either way.
    const bool imaging = hasGlExtension("ARB_imaging");
    EXPECT_EQ(loadGlEntryPoints(features, getGlProcLookup()), !imaging);
    EXPECT_EQ(features.featureLevel, imaging ? 11 : 20);
    EXPECT_EQ(gl::ResetMinmax, nullptr);
}

TEST_F(GlLoaderTest, WithoutAnyLookupNothingBeyondOpenGl11IsFound)
{
    setGlProcLookup([](const char*) -> GlProc { return nullptr; });
    EXPECT_FALSE(loadGlEntryPoints(features, getGlProcLookup()));
    // The OpenGL 1.1 functions do not go through the lookup, so 11 is the lowest level and remains
    // even when each lookup fails.
    EXPECT_EQ(features.featureLevel, 11);
    EXPECT_FALSE(features.hasFramebufferObject);
    EXPECT_EQ(gl::ActiveTexture, nullptr);
    // The version and the plain extension flags come from the driver's strings, not from the lookup.
    EXPECT_GE(features.majorVersion, 2);
    EXPECT_TRUE(features.hasAnisotropicFilter);
}

TEST_F(GlLoaderTest, EntryPointsComeOnlyThroughTheLookupTheHostHandedOver)
{
    // The test window handed over the window library's lookup, as CoreRender does at start-up.
    EXPECT_NE(lookupGlProc("glActiveTexture"), nullptr);
    // The default lookup depends on the function handed over here, so without it even a name the
    // driver has is not found. Once it is handed back, the entry points must be loaded again,
    // because the failed load left the pointers without functions.
    setWindowProcLookup(nullptr);
    EXPECT_EQ(lookupGlProc("glActiveTexture"), nullptr);
    EXPECT_FALSE(loadGlEntryPoints(features, getGlProcLookup()));
    setWindowProcLookup(glfwGetProcAddress);
    EXPECT_TRUE(loadGlEntryPoints(features, getGlProcLookup()));
    EXPECT_NE(gl::ActiveTexture, nullptr);
}

} // namespace
