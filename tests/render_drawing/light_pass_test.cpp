// The forward light loop through a pipeline of ClearTarget, DrawGeometry and DoForwardLightLoop over a ground
// plane, a box and a spot light: the cone is lit, the box's shadow falls where the light puts it, also with
// four splits while the camera moves through them; and the light occlusion test.

#include "drawing_fixture.h"

#include "engine/render/api/render_core.h"
#include "engine/render/core/stat_manager.h"
#include "engine/render/gl/gl_headers.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/scene/camera_node.h"
#include "engine/render/scene/light_node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace drawing_test;

namespace
{

// In the box's shadow: the light at (-3, 4, 0) throws the top of the unit box onto x from 0.33 to 1.67.
const Vec3 kShadowed(1.1f, 0.0f, 0.0f);
// Lit: inside the cone, beside the shadow and beyond its far end.
const Vec3 kBesideShadow(1.1f, 0.0f, 1.2f);
const Vec3 kBeyondShadow(2.2f, 0.0f, 0.0f);
// Outside the cone (25 degrees off its axis, the cone's half angle is 20).
const Vec3 kOutsideCone(-1.5f, 0.0f, 1.5f);

const int kAmbient = 3 * 26; // the ambient pass's grey 0.1 in each channel

class LightPassTest : public DrawingTest
{
  protected:
    // The camera 'distance' back from the shadowed point, looking down at it at 45 degrees.
    void placeCamera(NodeHandle cameraHandle, float distance)
    {
        const float offset = distance * 0.70710678f;
        setNodeTransform(cameraHandle, kShadowed.x, offset, offset, -45.0f, 0.0f, 0.0f, 1, 1, 1);
    }

