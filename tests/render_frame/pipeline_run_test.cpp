// Renderer::render through pipelines: targets and their resolve, skipped stages, the frame set-up, the
// commands' entry steps, and what is left behind for the next frame.

#include "engine/render/api/render_core.h"
#include "engine/render/core/engine_config.h"
#include "engine/render/core/stat_manager.h"
#include "engine/render/gl/gl_headers.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/resource/material_resource.h"
#include "engine/render/resource/pipeline_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/scene/camera_node.h"
#include "frame_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Shared by the tests that need an off-screen target. Each of them sets OptRenderTargetSamples to
// 4 before it loads a pipeline with this setup, because the target's sample count is already fixed
// when the first test looks at the freshly loaded record.
const char* const kMultisampledTarget =
    R"(<RenderTarget id="MS" depthBuf="true" numColBufs="1" maxSamples="4" />)";

// Most tests take the same path: load a pipeline from text, add a camera that uses it, render one
// or more frames, then compare back buffer pixels, target pixels or the renderer's own fields.
// Expected colours are picked so that each possible source (a fill, a skipped stage, an earlier
// frame) would leave a different one.
class PipelineRunTest : public FrameTest
{
  protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        start(2);
    }

    // Fills the back buffer with one colour outside any pipeline.
    static void fillBackBuffer(float r, float g, float b)
    {
        // glClear writes to whatever framebuffer is bound, so the back buffer has to be bound
        // first; otherwise the colour could land in a target used by an earlier frame.
        coreRenderer()->device.bindRenderSurface(nullptr);
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // Reads colour buffer 0 of the named target and returns its centre pixel. For a 64 x 64 image
    // the offset is (32 * 64 + 32) * 4 = 8320. The byte vector holds kSize x kSize pixels of four
    // channels, so a target larger than that does not fit.
    static Rgba targetPixel(ResourceHandle pipelineHandle, const char* target)
    {
        std::vector<unsigned char> bytes(kSize * kSize * 4);
        int width = 0, height = 0, components = 0;
        // EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns void.
        // If the call fails without writing anything, width and height stay 0 and the result is
        // the first, zeroed pixel.
        EXPECT_TRUE(getPipelineRenderTargetData(pipelineHandle, target, 0, &width, &height, &components,
                                                bytes.data(), -static_cast<int>(bytes.size())));
        const unsigned char* p = &bytes[((height / 2) * width + width / 2) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

TEST_F(PipelineRunTest, MultisampledTargetIsClearedAndResolvedWhenSwitchedBack)
{
    setOption(OptRenderTargetSamples, 4);
    const ResourceHandle p = loadPipeline("ms", R"(<Stage id="s">
        <SwitchTarget target="MS" />
        <ClearTarget colBuf0="true" depthBuf="true" col_R="0.25" col_G="0.5" col_B="1" col_A="1" />
        <SwitchTarget target="" />
        <ClearTarget colBuf0="true" col_G="1" col_A="1" />
    </Stage>)",
                                          kMultisampledTarget);
    ASSERT_EQ(pipeline(p)->findRenderTarget("MS")->samples, 4);
    // A framebuffer of its own for the samples means that the colours read back further down
    // depend on the resolve having run.
    ASSERT_NE(pipeline(p)->findRenderTarget("MS")->multisampleSurface.framebuffer, 0u);
    const NodeHandle cam = addCamera(p);

    EXPECT_TRUE(render(cam));
    // Channels are scaled by 255 and rounded: 0.25 gives 63.75, so 64, and 0.5 gives 127.5, so
    // 128.
    EXPECT_EQ(targetPixel(p, "MS"), (Rgba{64, 128, 255, 255}));
    // Switching back to no target draws into the back buffer again.
    EXPECT_EQ(pixel(10, 10), (Rgba{0, 255, 0, 255}));
}

TEST_F(PipelineRunTest, TargetCurrentAtTheEndIsResolvedAndNotKeptForTheNextFrame)
{
    setOption(OptRenderTargetSamples, 4);
    // The queue stops with MS still current and still bound to the albedoMap sampler, so no later
    // command triggers the resolve or drops the binding; the end of the frame has to do both.
    const ResourceHandle p = loadPipeline("ends-on-target", R"(<Stage id="s">
        <SwitchTarget target="MS" />
        <ClearTarget colBuf0="true" col_R="1" col_A="1" />
        <BindBuffer sampler="albedoMap" sourceRT="MS" bufIndex="0" />
    </Stage>)",
                                          kMultisampledTarget);
    const NodeHandle cam = addCamera(p);
    EXPECT_TRUE(render(cam));
    EXPECT_EQ(targetPixel(p, "MS"), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(coreRenderer()->currentTarget, nullptr);
    EXPECT_TRUE(coreRenderer()->targetSamplers.empty());

    // The pipeline is reloaded (its targets are new records) and another frame switches targets: nothing
    // may reach the records of the old load.
    ASSERT_TRUE(unloadResource(p));
    // The whole pipeline text is put together here so that it can be loaded into the existing
    // handle p, which the camera already uses. It clears to blue where the first load cleared to
    // red.
    const std::string text = std::string("<Pipeline><Setup>") + kMultisampledTarget +
                             R"(</Setup><CommandQueue><Stage id="s"><SwitchTarget target="MS" />
                             <ClearTarget colBuf0="true" col_B="1" col_A="1" /><SwitchTarget target="" />
                             </Stage></CommandQueue></Pipeline>)";
    // The length passed includes the terminating zero.
    ASSERT_TRUE(loadResource(p, text.c_str(), static_cast<int>(text.size()) + 1));
    EXPECT_TRUE(render(cam));
    // Red here would mean that the frame, or the read-back, still used the target of the first
    // load.
    EXPECT_EQ(targetPixel(p, "MS"), (Rgba{0, 0, 255, 255}));
}

TEST_F(PipelineRunTest, NoEnabledStageDrawsNothingButSetsUpTheFrame)
{
    // Both spellings, "false" and "0", must switch a stage off. Red or green in the back buffer
    // would tell which of the two stages ran.
    const ResourceHandle p = loadPipeline("off", R"(<Stage id="a" enabled="false">
        <ClearTarget colBuf0="true" col_R="1" col_A="1" /></Stage>
        <Stage id="b" enabled="0"><ClearTarget colBuf0="true" col_G="1" col_A="1" /></Stage>)");
    const NodeHandle cam = addCamera(p);
    // The camera stands at z = 10, so the view matrix, its inverse, moves the world by -10 along
    // z. OpenGL stores matrices by column, which puts that value in element 14, checked at the
    // end.
    setNodeTransform(cam, 0, 0, 10, 0, 0, 0, 1, 1, 1);
    // The mode is deliberately not the one expected in the GL state below: FOG_LINEAR goes in and
    // GL_EXP must come out.
    setEnvironment(0, 0, 0, 0.1f, 0.2f, 0.3f, 0.5f, FOG_LINEAR);
    fillBackBuffer(0, 0, 1);
    updateSceneGraph();

    EXPECT_TRUE(render(cam));
    EXPECT_EQ(pixel(32, 32), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(coreRenderer()->currentCamera, camera(cam));
    // A frame in which no stage runs still counts as a rendered frame.
    EXPECT_EQ(coreRenderer()->renderCount, 1u);

    // Fog: the colour with the density in the alpha place, exponential whatever the mode.
    GLfloat fog[4] = {0, 0, 0, 0};
    glGetFloatv(GL_FOG_COLOR, fog);
    EXPECT_FLOAT_EQ(fog[2], 0.3f);
    EXPECT_FLOAT_EQ(fog[3], 0.5f);
    GLfloat density = 0;
    glGetFloatv(GL_FOG_DENSITY, &density);
    EXPECT_FLOAT_EQ(density, 0.5f);
    GLint mode = 0;
    glGetIntegerv(GL_FOG_MODE, &mode);
    EXPECT_EQ(mode, GL_EXP);
    // The frame ends with the camera's matrices loaded.
    GLfloat modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    EXPECT_FLOAT_EQ(modelview[14], -10.0f);
}

TEST_F(PipelineRunTest, NullCameraAndCamerasWithoutPipeline)
{
    const NodeHandle group = addGroupNode(1, "g");
    const ResourceHandle p = loadPipeline("p", "");
    const NodeHandle cam = addCamera(p);
    // This frame gives currentCamera a value, so the null check after the failed call shows that
    // the call cleared it.
    EXPECT_TRUE(render(cam));

    EXPECT_FALSE(coreRenderer()->render(nullptr));
    EXPECT_EQ(coreRenderer()->currentCamera, nullptr);
    EXPECT_FALSE(render(0));
    // A valid node that is not a camera is refused just like the handle 0.
    EXPECT_FALSE(render(group));
    // The three refused calls leave the count at the one good frame.
    EXPECT_EQ(coreRenderer()->renderCount, 1u);

    // The last rendered camera is kept for the frame's later passes, but not past its node.
    EXPECT_TRUE(render(cam));
    EXPECT_EQ(coreRenderer()->currentCamera, camera(cam));
    removeNode(cam);
    // currentCamera is a plain pointer to the node, so it must be cleared on removal or it would
    // dangle.
    EXPECT_EQ(coreRenderer()->currentCamera, nullptr);

    // Without a pipeline (or in the debug view) the debug view stands in, and the frame counts.
    const NodeHandle bare = addCameraNode(1, "bare", 0);
    EXPECT_TRUE(render(bare));
    setOption(OptDebugView, 1);
    EXPECT_TRUE(render(addCamera(p)));
    // Four frames succeeded: two with the first camera, one with the bare camera and one in the
    // debug view.
    EXPECT_EQ(coreRenderer()->renderCount, 4u);
}

TEST_F(PipelineRunTest, CameraOutputTextureWithoutSurfaceDrawsIntoTheBackBuffer)
{
    setOption(OptRenderTargetSamples, 4);
    const ResourceHandle p = loadPipeline("out", R"(<Stage id="s">
        <SwitchTarget target="MS" /><SwitchTarget target="" />
        <ClearTarget colBuf0="true" col_R="1" col_G="1" col_A="1" /></Stage>)",
                                          kMultisampledTarget);
    const NodeHandle cam = addCamera(p);
    const ResourceHandle texture = createTexture("mirror", 32, 32, 1905);
    ASSERT_TRUE(setNodeParami(cam, 601, texture));
    EXPECT_TRUE(setNodeParami(cam, 602, 0));
    fillBackBuffer(0, 0, 0);
    EXPECT_TRUE(render(cam));
    // The fill was black, so yellow can only come from the pipeline's clear. It shows that
    // switching to MS and back ends at the back buffer even though the camera has an output
    // texture set.
    EXPECT_EQ(pixel(5, 5), (Rgba{255, 255, 0, 255}));
}

TEST_F(PipelineRunTest, SetUniformChangesTheMaterialAndDisabledStagesKeepTheirs)
{
    const ResourceHandle m =
        loadText(RESOURCE_MATERIAL, "m",
                 "<Material><Uniform name=\"tint\" a=\"1\" b=\"1\" c=\"1\" d=\"1\" /></Material>");
    // Three things are tried at once: a uniform that exists, a material name that was never
    // loaded, which must not make the frame fail, and a disabled stage. Each writes a different
    // value to a, so the result shows which command took effect.
    const ResourceHandle p = loadPipeline("u", R"(<Stage id="on" link="m">
        <SetUniform material="m" uniform="tint" a="0.5" b="2" c="3" d="4" />
        <SetUniform material="missing" uniform="tint" a="9" /></Stage>
        <Stage id="off" enabled="false"><SetUniform material="m" uniform="tint" a="7" /></Stage>)");
    const NodeHandle cam = addCamera(p);
    EXPECT_TRUE(render(cam));
    const MaterialResource* material = resourceAs<MaterialResource>(coreResourceManager()->resolve(m));
    // Still one uniform: the command overwrites the existing entry and does not append a second
    // one.
    ASSERT_EQ(material->uniforms.size(), 1u);
    EXPECT_FLOAT_EQ(material->uniforms[0].a, 0.5f);
    EXPECT_FLOAT_EQ(material->uniforms[0].d, 4.0f);
    // The link of the last stage run stays current after the frame.
    EXPECT_EQ(coreRenderer()->currentStageLink, material);
}

TEST_F(PipelineRunTest, SceneCommandsRaiseTheStampAsTheirPassesSay)
{
    // Four scene commands, of which the first two always make a pass; the other two depend on the
    // shadow level and the fog mode set for each row.
    const ResourceHandle p = loadPipeline("scene", R"(<Stage id="s">
        <DrawGeometry context="AMBIENT" /><DrawGeometry2 context="A" /><DrawGeometry3 context="B" />
        <DrawGeometry context="FOG" /></Stage>)");
    const NodeHandle cam = addCamera(p);
    ASSERT_EQ(coreRenderer()->fogMode, FOG_NONE); // before any setEnvironment: no fog

    struct Row
    {
        int shadowLevel;
        int fogMode;
        unsigned raised; // DrawGeometry and DrawGeometry2 always; DrawGeometry3 at level 1; FOG with fog
    };
    // The last row adds up as 1 + 1 + 1 + 1 = 4. The row with level 2 expects only 2, which shows
    // that DrawGeometry3 runs at exactly level 1 and not from level 1 upwards.
    const Row rows[] = {{0, FOG_NONE, 2}, {1, FOG_NONE, 3}, {2, FOG_NONE, 2}, {1, FOG_EXPONENTIAL, 4}};
    for (const Row& row : rows)
    {
        setRenderCoreShadowLevel(row.shadowLevel);
        setEnvironment(0, 0, 0, 0, 0, 0, 0.1f, row.fogMode);
        // The stamp keeps growing from frame to frame, so only the difference across one render
        // call is compared.
        const unsigned before = coreRenderer()->bindStamp;
        EXPECT_TRUE(render(cam));
        EXPECT_EQ(coreRenderer()->bindStamp - before, row.raised) << "shadow level " << row.shadowLevel;
    }
    setRenderCoreShadowLevel(0);

    // Without a current camera the passes do nothing.
    coreRenderer()->currentCamera = nullptr;
    const unsigned before = coreRenderer()->bindStamp;
    // The passes are called directly because render would make a camera current again.
    coreRenderer()->drawGeometry2("A", "", 0, -1);
    coreRenderer()->drawGeometry("A", "", 0, -1);
    EXPECT_EQ(coreRenderer()->bindStamp, before);
}

TEST_F(PipelineRunTest, LightLoopsVisitTheVisibleLightsAndLeaveNoLightCurrent)
{
    const ResourceHandle p = loadPipeline("loops", R"(<Stage id="s">
        <DoForwardLightLoop /><DoDeferredLightLoop /></Stage>)");
    const NodeHandle cam = addCamera(p);
    const NodeHandle seen = addLightNode(1, "seen", 0, "LIT", "SHADOW");
    // The two lights lie on opposite sides of the camera, which looks along negative z: this one
    // at -5, the other at +50.
    setNodeTransform(seen, 0, 0, -5, 0, 0, 0, 1, 1, 1);
    setNodeParamf(seen, 501, 2.0f);
    const NodeHandle behind = addLightNode(1, "behind", 0, "LIT", "SHADOW");
    setNodeTransform(behind, 0, 0, 50, 0, 0, 0, 1, 1, 1);
    setNodeParamf(behind, 501, 1.0f);

    // Read with true and the result dropped, so that light passes counted earlier do not add to
    // the one expected below.
    getStat(StatLightPasses, true);
    const unsigned before = coreRenderer()->bindStamp;
    EXPECT_TRUE(render(cam));
    // One stamp per light and loop; only the forward loop's visible light counts (the deferred loop finds no
    // material to bind).
    EXPECT_EQ(coreRenderer()->bindStamp - before, 4u);
    EXPECT_FLOAT_EQ(getStat(StatLightPasses, true), 1.0f);
    EXPECT_EQ(coreRenderer()->currentLight, nullptr);
    // A scissor rectangle left enabled would also clip the clears and draws of the next frame.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(PipelineRunTest, OcclusionCullingRegistersOneSetPerCamera)
{
    const ResourceHandle p = loadPipeline("p", "");
    const NodeHandle a = addCamera(p);
    const NodeHandle b = addCamera(p);
    EXPECT_EQ(getNodeParami(a, 610), 0);
    EXPECT_TRUE(setNodeParami(a, 610, 1));
    // Switching on twice must not take a second set: if it did, camera b would get set 2 instead
    // of 1 below.
    EXPECT_TRUE(setNodeParami(a, 610, 1));
    EXPECT_EQ(camera(a)->occlusionSet, 0);
    EXPECT_EQ(getNodeParami(a, 610), 1);
    // A non-zero value other than 1 switches culling on as well.
    EXPECT_TRUE(setNodeParami(b, 610, 5));
    EXPECT_EQ(camera(b)->occlusionSet, 1);
    EXPECT_TRUE(setNodeParami(a, 610, 0));
    EXPECT_EQ(getNodeParami(a, 610), 0);
    EXPECT_EQ(camera(a)->occlusionSet, -1);
    // The freed set is the next one handed out; removing a camera frees its set.
    EXPECT_EQ(coreRenderer()->allocOcclusionSet(), 0);
    removeNode(b);
    // Set 0 is still held by the direct call above, so getting 1 proves that removing camera b
    // gave its set back.
    EXPECT_EQ(coreRenderer()->allocOcclusionSet(), 1);
}

} // namespace
