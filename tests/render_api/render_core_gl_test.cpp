// The API frame over the real renderer, in a hidden window's GL context.

#include "engine/render/api/render_api.h"
#include "engine/render/api/render_core.h"
#include "engine/render/gl/gl_headers.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/scene/camera_node.h"
#include "engine/render/scene/scene_manager.h"
#include "engine/render/scene/scene_node_template.h"
#include "render_gl/gl_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

class RenderCoreApiGlTest : public StartedRenderCoreTest
{
  protected:
    void SetUp() override
    {
        StartedRenderCoreTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(renderer, nullptr);
    }
};

} // namespace

TEST_F(RenderCoreApiGlTest, StartsWithoutErrorsAndOnlyResetsStateWhenStartedAgain)
{
    EXPECT_EQ(log.count(1), 0) << log.all();
    const ResourceHandle texture = addResource(RESOURCE_TEXTURE, "t", 0);
    ASSERT_NE(texture, 0);
    log.drain();
    log.messages.clear();
    EXPECT_TRUE(initRenderCore(2));
    EXPECT_EQ(coreRenderer(), renderer);
    // One device, the core's own: the renderer draws through the one the resources make their objects on.
    ASSERT_NE(renderCore()->device, nullptr);
    EXPECT_EQ(&renderer->device, renderCore()->device.get());
    EXPECT_EQ(coreResourceManager()->renderDevice(), renderCore()->device.get());
    EXPECT_STREQ(getResourceName(texture), "t");
    log.drain();
    EXPECT_EQ(log.count(3), 0) << log.all(); // nothing registered again
}

// The nodes reach the renderer only through the services it installs in their manager: a camera with
// occlusion culling holds one of its occlusion-set slots and gives it back when culling goes off or the
// camera goes.
TEST_F(RenderCoreApiGlTest, CamerasHoldTheRenderersOcclusionSetsThroughItsServices)
{
    EXPECT_EQ(coreSceneManager()->root()->renderServices(), static_cast<SceneRenderServices*>(renderer));
    const NodeHandle first = addCameraNode(1, "first", 0);
    const NodeHandle second = addCameraNode(1, "second", 0);
    ASSERT_TRUE(setNodeParami(first, CAMERA_PARAM_OCCLUSION_CULLING, 1));
    ASSERT_TRUE(setNodeParami(second, CAMERA_PARAM_OCCLUSION_CULLING, 1));
    const int firstSet = static_cast<CameraNode*>(coreSceneManager()->resolveNode(first))->occlusionSet;
    const int secondSet = static_cast<CameraNode*>(coreSceneManager()->resolveNode(second))->occlusionSet;
    ASSERT_GE(firstSet, 0);
    ASSERT_GE(secondSet, 0);
    EXPECT_NE(firstSet, secondSet);
    EXPECT_EQ(renderer->occlusionSets[static_cast<size_t>(firstSet)], 1);

    ASSERT_TRUE(setNodeParami(first, CAMERA_PARAM_OCCLUSION_CULLING, 0));
    EXPECT_EQ(renderer->occlusionSets[static_cast<size_t>(firstSet)], 0);
    ASSERT_TRUE(removeNode(second));
    EXPECT_EQ(renderer->occlusionSets[static_cast<size_t>(secondSet)], 0);
}

// A camera of a scene graph file asks for occlusion culling before any manager holds it: it takes its set as
// the manager takes it.
TEST_F(RenderCoreApiGlTest, ACameraOfASceneGraphFileTakesItsOcclusionSetAsItsManagerTakesIt)
{
    const std::string text = R"(<Camera name="eye" pipeline="p.epi" occlusionCulling="true" />)";
    const ResourceHandle graph = addResource(RESOURCE_SCENE_GRAPH, "eye.emo", 0);
    ASSERT_TRUE(loadResource(graph, text.c_str(), static_cast<int>(text.size()) + 1));
    const NodeHandle eye = addNodes(1, graph);
    ASSERT_NE(eye, 0);
    const CameraNode* camera = static_cast<CameraNode*>(coreSceneManager()->resolveNode(eye));
    EXPECT_EQ(camera->renderServices(), static_cast<SceneRenderServices*>(renderer));
    ASSERT_GE(camera->occlusionSet, 0);
    EXPECT_EQ(renderer->occlusionSets[static_cast<size_t>(camera->occlusionSet)], 1);
    EXPECT_EQ(getNodeParami(eye, CAMERA_PARAM_OCCLUSION_CULLING), 1);

    // Only the one camera holds a set, so the next one handed out is the one after it.
    const int held = camera->occlusionSet;
    const int next = renderer->allocOcclusionSet();
    EXPECT_EQ(next, held + 1);
    renderer->freeOcclusionSet(next);
    ASSERT_TRUE(removeNode(eye));
    EXPECT_EQ(renderer->occlusionSets[static_cast<size_t>(held)], 0);
}