    // The light loop renders the light's shadow map itself, right before the light's pass.
    void renderWithShadows(NodeHandle cameraHandle, NodeHandle)
    {
        ASSERT_TRUE(render(cameraHandle));
    }
};

TEST_F(LightPassTest, SpotLightLightsItsConeAndTheBoxShadowsTheGroundAwayFromTheLight)
{
    addGroundAndBox();
    const NodeHandle spot = addSpotLight(1);
    const NodeHandle cam = addCamera(kForwardPipeline, 1.0f, 100.0f);
    placeCamera(cam, 10.0f);
    updateSceneGraph();
    ASSERT_NEAR(light(spot)->direction().x, 0.6f, 1e-3f);
    ASSERT_NEAR(light(spot)->direction().y, -0.8f, 1e-3f);

    getStat(StatLightPasses, true);
    renderWithShadows(cam, spot);
    EXPECT_EQ(getStat(StatLightPasses, true), 1.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const Rgb shadowed = pixelAt(cam, kShadowed);
    const Rgb beside = pixelAt(cam, kBesideShadow);
    const Rgb beyond = pixelAt(cam, kBeyondShadow);
    const Rgb unlit = pixelAt(cam, kOutsideCone);
    EXPECT_NEAR(brightness(unlit), kAmbient, 6);
    EXPECT_GT(brightness(beside), kAmbient + 150);
    EXPECT_GT(brightness(beyond), kAmbient + 150);
    EXPECT_NEAR(brightness(shadowed), kAmbient, 6);

    // Without shadows the same point is lit: the darkness came from the map.
    ASSERT_TRUE(
        setNodeParami(cam, CAMERA_PARAM_PIPELINE, resource(RESOURCE_PIPELINE, kForwardNoShadowsPipeline)));
    ASSERT_TRUE(render(cam));
    EXPECT_GT(brightness(pixelAt(cam, kShadowed)), kAmbient + 150);
    EXPECT_NEAR(brightness(pixelAt(cam, kOutsideCone)), kAmbient, 6);
}

TEST_F(LightPassTest, ShadowStaysInPlaceWhileTheCameraMovesThroughFourSplits)
{
    addGroundAndBox();
    const NodeHandle spot = addSpotLight(4);
    const NodeHandle cam = addCamera(kForwardPipeline, 1.0f, 100.0f);
    const NodeHandle noShadowCam = addCamera(kForwardNoShadowsPipeline, 1.0f, 100.0f);
    std::set<int> splitsSeen;
    for (float distance : {1.3f, 2.0f, 4.0f, 8.0f})
    {
        SCOPED_TRACE(distance);
        placeCamera(cam, distance);
        placeCamera(noShadowCam, distance);
        renderWithShadows(cam, spot);
        // The shadowed point lies on the camera's axis, at the view depth 'distance'.
        int split = 0;
        while (split < 3 && distance >= coreRenderer()->splitDistances[split + 1])
            ++split;
        splitsSeen.insert(split);
        EXPECT_NEAR(brightness(pixelAt(cam, kShadowed)), kAmbient, 6) << "split " << split;
        ASSERT_TRUE(render(noShadowCam));
        EXPECT_GT(brightness(pixelAt(noShadowCam, kShadowed)), kAmbient + 150) << "split " << split;
    }
    EXPECT_EQ(splitsSeen, (std::set<int>{0, 1, 2, 3}));
}

class LightOcclusionTest : public DrawingTest
{
  protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        spot_ = addSpotLight(0);
        cam_ = addCamera(kForwardPipeline, 1.0f, 100.0f);
        updateSceneGraph();
        coreRenderer()->currentCamera = camera(cam_);
        coreRenderer()->device.bindRenderSurface(nullptr);
        Renderer::loadCameraMatrices(*camera(cam_));
    }
    void TearDown() override
    {
        coreRenderer()->currentCamera = nullptr;
        DrawingTest::TearDown();
    }

    // The depth buffer at the given value: 0 hides everything drawn behind it, 1 nothing.
    static void clearDepth(double depth)
    {
        glClearDepth(depth);
        glClear(GL_DEPTH_BUFFER_BIT);
        glClearDepth(1.0);
    }

    NodeHandle spot_ = 0;
    NodeHandle cam_ = 0;
};

TEST_F(LightOcclusionTest, FirstSightDrawsUntestedThenEachFrameTestsOnceAgainstTheDepth)
{
    Renderer& renderer = *coreRenderer();
    LightNode& lamp = *light(spot_);
    // The camera looks at the light's volume from outside it.
    setNodeTransform(cam_, 0.0f, 2.0f, 12.0f, 0, 0, 0, 1, 1, 1);
    updateSceneGraph();
    Renderer::loadCameraMatrices(*camera(cam_));
    clearDepth(0.0);

    renderer.renderCount = 5;
    EXPECT_TRUE(renderer.lightPassesOcclusionTest(lamp, 2)) << "a new query is not tested";
    ASSERT_EQ(lamp.occlusionQueries().size(), 3u);
    EXPECT_NE(lamp.occlusionQueries()[2], 0u);
    EXPECT_EQ(lamp.lastVisibleFrames()[2], 0u);

    renderer.renderCount = 6;
    EXPECT_FALSE(renderer.lightPassesOcclusionTest(lamp, 2)) << "the volume is behind everything";
    EXPECT_EQ(lamp.lastVisibleFrames()[2], 6u);
    EXPECT_TRUE(renderer.lightPassesOcclusionTest(lamp, 2)) << "tested once per frame";

    renderer.renderCount = 7;
    clearDepth(1.0);
    EXPECT_TRUE(renderer.lightPassesOcclusionTest(lamp, 2));
    EXPECT_TRUE(renderer.lightPassesOcclusionTest(lamp, -1)) << "no set, no test";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(LightOcclusionTest, CameraInsideTheLightVolumeIsNeverTested)
{
    Renderer& renderer = *coreRenderer();
    LightNode& lamp = *light(spot_);
    // Just below the light, well inside the box around its cone.
    setNodeTransform(cam_, -2.5f, 2.0f, 0.0f, 0, 0, 0, 1, 1, 1);
    updateSceneGraph();
    clearDepth(0.0);
    renderer.renderCount = 1;
    EXPECT_TRUE(renderer.lightPassesOcclusionTest(lamp, 0));
    renderer.renderCount = 2;
    EXPECT_TRUE(renderer.lightPassesOcclusionTest(lamp, 0));
}

TEST_F(LightOcclusionTest, HiddenLightGetsNoShadowMapAndNoPass)
{
    LightNode& lamp = *light(spot_);
    setNodeParami(spot_, LIGHT_PARAM_SHADOW_MAP_COUNT, 2);
    setNodeTransform(cam_, 0.0f, 2.0f, 12.0f, 0, 0, 0, 1, 1, 1);
    updateSceneGraph();
    Renderer::loadCameraMatrices(*camera(cam_));
    clearDepth(0.0);
    Renderer& renderer = *coreRenderer();
    renderer.currentLight = &lamp;
    renderer.splitDistances[2] = -7.0f;
    renderer.renderCount = 1;
    EXPECT_TRUE(renderer.prepareLightPass(lamp, false, 0));
    EXPECT_NE(renderer.splitDistances[2], -7.0f) << "a drawn light with two splits renders its map";
    renderer.splitDistances[2] = -7.0f;
    renderer.device.bindRenderSurface(nullptr);
    Renderer::loadCameraMatrices(*camera(cam_));
    clearDepth(0.0);
    renderer.renderCount = 2;
    EXPECT_FALSE(renderer.prepareLightPass(lamp, false, 0));
    EXPECT_EQ(renderer.splitDistances[2], -7.0f);
    renderer.currentLight = nullptr;
}

} // namespace
