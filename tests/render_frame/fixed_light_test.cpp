// Below feature level 20 a frame sets up the first eight visible lights as OpenGL lights; their values are
// read back from GL.

#include "engine/render/api/render_core.h"
#include "engine/render/gl/gl_extensions.h"
#include "engine/render/gl/gl_headers.h"
#include "engine/render/renderer/renderer.h"
#include "frame_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Starts at shader level 0, for which the core reports feature level 14. The camera stands at z =
// 10 and looks down -z, so lights placed at z = -5 are in view.
class FixedLightTest : public FrameTest
{
  protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        start(0);
        ASSERT_EQ(getFeatureLevel(), 14);
        camera_ = addCamera(loadPipeline("empty", ""));
        setNodeTransform(camera_, 0, 0, 10, 0, 0, 0, 1, 1, 1);
    }

    // A light 15 units in front of the camera, told apart by its red component.
    NodeHandle addVisibleLight(float red, float cone = 90.0f)
    {
        const NodeHandle light = addLightNode(1, "lamp", 0, "LIT", "SHADOW");
        setNodeTransform(light, 0, 0, -5, 0, 0, 0, 1, 1, 1);
        setNodeParamf(light, 501, 2.0f);
        setNodeParamf(light, 502, cone);
        setNodeParamf(light, 503, red);
        return light;
    }

    static float lightValue(int index, GLenum name, int component = 0)
    {
        // OpenGL leaves the array alone when it refuses a query, so -1 in a result means nothing
        // was read. A cut-off or attenuation fills one value and a spot direction three;
        // components beyond those also stay -1.
        GLfloat values[4] = {-1, -1, -1, -1};
        glGetLightfv(GL_LIGHT0 + index, name, values);
        return values[component];
    }

    NodeHandle camera_ = 0;
};

TEST_F(FixedLightTest, ConeIntensityAndRadiusBecomeCutOffExponentAndAttenuation)
{
    const NodeHandle cone = addVisibleLight(0.5f);
    setNodeParamf(cone, 510, 0.0f); // intensity 0: k is held at 0.01
    setNodeParamf(cone, 504, 0.9f);
    addVisibleLight(0.25f, 180.0f);
    addVisibleLight(0.125f, 20.0f); // cut-off 10: the exponent would be about 300
    // GL holds errors until they are asked for, so older ones are cleared here and the check after
    // the frame speaks for that frame alone. GL refuses a spot exponent above 128.
    while (glGetError() != GL_NO_ERROR)
    {
    }

    EXPECT_TRUE(render(camera_));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); // no refused value was sent
    EXPECT_EQ(coreRenderer()->fixedLightMask, 7u);

    EXPECT_FLOAT_EQ(lightValue(0, GL_SPOT_CUTOFF), 45.0f);
    // The expected exponents fit 4.6 / -ln(cos(cut-off)): 4.6 / 0.3466 = 13.27 at 45 degrees and
    // 4.6 / 0.0153, about 300, at 10 degrees.
    EXPECT_NEAR(lightValue(0, GL_SPOT_EXPONENT), 13.27f, 0.005f);
    // The constant term is 1 / k, so k = 0.01 gives 100 where a k of 0 would divide by zero. The
    // light with no intensity set reads 1 / 1.3 further down.
    EXPECT_NEAR(lightValue(0, GL_CONSTANT_ATTENUATION), 100.0f, 1e-3f);
    EXPECT_FLOAT_EQ(lightValue(0, GL_LINEAR_ATTENUATION), 0.0f);
    EXPECT_NEAR(lightValue(0, GL_QUADRATIC_ATTENUATION), 0.25f, 1e-6f);
    EXPECT_FLOAT_EQ(lightValue(0, GL_DIFFUSE, 0), 0.5f);
    EXPECT_FLOAT_EQ(lightValue(0, GL_DIFFUSE, 3), 1.0f);
    EXPECT_FLOAT_EQ(lightValue(0, GL_SPECULAR, 0), 0.6f);
    EXPECT_FLOAT_EQ(lightValue(0, GL_SPECULAR, 1), 1.0f); // 0.9 * 1.2 held at 1
    // The alpha is scaled by 1.2 as well, but it is not held at 1.
    EXPECT_FLOAT_EQ(lightValue(0, GL_SPECULAR, 3), 1.2f);
    EXPECT_FLOAT_EQ(lightValue(0, GL_AMBIENT, 0), 0.0f);
    // Positions and directions are stored in eye space: the camera's view was loaded first.
    EXPECT_FLOAT_EQ(lightValue(0, GL_POSITION, 2), -15.0f);
    EXPECT_FLOAT_EQ(lightValue(0, GL_POSITION, 3), 1.0f);
    EXPECT_FLOAT_EQ(lightValue(0, GL_SPOT_DIRECTION, 2), -1.0f);

    // Cut-off 180 and the too-large exponent keep 8.0.
    EXPECT_FLOAT_EQ(lightValue(1, GL_SPOT_CUTOFF), 180.0f);
    EXPECT_FLOAT_EQ(lightValue(1, GL_SPOT_EXPONENT), 8.0f);
    EXPECT_NEAR(lightValue(1, GL_CONSTANT_ATTENUATION), 1.0f / 1.3f, 1e-6f);
    EXPECT_FLOAT_EQ(lightValue(2, GL_SPOT_CUTOFF), 10.0f);
    EXPECT_FLOAT_EQ(lightValue(2, GL_SPOT_EXPONENT), 8.0f);
}

