// The renderer's state that needs no GL context: initial values and the bookkeeping lists.

#include "engine/render/api/render_core.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/scene/scene_manager.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// A renderer over a core's modules and managers and a device of its own, never started.
struct UnstartedRenderer
{
    // Members are built in the order they are declared and destroyed in reverse. The renderer
    // takes the device and two objects reached through the core, so it has to stay last: it is
    // built after them and goes before them.
    RenderCore core{false};
    RenderDevice device;
    Renderer renderer{device, core, *core.resourceManager, *core.sceneManager};
};

TEST(RendererState, FieldsThePassesReadStartInitialised)
{
    const UnstartedRenderer unstarted;
    const Renderer& renderer = unstarted.renderer;
    EXPECT_EQ(renderer.fogMode, FOG_NONE);
    // In a 4 x 4 matrix stored as 16 floats, i % 5 == 0 picks the indices 0, 5, 10 and 15, the
    // diagonal, so this expects the identity.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(renderer.overlayTransform.m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    for (float distance : renderer.splitDistances)
        EXPECT_EQ(distance, 0.0f);
    // A diagonal that sums to 4 is what an identity gives; the other twelve elements are not
    // looked at.
    for (const Matrix4& split : renderer.splitMatrices)
        EXPECT_EQ(split.m[0] + split.m[5] + split.m[10] + split.m[15], 4.0f);
    EXPECT_EQ(renderer.currentStageLink, nullptr);
    EXPECT_EQ(renderer.currentCamera, nullptr);
    EXPECT_EQ(renderer.boundShader(), nullptr);
    EXPECT_EQ(renderer.device.currentSurface, nullptr);
    EXPECT_EQ(renderer.bindStamp, 1u);
    EXPECT_FLOAT_EQ(renderer.fogColor.x, 0.7f);
    EXPECT_FLOAT_EQ(renderer.fogDensity, 0.04f);
    EXPECT_EQ(renderer.device.viewportWidth, 320);
    EXPECT_EQ(renderer.device.viewportHeight, 240);
}

TEST(RendererState, SamplerBindingsAreKeyedByTheirCutName)
{
    UnstartedRenderer unstarted;
    Renderer& renderer = unstarted.renderer;
    RenderSurface first;
    RenderSurface second;
    renderer.bindTargetSampler(&first, "buf0", 0);
    renderer.bindTargetSampler(&second, "buf0", 2);
    // The second call used the name already in the list, so it replaced surface and index in place
    // instead of adding an entry.
    ASSERT_EQ(renderer.targetSamplers.size(), 1u);
    EXPECT_EQ(renderer.targetSamplers[0].surface, &second);
    EXPECT_EQ(renderer.targetSamplers[0].bufferIndex, 2);

    const std::string longName(70, 'n');
    renderer.bindTargetSampler(&first, longName.c_str(), 32);
    ASSERT_EQ(renderer.targetSamplers.size(), 2u);
    EXPECT_EQ(renderer.targetSamplers[1].name, std::string(63, 'n'));
    // The stored name is the cut one, so the full name does not find it again.
    renderer.bindTargetSampler(&first, longName.c_str(), 32);
    // The 70-character name is compared with the stored 63 characters and differs, so one more
    // entry is appended: 1 + 1 + 1 = 3.
    EXPECT_EQ(renderer.targetSamplers.size(), 3u);
}

TEST(RendererState, OcclusionSetsReuseFreedSlots)
{
    UnstartedRenderer unstarted;
    Renderer& renderer = unstarted.renderer;
    EXPECT_EQ(renderer.allocOcclusionSet(), 0);
    EXPECT_EQ(renderer.allocOcclusionSet(), 1);
    EXPECT_EQ(renderer.allocOcclusionSet(), 2);
    renderer.freeOcclusionSet(0);
    renderer.freeOcclusionSet(7);  // outside the list: ignored
    renderer.freeOcclusionSet(-1); // likewise
    // The freed slot 0 is handed out first. Slots 1 and 2 are still taken, so the next number is
    // 3, which also shows that freeing 7 and -1 changed nothing.
    EXPECT_EQ(renderer.allocOcclusionSet(), 0);
    EXPECT_EQ(renderer.allocOcclusionSet(), 3);
}

TEST(RenderDeviceSizes, TextureLevelBytesPerFormat)
{
    struct Case
    {
        int format;
        int width;
        int height;
        int bytes;
    };
    // DXT sizes count 4 x 4 blocks, rounded up: 5 x 5 in DXT1 is 2 x 2 blocks of 8 bytes, 32 in
    // all, and 1 x 1 in DXT5 still takes one block of 16. The other known formats are width x
    // height x bytes per texel, such as 3 x 7 x 1 = 21. The last two rows expect 0 for their
    // format numbers.
    const Case cases[] = {
        {formats::TEXTURE_FORMAT_DXT1, 5, 5, 32},
        {formats::TEXTURE_FORMAT_DXT5, 1, 1, 16},
        {formats::TEXTURE_FORMAT_DXT3, 8, 4, 32},
        {formats::TEXTURE_FORMAT_LUMINANCE8, 3, 7, 21},
        {formats::TEXTURE_FORMAT_BGR8, 2, 2, 12},
        {formats::TEXTURE_FORMAT_RGBX8, 2, 2, 16},
        {formats::TEXTURE_FORMAT_RGBA16F, 2, 2, 32},
        {formats::TEXTURE_FORMAT_RGBA32F, 2, 2, 64},
        {1899, 4, 4, 0},
        {1912, 4, 4, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RenderDevice::textureDataSize(c.format, c.width, c.height), c.bytes) << c.format;
}

} // namespace
