// The debug view: models as wire frames in the colour of their level of detail, and lights as yellow cones
// under a blended rectangle.

#include "drawing_fixture.h"

#include "engine/render/api/render_core.h"
#include "engine/render/gl/gl_headers.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/scene/camera_node.h"
#include "engine/render/scene/light_node.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace drawing_test;

namespace
{

// Two meshes over one big square 5 units in front of the origin: level 0 and level 1, the switch at 3.
mw::GeometrySpec bigSquare()
{
    mw::GeometrySpec spec;
    spec.joints = {mw::identityMatrix()};
    spec.vertexCount = 4;
    spec.streams = {mw::positionStream({{{-2, -2, -5}}, {{2, -2, -5}}, {{2, 2, -5}}, {{-2, 2, -5}}})};
    spec.indices = {0, 1, 2, 0, 2, 3};
    return spec;
}

class DebugViewTest : public DrawingTest
{
  protected:
    void TearDown() override
    {
        coreRenderer()->currentCamera = nullptr;
        DrawingTest::TearDown();
    }

    void drawDebugView(NodeHandle cam)
    {
        updateSceneGraph();
        coreRenderer()->currentCamera = camera(cam);
        coreRenderer()->drawDebugViewPass();
        coreRenderer()->currentCamera = nullptr;
    }

    // How many back-buffer pixels have the colour (within 2 per channel).
    static int pixelsOf(int r, int g, int b)
    {
        std::vector<unsigned char> p(kSize * kSize * 4);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        int count = 0;
        for (size_t i = 0; i < p.size(); i += 4)
            count += std::abs(p[i] - r) <= 2 && std::abs(p[i + 1] - g) <= 2 && std::abs(p[i + 2] - b) <= 2;
        return count;
    }
};

TEST_F(DebugViewTest, ModelsShowAsWireFramesInTheirLevelsColour)
{
    const std::string xml =
        std::string("<Model name=\"levels\" geometry=\"square.geo\" lodDist1=\"3\">") +
        "<Mesh name=\"level0\" material=\"" + kAttributeMaterial +
        "\" batchStart=\"0\" batchCount=\"6\" vertRStart=\"0\" vertREnd=\"3\" lodLevel=\"0\"/>"
        "<Mesh name=\"level1\" material=\"" +
        kAttributeMaterial +
        "\" batchStart=\"0\" batchCount=\"6\" vertRStart=\"0\" vertREnd=\"3\" lodLevel=\"1\"/>"
        "</Model>";
    ASSERT_NE(addGraph("levels", "square.geo", bigSquare(), xml), 0);
    const NodeHandle cam = addCamera(kForwardPipeline, 1.0f, 100.0f);
    struct Case
    {
        float cameraZ;
        int shown[3];
        int hidden[3];
    };
    const Case cases[] = {{0.0f, {128, 191, 255}, {64, 191, 191}}, {4.0f, {64, 191, 191}, {128, 191, 255}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cameraZ);
        setNodeTransform(cam, 0.0f, 0.0f, c.cameraZ, 0, 0, 0, 1, 1, 1);
        drawDebugView(cam);
        EXPECT_GT(pixelsOf(c.shown[0], c.shown[1], c.shown[2]), 20) << "the edges and the diagonal";
        EXPECT_EQ(pixelsOf(c.hidden[0], c.hidden[1], c.hidden[2]), 0);
        EXPECT_GT(pixelsOf(0, 0, 0), kSize * kSize / 2) << "wire frames, not filled";
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DebugViewTest, LightInViewShowsItsConeUnderItsRectangle)
{
    const NodeHandle lamp = addLightNode(1, "lamp", 0, "LIGHTING", "SHADOWMAP");
    // Ahead of the camera and turned to the right, so that the cone lies across the view.
    setNodeTransform(lamp, -3.0f, 0.0f, -12.0f, 0, -90.0f, 0, 1, 1, 1);
    setNodeParamf(lamp, LIGHT_PARAM_FOV, 90.0f);
    setNodeParamf(lamp, LIGHT_PARAM_RADIUS, 10.0f);
    const NodeHandle cam = addCamera(kForwardPipeline, 1.0f, 100.0f);
    drawDebugView(cam);
    // Yellow lines with a quarter of white blended over them.
    EXPECT_GT(pixelsOf(255, 255, 64), 20);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