TEST_F(RenderCoreApiGlTest, OverlayTextQueuesOneQuadPerCharacterHoldingTheMaterial)
{
    const ResourceHandle font = addResource(RESOURCE_MATERIAL, "[M]font", 0);
    drawOverlayText("AB", 0.1f, 0.2f, 0.04f, 1.0f, 0.5f, 0.25f, font, 3);
    drawOverlayText("", 0.1f, 0.2f, 0.04f, 1.0f, 1.0f, 1.0f, font, 3);
    drawOverlayText(nullptr, 0.1f, 0.2f, 0.04f, 1.0f, 1.0f, 1.0f, font, 3);
    ASSERT_EQ(coreRenderer()->overlayQueue.size(), 2u);
    const Overlay& a = coreRenderer()->overlayQueue[0];
    const Overlay& b = coreRenderer()->overlayQueue[1];
    EXPECT_EQ(a.layer, 3);
    EXPECT_FLOAT_EQ(b.corners[0] - a.corners[0], 0.02f);
    EXPECT_FLOAT_EQ(a.corners[2], 0.0625f); // 'A': column 1
    EXPECT_FLOAT_EQ(b.corners[2], 0.125f);  // 'B': column 2
    EXPECT_FLOAT_EQ(a.color[1], 0.5f);
    EXPECT_FLOAT_EQ(a.color[3], 1.0f);
    EXPECT_EQ(coreResourceManager()->resolve(font)->internalRefs, 2);

    // The queue keeps its materials alive until it is cleared.
    removeResource(font);
    releaseUnusedResources();
    EXPECT_STREQ(getResourceName(font), "[M]font");
    clearOverlays();
    EXPECT_EQ(coreResourceManager()->resolve(font)->internalRefs, 0);
    releaseUnusedResources();
    EXPECT_EQ(getNextResource(0), 0);
}

TEST_F(RenderCoreApiGlTest, EnvironmentAndOverlayTransformReachTheRenderer)
{
    setEnvironment(0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.07f, 266);
    EXPECT_FLOAT_EQ(coreRenderer()->ambientColor.y, 0.2f);
    EXPECT_FLOAT_EQ(coreRenderer()->fogColor.z, 0.6f);
    EXPECT_FLOAT_EQ(coreRenderer()->fogDensity, 0.07f);
    EXPECT_EQ(coreRenderer()->fogMode, 266);
    const float m[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
    setOverlayTransform(m);
    EXPECT_FLOAT_EQ(coreRenderer()->overlayTransform.m[0], 2.0f);
    EXPECT_FLOAT_EQ(coreRenderer()->overlayTransform.m[12], 0.5f);
    resize(0, 0, 32, 32, true);
}

TEST_F(RenderCoreApiGlTest, SkeletonLinesJoinJointsAndNodeTransformsMultiplyTheMatrix)
{
    SceneNodeTemplate modelTemplate(NODE_MODEL, "model");
    const NodeHandle model = coreSceneManager()->addNodes(coreSceneManager()->root(), modelTemplate);
    SceneNodeTemplate jointTemplate(NODE_JOINT, "a");
    jointTemplate.translation = Vec3(-0.5f, 0, 0);
    const NodeHandle a = coreSceneManager()->addNodes(coreSceneManager()->resolveNode(model), jointTemplate);
    jointTemplate.name = "b";
    jointTemplate.translation = Vec3(1.0f, 0, 0);
    const NodeHandle b = coreSceneManager()->addNodes(coreSceneManager()->resolveNode(a), jointTemplate);
    ASSERT_NE(b, 0);
    updateSceneGraph();

    resize(0, 0, 64, 64, false);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawSkeleton(1, nullptr);
    glFinish();
    // The line from b (0.5, 0) to a (-0.5, 0) crosses the middle of the window in the joint colour.
    unsigned char pixels[2][4] = {};
    glReadPixels(32, 31, 1, 2, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    const int red = std::max(pixels[0][0], pixels[1][0]);
    EXPECT_GT(red, 200);
    EXPECT_EQ(std::max(pixels[0][1], pixels[1][1]), 0);
    unsigned char corner[4] = {};
    glReadPixels(2, 60, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner);
    EXPECT_EQ(corner[0], 0);

    glLoadIdentity();
    multNodeTransform(b);
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_FLOAT_EQ(m[12], 0.5f);
    multNodeTransform(0);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_FLOAT_EQ(m[12], 0.5f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
