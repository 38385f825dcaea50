#include "scene_fx_fixture.h"

#include "engine/render/api/render_core.h"
#include "engine/render/scene/scene_manager.h"

#include "engine/render/core/stat_manager.h"
#include "engine/render/gl/gl_headers.h"
#include "engine/render/renderer/billboard.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/scene/emitter_node.h"

#include <gtest/gtest.h>

namespace scene_fx_test
{
namespace
{

namespace mw = model_writer;

class SortedPassTest : public SceneFxTest
{
  protected:
    // A square of the given half size facing the camera at (x, y, z), drawn with material.
    NodeHandle addSquare(const std::string& name, const std::string& geometryName, float half, float x,
                         float y, float z, const char* material, float scale = 1.0f)
    {
        const mw::GeometrySpec spec = mw::planeGeometry(half);
        const NodeHandle h = addGraph(name, geometryName, spec,
                                      mw::singleMeshModelXml(name, geometryName, material, spec.vertexCount,
                                                             static_cast<uint32_t>(spec.indices.size())));
        setNodeTransform(h, x, y, z, 90, 0, 0, scale, scale, scale);
        return h;
    }

    // A 3D billboard at (x, y, z) covering x0..x1, y0..y1 of its node's frame in the billboard colour.
    void add3DBillboard(float x, float y, float z, float x0, float x1, float y0, float y1, float r, float g,
                        float b)
    {
        const NodeHandle node = addGroupNode(1, "billboard");
        setNodeTransform(node, x, y, z, 0, 0, 0, 1, 1, 1);
        auto item = std::make_unique<Billboard>();
        item->node = node;
        item->material = resource(RESOURCE_MATERIAL, kBillboardMaterial);
        item->is3D = 1;
        item->color[0] = r;
        item->color[1] = g;
        item->color[2] = b;
        BillboardQuad quad;
        quad.x = x0;
        quad.y = y0;
        quad.width = x1 - x0;
        quad.height = y1 - y0;
        quad.du = 1.0f;
        quad.dv = 1.0f;
        item->quads.push_back(quad);
        ASSERT_GE(addBillboard(std::move(item)), 0);
    }
};

TEST_F(SortedPassTest, BillboardFallsBetweenTheNodesByItsDistance)
{
    const NodeHandle cam = addFxCamera(kSortedPipeline);
    addSquare("far", "far.geo", 20.0f, 0, 0, -30, kRed);          // the whole view
    addSquare("left", "left.geo", 5.0f, -5, 0, -20, kGreen);      // the left half
    addSquare("near", "near.geo", 2.5f, -2.5f, -2.5f, -10, kRed); // the lower left quarter
    // At distance 15 (order 150): after the node at 20, before the node at 10; the lower half of the view.
    add3DBillboard(0, 0, -15, -10, 10, -10, 0, 0, 0, 1);
    updateSceneGraph();
    ASSERT_TRUE(render(cam));
    EXPECT_TRUE(isColor(pixel(kSize / 4, kSize * 3 / 4), 0, 255, 0)) << "upper left";
    EXPECT_TRUE(isColor(pixel(kSize * 3 / 4, kSize * 3 / 4), 255, 0, 0)) << "upper right";
    EXPECT_TRUE(isColor(pixel(kSize * 3 / 4, kSize / 4), 0, 0, 255)) << "lower right";
    EXPECT_TRUE(isColor(pixel(kSize / 4, kSize / 4), 255, 0, 0)) << "lower left";
    EXPECT_EQ(coreRenderer()->billboards[0]->order, 150);
}

TEST_F(SortedPassTest, BillboardsBehindEveryNodeAndWithAnEmptyQueueAreDrawnLast)
{
    const NodeHandle cam = addFxCamera(kSortedPipeline);
    // Nearer than anything queued: drawn in the last iteration, over the square.
    addSquare("far", "far.geo", 20.0f, 0, 0, -30, kRed);
    add3DBillboard(0, 0, -5, -10, 10, -10, 10, 0, 1, 0);
    updateSceneGraph();
    ASSERT_TRUE(render(cam));
    EXPECT_TRUE(isColor(pixel(kSize / 2, kSize / 2), 0, 255, 0));

    removeNode(findNodes(1, "far", 0) > 0 ? getNodeFindResult(0) : 0);
    ASSERT_TRUE(render(cam));
    EXPECT_TRUE(isColor(pixel(kSize / 2, kSize / 2), 0, 255, 0));
}

TEST_F(SortedPassTest, ModelAfterAnEmitterBindsItsSharedGeometryAgain)
{
    const NodeHandle cam = addFxCamera(kSortedPipeline);
    addSquare("a", "shared.geo", 20.0f, 0, 0, -30, kRed);
    // The particle covers the middle; the second model, on the same geometry, the lower left corner.
    const NodeHandle e = addStillEmitter(1, 0, 0, -20, 3.0f, "0 0 1", 1.0f, kParticleMaterial);
    ASSERT_NE(e, 0);
    addSquare("b", "shared.geo", 20.0f, -2.0f, -2.0f, -10, kGreen, 0.1f);
    ASSERT_TRUE(render(cam));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(isColor(pixelAt(cam, Vec3(1.5f, 1.5f, -20.0f)), 0, 0, 255)) << "the particle";
    EXPECT_TRUE(isColor(pixelAt(cam, Vec3(-2.0f, -2.0f, -10.0f)), 0, 255, 0)) << "the model after it";
    EXPECT_TRUE(isColor(pixel(1, kSize - 2), 255, 0, 0)) << "the model before it";
    takeStat(StatDrawCalls);
    ASSERT_TRUE(render(cam));
    EXPECT_EQ(takeStat(StatDrawCalls), 3.0f);
}

TEST_F(SortedPassTest, BillboardsThatTakeNoPartAreNotDrawnByThePass)
{
    const NodeHandle cam = addFxCamera(kSortedPipeline);
    add3DBillboard(0, 0, -5, -10, 10, -10, 10, 0, 1, 0);
    coreRenderer()->billboards[0]->is3D = 0;
    // Not in the scene and not 3D: the sorted pass leaves it to the 2D passes (the back pass takes it as an
    // overlay of order 0 in the unit square, where it covers the whole view, so draw it nowhere at all).
    coreRenderer()->billboards[0]->quads[0].x = 5.0f;
    ASSERT_TRUE(render(cam));
    EXPECT_TRUE(isColor(pixel(kSize / 2, kSize / 2), 0, 0, 0));
}

TEST_F(SortedPassTest, WireframeDrawsEdgesOnlyAndRestoresFilledFaces)
{
    const NodeHandle cam = addFxCamera(kSortedPipeline);
    addSquare("far", "far.geo", 20.0f, 0, 0, -30, kRed);
    setOption(10, 1.0f);
    ASSERT_TRUE(render(cam));
    setOption(10, 0.0f);
    // The square's inside is not filled; its outer edges lie outside the view and its diagonal runs through
    // the middle.
    EXPECT_TRUE(isColor(pixel(kSize / 2, kSize / 4), 0, 0, 0));
    GLint modes[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_TRUE);
    ASSERT_TRUE(render(cam));
    EXPECT_TRUE(isColor(pixel(kSize / 2, kSize / 4), 255, 0, 0));
}

} // namespace
} // namespace scene_fx_test
