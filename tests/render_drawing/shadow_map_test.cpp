// The shadow pass on its own: split distances from the casters' depth range, the matrices each split is
// drawn with (whatever other node kinds load in between), a split without casters left cleared with a
// finite matrix, and the output restored afterwards.

#include "drawing_fixture.h"

#include "engine/render/api/render_core.h"
#include "engine/render/core/core_modules.h"
#include "engine/render/core/engine_config.h"
#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/gl/gl_headers.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/scene/camera_node.h"
#include "engine/render/scene/light_node.h"
#include "engine/render/scene/scene_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace drawing_test;

namespace
{

class ShadowMapTest : public DrawingTest
{
  protected:
    void TearDown() override
    {
        coreRenderer()->currentLight = nullptr;
        coreRenderer()->currentCamera = nullptr;
        DrawingTest::TearDown();
    }

    // A camera at the origin looking down -z and a light behind it looking the same way.
    void addCameraAndLight(int splits, float lambda)
    {
        cam_ = addCamera(kForwardPipeline, 1.0f, 500.0f);
        spot_ = addLightNode(1, "spot", 0, "LIGHTING", "SHADOWMAP");
        setNodeTransform(spot_, 0.0f, 0.0f, 5.0f, 0, 0, 0, 1, 1, 1);
        setNodeParamf(spot_, LIGHT_PARAM_FOV, 60.0f);
        setNodeParamf(spot_, LIGHT_PARAM_RADIUS, 200.0f);
        setNodeParami(spot_, LIGHT_PARAM_SHADOW_MAP_COUNT, splits);
        setNodeParamf(spot_, LIGHT_PARAM_SHADOW_SPLIT_LAMBDA, lambda);
    }

    // A slab facing the camera, one unit thick, whose far face lies at the given depth. Casters need depth:
    // the crop ends at the far side of what the slice holds, so a flat caster would lie on the far plane.
    void addWallAt(float depth)
    {
        const NodeHandle wall =
            addModel("wall" + std::to_string(walls_.size()), mw::boxGeometry(2.0f, 2.0f, 0.5f), kLitMaterial);
        setNodeTransform(wall, 0.0f, 0.0f, 0.5f - depth, 0, 0, 0, 1, 1, 1);
        walls_.push_back(wall);
    }

    void runShadowPass()
    {
        updateSceneGraph();
        coreRenderer()->currentCamera = camera(cam_);
        coreRenderer()->currentLight = light(spot_);
        coreRenderer()->updateShadowMap();
    }

    static std::vector<float> shadowDepths()
    {
        const int size = coreOptions().shadowMapSize;
        std::vector<float> depths(static_cast<size_t>(size) * size, -1.0f);
        glBindTexture(GL_TEXTURE_2D, coreRenderer()->shadowTexture);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return depths;
    }

    // The smallest depth in one quadrant (column, row) of a map split into four.
    static float quadrantMinimum(const std::vector<float>& depths, int column, int row)
    {
        const int size = static_cast<int>(std::lround(std::sqrt(static_cast<double>(depths.size()))));
        const int half = size / 2;
        float least = 2.0f;
        for (int y = row * half; y < (row + 1) * half; ++y)
            for (int x = column * half; x < (column + 1) * half; ++x)
                least = std::min(least, depths[static_cast<size_t>(y) * size + x]);
        return least;
    }

    NodeHandle cam_ = 0;
    NodeHandle spot_ = 0;
    std::vector<NodeHandle> walls_;
};

TEST_F(ShadowMapTest, SplitDistancesRunFromTheNearPlaneToTheFarthestCaster)
{
    struct Case
    {
        float wallDepth;
        int splits;
        float lambda;
        std::vector<float> expected;
    };
    // near 1, far 101: the middle distance mixes 101^0.5 and 51 half and half; a caster less than one unit
    // beyond the near plane still gives a far distance one unit beyond it.
    const Case cases[] = {
        {101.0f, 2, 0.5f, {1.0f, 30.524938f, 101.0f}},
        {101.0f, 2, 1.0f, {1.0f, 10.049876f, 101.0f}},
        {101.0f, 2, 0.0f, {1.0f, 51.0f, 101.0f}},
        {1.5f, 1, 0.5f, {1.0f, 2.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.wallDepth) + " / " + std::to_string(c.lambda));
        addCameraAndLight(c.splits, c.lambda);
        addWallAt(c.wallDepth);
        runShadowPass();
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(coreRenderer()->splitDistances[i], c.expected[i], 1e-3f) << i;
        EXPECT_EQ(coreRenderer()->device.outputWidth, kSize) << "the output is bound again";
        EXPECT_EQ(coreRenderer()->device.outputHeight, kSize);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        coreRenderer()->currentLight = nullptr;
        coreRenderer()->currentCamera = nullptr;
        removeNode(cam_);
        removeNode(spot_);
        for (NodeHandle wall : walls_)
            removeNode(wall);
        walls_.clear();
    }
}

// Loads the camera's matrices like the fixed-function drawing of other node kinds does, after noting what
// the split's draw started with.
struct SplitStart
{
    Matrix4 modelview;
    Matrix4 projection;
};
std::vector<SplitStart>* gSplitStarts = nullptr;

void recordAndLoadCameraMatrices(SceneRenderServices& renderer, const char*, const char*, bool,
                                 const Frustum&, const Frustum*, int, int)
{
    // The drawing renderer hands itself to the type's render function.
    EXPECT_EQ(&renderer, static_cast<SceneRenderServices*>(coreRenderer()));
    SplitStart start;
    glGetFloatv(GL_MODELVIEW_MATRIX, start.modelview.m);
    glGetFloatv(GL_PROJECTION_MATRIX, start.projection.m);
    gSplitStarts->push_back(start);
    Renderer::loadCameraMatrices(*coreRenderer()->currentCamera);
}

TEST_F(ShadowMapTest, EverySplitIsDrawnWithTheLightsViewAndItsOwnCroppedProjection)
{
    addCameraAndLight(2, 0.5f);
    addWallAt(3.0f);
    addWallAt(40.0f);
    std::vector<SplitStart> starts;
    gSplitStarts = &starts;
    // A node kind drawn before models that leaves the camera's matrices behind.
    const NodeTypeEntry group = *coreSceneManager()->findType(1);
    coreSceneManager()->registerType(1, group.typeString.c_str(), group.parse, group.factory,
                                     recordAndLoadCameraMatrices);
    runShadowPass();
    coreSceneManager()->registerType(1, group.typeString.c_str(), group.parse, group.factory, group.render);
    gSplitStarts = nullptr;

    ASSERT_EQ(starts.size(), 2u);
    const LightNode& lamp = *light(spot_);
    // Quadrant k's texture mapping; the rest of the split's matrix is what its draw projected with.
    const float offsets[2][2] = {{0.25f, 0.25f}, {0.75f, 0.25f}};
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE(k);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(starts[k].modelview.m[i], lamp.viewMatrix().m[i], 1e-5f) << i;
        const Matrix4 mapping =
            MakeTranslation(offsets[k][0], offsets[k][1], 0.0f) * Matrix4::scaling(0.25f, 0.25f, 0.0f);
        const Matrix4 expected = mapping * starts[k].projection * lamp.viewMatrix();
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(coreRenderer()->splitMatrices[k].m[i], expected.m[i],
                        1e-3f * (1.0f + std::fabs(expected.m[i])))
                << i;
        // The matrices place a point on the map and nothing more: their z row is zero.
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(coreRenderer()->splitMatrices[k].m[4 * column + 2], 0.0f) << column;
    }
    // The two splits crop to different slices.
    EXPECT_GT(std::fabs(starts[0].projection.m[0] - starts[1].projection.m[0]), 1e-3f);
}