TEST_F(FixedLightTest, FirstEightVisibleLightsInQueueOrderCulledOnesUseNone)
{
    // Reds run from 0.1 to 0.9, so the diffuse red of a GL light tells which node filled it; the
    // ninth must find no place.
    for (int i = 0; i < 9; ++i)
    {
        addVisibleLight(0.1f * (i + 1));
        if (i == 2)
        {
            // Stands behind the camera and joins after the third light. Had it taken a place,
            // GL_LIGHT3 would read 0.95 and not 0.4.
            const NodeHandle behind = addLightNode(1, "behind", 0, "LIT", "SHADOW");
            setNodeTransform(behind, 0, 0, 50, 0, 0, 0, 1, 1, 1);
            setNodeParamf(behind, 501, 1.0f);
            setNodeParamf(behind, 503, 0.95f);
        }
    }
    EXPECT_TRUE(render(camera_));
    EXPECT_EQ(coreRenderer()->fixedLightMask, 255u);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(lightValue(i, GL_DIFFUSE, 0), 0.1f * (i + 1), 1e-6f) << "GL_LIGHT" << i;
}

TEST_F(FixedLightTest, ForwardLoopIsSkippedAndDeferredLoopStillRunsBelowLevel20)
{
    addVisibleLight(1.0f);
    const NodeHandle cam = addCamera(loadPipeline("loops", R"(<Stage id="s">
        <DoForwardLightLoop /></Stage>)"));
    setNodeTransform(cam, 0, 0, 10, 0, 0, 0, 1, 1, 1);
    // bindStamp shows whether a loop did any work: it must stand still over the forward loop and
    // rise by one over the deferred loop with this one light.
    unsigned before = coreRenderer()->bindStamp;
    EXPECT_TRUE(render(cam));
    EXPECT_EQ(coreRenderer()->bindStamp, before);

    const NodeHandle deferred = addCamera(loadPipeline("deferred", R"(<Stage id="s">
        <DoDeferredLightLoop /></Stage>)"));
    setNodeTransform(deferred, 0, 0, 10, 0, 0, 0, 1, 1, 1);
    before = coreRenderer()->bindStamp;
    EXPECT_TRUE(render(deferred));
    EXPECT_EQ(coreRenderer()->bindStamp, before + 1);
}

TEST_F(FixedLightTest, OverlayColourIsTheVertexColourWithoutShaders)
{
    const ResourceHandle m = flatMaterial("flat");
    showOverlayRect(0, 0, 1, 1, 0, 1, 1, m, 0);
    // The clear leaves black, so the cyan read back comes from the overlay's own colour.
    const NodeHandle cam = addCamera(loadPipeline("overlays", R"(<Stage id="s">
        <ClearTarget colBuf0="true" depthBuf="true" col_A="1" /><DrawOverlays context="FLAT" /></Stage>)"));
    EXPECT_TRUE(render(cam));
    EXPECT_EQ(pixel(32, 32), (Rgba{0, 255, 255, 255}));
}

} // namespace