TEST_F(ShadowMapTest, SplitWithoutCastersStaysClearedWithAFiniteMatrix)
{
    // Casters only beyond depth 40: with four splits from 1 to 40 the first three slices hold none.
    addCameraAndLight(4, 0.5f);
    addWallAt(40.0f);
    runShadowPass();
    ASSERT_NEAR(coreRenderer()->splitDistances[4], 40.0f, 1e-3f);
    ASSERT_LT(coreRenderer()->splitDistances[3], 39.0f);
    for (int k = 0; k < 4; ++k)
    {
        for (int i = 0; i < 16; ++i)
            ASSERT_TRUE(std::isfinite(coreRenderer()->splitMatrices[k].m[i]))
                << "split " << k << " element " << i;
    }
    const std::vector<float> depths = shadowDepths();
    // Splits 0 to 2 (lower left, lower right, upper right) left at the cleared depth; split 3 (upper left)
    // holds the wall, at the depth the casters store and the receivers compute: the distance along the
    // light's axis over the light's radius, here the wall's near face 44 units from the light of radius 200.
    EXPECT_EQ(quadrantMinimum(depths, 0, 0), 1.0f);
    EXPECT_EQ(quadrantMinimum(depths, 1, 0), 1.0f);
    EXPECT_EQ(quadrantMinimum(depths, 1, 1), 1.0f);
    EXPECT_NEAR(quadrantMinimum(depths, 0, 1), 44.0f / 200.0f, 1e-3f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShadowMapTest, NothingWithoutALightOrACamera)
{
    addCameraAndLight(1, 0.5f);
    updateSceneGraph();
    coreRenderer()->splitDistances[1] = -3.0f;
    coreRenderer()->currentCamera = camera(cam_);
    coreRenderer()->updateShadowMap();
    coreRenderer()->currentCamera = nullptr;
    bool empty = false;
    const Matrix4 crop = coreRenderer()->calcCropMatrix(camera(cam_)->frustum, &empty);
    EXPECT_TRUE(empty);
    EXPECT_EQ(crop.m[0], 1.0f);
    coreRenderer()->currentLight = light(spot_);
    coreRenderer()->updateShadowMap();
    EXPECT_EQ(coreRenderer()->splitDistances[1], -3.0f);
}

TEST_F(ShadowMapTest, OrthographicCameraSplitsItsBoxOfViewByDepth)
{
    // Casters at depths 3 and 40: with two splits from 1 to 40 (the second starting at about 11.9) each
    // slice holds one of them, and each is drawn into its own quadrant.
    addCameraAndLight(2, 0.5f);
    ASSERT_TRUE(setNodeParami(cam_, CAMERA_PARAM_ORTHOGRAPHIC, 1));
    setNodeParamf(cam_, CAMERA_PARAM_LEFT_PLANE, -3.0f);
    setNodeParamf(cam_, CAMERA_PARAM_RIGHT_PLANE, 3.0f);
    setNodeParamf(cam_, CAMERA_PARAM_BOTTOM_PLANE, -3.0f);
    setNodeParamf(cam_, CAMERA_PARAM_TOP_PLANE, 3.0f);
    addWallAt(3.0f);
    addWallAt(40.0f);
    runShadowPass();
    ASSERT_NEAR(coreRenderer()->splitDistances[2], 40.0f, 1e-3f);
    const std::vector<float> depths = shadowDepths();
    EXPECT_LT(quadrantMinimum(depths, 0, 0), 1.0f);
    EXPECT_LT(quadrantMinimum(depths, 1, 0), 1.0f);
    EXPECT_EQ(quadrantMinimum(depths, 1, 1), 1.0f) << "no third split";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
