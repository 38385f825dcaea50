// The Model type's render function in a geometry pass: the vertex layout reaching the shader's attributes,
// the meshes that are drawn or skipped with the statistics they add, and the occlusion step of a camera
// with occlusion culling.

#include "drawing_fixture.h"

#include "engine/render/api/render_core.h"
#include "engine/render/core/stat_manager.h"
#include "engine/render/gl/gl_headers.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/resource/geometry_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/scene/camera_node.h"
#include "engine/render/scene/model_node.h"
#include "engine/render/scene/scene_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace drawing_test;

namespace
{

// A square of 4 vertices and 6 indices at z = -5 that fills the view of a camera at the origin, every vertex
// with the same attribute values, so that each attribute shows as one flat colour.
mw::GeometrySpec screenQuad()
{
    mw::GeometrySpec spec;
    spec.joints = {mw::identityMatrix(), mw::identityMatrix(), mw::identityMatrix(), mw::identityMatrix(),
                   mw::identityMatrix(), mw::identityMatrix(), mw::identityMatrix(), mw::identityMatrix()};
    spec.vertexCount = 4;
    const std::vector<mw::Short3> normals(4, mw::Short3{{6553, 13107, 26214}});     // 0.2, 0.4, 0.8
    const std::vector<mw::Short3> tangents(4, mw::Short3{{29490, 9830, 3276}});     // 0.9, 0.3, 0.1
    const std::vector<mw::Short3> bitangents(4, mw::Short3{{16383, 32767, 19660}}); // 0.5, 1.0, 0.6
    spec.streams = {mw::positionStream({{{-10, -10, -5}}, {{10, -10, -5}}, {{10, 10, -5}}, {{-10, 10, -5}}}),
                    mw::shortVectorStream(1, normals),
                    mw::shortVectorStream(2, tangents),
                    mw::shortVectorStream(3, bitangents),
                    mw::jointStream(std::vector<mw::Byte4>(4, mw::Byte4{{1, 2, 4, 7}})),
                    mw::weightStream(std::vector<mw::Byte4>(4, mw::Byte4{{51, 102, 153, 204}})),
                    mw::texCoordStream(6, std::vector<mw::Float2>(4, mw::Float2{{0.25f, 0.75f}})),
                    mw::texCoordStream(7, std::vector<mw::Float2>(4, mw::Float2{{0.6f, 0.1f}}))};
    spec.indices = {0, 1, 2, 0, 2, 3};
    return spec;
}

class ModelDrawingTest : public DrawingTest
{
  protected:
    // A pipeline that clears to black and draws the scene's geometry in one context.
    ResourceHandle geometryPipeline(const std::string& context, const std::string& extra = "")
    {
        const std::string name = "pipelines\\draw_" + context + std::to_string(++pipelines_);
        const std::string text = "<Pipeline><CommandQueue><Stage id=\"s\">"
                                 "<ClearTarget depthBuf=\"true\" colBuf0=\"true\" col_A=\"1\" />"
                                 "<DrawGeometry context=\"" +
                                 context + "\" " + extra + "/></Stage></CommandQueue></Pipeline>";
        const ResourceHandle h = addResource(RESOURCE_PIPELINE, name.c_str(), 0);
        EXPECT_TRUE(loadResource(h, text.c_str(), static_cast<int>(text.size()) + 1));
        return h;
    }

    NodeHandle cameraWith(ResourceHandle pipelineHandle)
    {
        const NodeHandle cam = addCameraNode(1, "camera", pipelineHandle);
        setupCameraView(cam, 45.0f, 1.0f, 1.0f, 100.0f);
        return cam;
    }

    static Rgb centre() { return pixel(kSize / 2, kSize / 2); }

    int pipelines_ = 0;
};

struct AttributeCase
{
    const char* context;
    float r, g, b;
};

TEST_F(ModelDrawingTest, EveryVertexAttributeReachesTheShaderFromItsPlaceInTheBuffer)
{
    const NodeHandle quad = addModel("quad", screenQuad(), kAttributeMaterial);
    ASSERT_NE(quad, 0);
    const GeometryResource& g = *asModelNode(coreSceneManager()->resolveNode(quad))->geometry();
    const Vec3 n = g.vertexData->normals()[0];
    const Vec3 t = g.vertexData->tangents()[0];
    const Vec3 b = g.vertexData->bitangents()[0];
    const StaticVertex& s = g.vertexData->statics()[0];
    // Joint rows are joint index x 3; the shader divides them by 32.
    const AttributeCase cases[] = {
        {"NORMAL", n.x, n.y, n.z},
        {"TANGENT", t.x, t.y, t.z},
        {"BITANGENT", b.x, b.y, b.z},
        {"JOINTS", s.jointRows[0] / 32.0f, s.jointRows[1] / 32.0f, s.jointRows[2] / 32.0f},
        {"WEIGHTS", s.weights[0], s.weights[1], s.weights[2]},
        {"TEXCOORDS0", s.texCoords0[0], s.texCoords0[1], 0.0f},
        {"TEXCOORDS1", s.texCoords1[0], s.texCoords1[1], 0.0f},
    };
    ASSERT_EQ(s.jointRows[1], 6u);
    for (const AttributeCase& c : cases)
    {
        SCOPED_TRACE(c.context);
        const NodeHandle cam = cameraWith(geometryPipeline(c.context));
        ASSERT_TRUE(render(cam));
        const Rgb got = centre();
        EXPECT_NEAR(got.r, std::lround(c.r * 255.0f), 2);
        EXPECT_NEAR(got.g, std::lround(c.g * 255.0f), 2);
        EXPECT_NEAR(got.b, std::lround(c.b * 255.0f), 2);
        removeNode(cam);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ModelDrawingTest, MeshesOutsideTheirGeometryAreSkippedAndTheDrawnOnesCounted)
{
    // Two meshes drawn: the whole batch (2 triangles) and one that ends exactly at the last index (1); a
    // batch one index past the end, and a vertex range one past the last vertex, are skipped.
    const std::string xml = std::string("<Model name=\"meshes\" geometry=\"meshes.geo\">") +
                            "<Mesh name=\"whole\" material=\"" + kAttributeMaterial +
                            "\" batchStart=\"0\" batchCount=\"6\" vertRStart=\"0\" vertREnd=\"3\"/>"
                            "<Mesh name=\"toTheEnd\" material=\"" +
                            kAttributeMaterial +
                            "\" batchStart=\"3\" batchCount=\"3\" vertRStart=\"0\" vertREnd=\"3\"/>"
                            "<Mesh name=\"batchPast\" material=\"" +
                            kAttributeMaterial +
                            "\" batchStart=\"4\" batchCount=\"3\" vertRStart=\"0\" vertREnd=\"3\"/>"
                            "<Mesh name=\"rangePast\" material=\"" +
                            kAttributeMaterial +
                            "\" batchStart=\"0\" batchCount=\"3\" vertRStart=\"0\" vertREnd=\"4\"/>"
                            "</Model>";
    const NodeHandle model = addGraph("meshes", "meshes.geo", screenQuad(), xml);
    ASSERT_NE(model, 0);
    // A mesh whose range lies outside the geometry has the zero box, at the model's origin: in view here,
    // so that only the range check can skip it.
    setNodeTransform(model, 0.0f, 0.0f, -3.0f, 0, 0, 0, 1, 1, 1);
    const NodeHandle cam = cameraWith(geometryPipeline("NORMAL"));
    getStat(StatTriangles, true);
    getStat(StatDrawCalls, true);
    ASSERT_TRUE(render(cam));
    EXPECT_EQ(getStat(StatDrawCalls, true), 2.0f);
    EXPECT_EQ(getStat(StatTriangles, true), 3.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_GT(centre().b, 150) << "the drawn meshes show";
}

TEST_F(ModelDrawingTest, ClassFilterAndLevelOfDetailChooseTheMeshesDrawn)
{
    const std::string xml =
        std::string("<Model name=\"levels\" geometry=\"levels.geo\" lodDist1=\"3\">") +
        "<Mesh name=\"near\" material=\"" + kAttributeMaterial +
        "\" batchStart=\"0\" batchCount=\"6\" vertRStart=\"0\" vertREnd=\"3\" lodLevel=\"0\"/>"
        "<Mesh name=\"far\" material=\"" +
        kAttributeMaterial +
        "\" batchStart=\"0\" batchCount=\"3\" vertRStart=\"0\" vertREnd=\"3\" lodLevel=\"1\"/>"
        "</Model>";
    const NodeHandle model = addGraph("levels", "levels.geo", screenQuad(), xml);
    ASSERT_NE(model, 0);
    struct Case
    {
        float cameraZ;
        const char* filter;
        float triangles;
    };
    // The model sits at the origin, its quad 5 units in front of a camera at the origin.
    const Case cases[] = {
        {0.0f, "", 2.0f}, {2.9f, "", 2.0f}, {3.1f, "", 1.0f}, {0.0f, "Other", 0.0f}, {0.0f, "~Other", 2.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.cameraZ) + " '" + c.filter + "'");
        const NodeHandle cam =
            cameraWith(geometryPipeline("NORMAL", std::string("class=\"") + c.filter + "\""));
        setNodeTransform(cam, 0.0f, 0.0f, c.cameraZ, 0, 0, 0, 1, 1, 1);
        getStat(StatTriangles, true);
        ASSERT_TRUE(render(cam));
        EXPECT_EQ(getStat(StatTriangles, true), c.triangles);
        removeNode(cam);
    }
}

TEST_F(ModelDrawingTest, OcclusionCullingDrawsAModelsBoxUntilItsQueryHasSeenSamples)
{
    const NodeHandle quad = addModel("quad", screenQuad(), kAttributeMaterial);
    // Behind the camera's position: the viewer is outside the model's box.
    setNodeTransform(quad, 0.0f, 0.0f, -1.0f, 0, 0, 0, 1, 1, 1);
    const NodeHandle cam = cameraWith(geometryPipeline("NORMAL"));
    ASSERT_TRUE(setNodeParami(cam, CAMERA_PARAM_OCCLUSION_CULLING, 1));
    ModelNode& model = *asModelNode(coreSceneManager()->resolveNode(quad));
    const int set = camera(cam)->occlusionSet;
    ASSERT_GE(set, 0);

    // First sight: a query is made and the model drawn without it.
    ASSERT_TRUE(render(cam));
    EXPECT_GT(centre().b, 150);
    ASSERT_GT(model.occlusionQueries.size(), static_cast<size_t>(set));
    EXPECT_EQ(model.lastVisibleFrames[static_cast<size_t>(set)], 0);

    // The query was never begun, so it has no result: it reads as no samples without asking GL (which
    // would be an error), and only the box goes into the query.
    ASSERT_TRUE(render(cam));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(centre().b, 0) << "hidden this frame";

    // The box was seen: the model is drawn again, with its query running.
    ASSERT_TRUE(render(cam));
    EXPECT_GT(centre().b, 150);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A square of half size 0.5 at the origin facing +z, every vertex on joint 0 with full weight.
mw::GeometrySpec smallSquare()
{
    mw::GeometrySpec spec;
    spec.joints = {mw::identityMatrix()};
    spec.vertexCount = 4;
    spec.streams = {
        mw::positionStream({{{-0.5f, -0.5f, 0}}, {{0.5f, -0.5f, 0}}, {{0.5f, 0.5f, 0}}, {{-0.5f, 0.5f, 0}}}),
        mw::jointStream(std::vector<mw::Byte4>(4, mw::Byte4{{0, 0, 0, 0}})),
        mw::weightStream(std::vector<mw::Byte4>(4, mw::Byte4{{255, 0, 0, 0}}))};
    spec.indices = {0, 1, 2, 0, 2, 3};
    return spec;
}

std::string jointModelXml(const std::string& name, float jointX)
{
    return "<Model name=\"" + name + "\" geometry=\"square.geo\"><Joint name=\"" + name +
           "_joint\" jointIndex=\"0\" tx=\"" + std::to_string(jointX) + "\"/><Mesh name=\"" + name +
           "_mesh\" material=\"" + kSkinnedMaterial +
           "\" batchStart=\"0\" batchCount=\"6\" vertRStart=\"0\" vertREnd=\"3\"/></Model>";
}

TEST_F(ModelDrawingTest, EachModelsFirstMeshGetsItsOwnSkinningRows)
{
    // Two models of one material and combination: their joints move the square left and right. The rows
    // are sent for each model's first mesh, not only when the combination changes.
    const NodeHandle left = addGraph("left", "square.geo", smallSquare(), jointModelXml("left", -1.5f));
    const NodeHandle right = addGraph("right", "square.geo", smallSquare(), jointModelXml("right", 1.5f));
    setNodeTransform(left, 0.0f, 0.0f, -5.0f, 0, 0, 0, 1, 1, 1);
    setNodeTransform(right, 0.0f, 0.0f, -5.0f, 0, 0, 0, 1, 1, 1);
    const NodeHandle cam = cameraWith(geometryPipeline("SKINNED"));
    ASSERT_TRUE(render(cam));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(brightness(pixelAt(cam, Vec3(0.0f, 0.0f, -5.0f))), 0)
        << "nothing is left at the models' origin";
    EXPECT_EQ(brightness(pixelAt(cam, Vec3(-1.5f, 0.0f, -5.0f))), 3 * 255);
    EXPECT_EQ(brightness(pixelAt(cam, Vec3(1.5f, 0.0f, -5.0f))), 3 * 255);
}

class FixedFunctionModelTest : public ModelDrawingTest
{
  protected:
    int shaderLevel() const override { return 0; }
};

TEST_F(FixedFunctionModelTest, ModelIsDrawnFromSystemMemoryWithItsTransform)
{
    const NodeHandle square = addModel("square", smallSquare(), kAttributeMaterial);
    setNodeTransform(square, 1.0f, 0.0f, -5.0f, 0, 0, 0, 1, 1, 1);
    const NodeHandle cam = cameraWith(geometryPipeline("NORMAL"));
    getStat(StatDrawCalls, true);
    getStat(StatTriangles, true);
    ASSERT_TRUE(render(cam));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(getStat(StatDrawCalls, true), 1.0f);
    EXPECT_EQ(getStat(StatTriangles, true), 2.0f);
    EXPECT_GT(brightness(pixelAt(cam, Vec3(1.0f, 0.0f, -5.0f))), 600);
    EXPECT_EQ(brightness(pixelAt(cam, Vec3(-1.0f, 0.0f, -5.0f))), 0);
}

// Three small squares straight ahead at 3, 6 and 9 units, vertices 0-3, 4-7 and 8-11.
mw::GeometrySpec threeSquares()
{
    mw::GeometrySpec spec;
    spec.joints = {mw::identityMatrix()};
    std::vector<mw::Float3> positions;
    for (float z : {-3.0f, -6.0f, -9.0f})
    {
        for (const mw::Float2& corner : {mw::Float2{{-0.2f, -0.2f}}, mw::Float2{{0.2f, -0.2f}},
                                         mw::Float2{{0.2f, 0.2f}}, mw::Float2{{-0.2f, 0.2f}}})
            positions.push_back({{corner[0], corner[1], z}});
    }
    spec.vertexCount = 12;
    spec.streams = {mw::positionStream(positions)};
    for (uint32_t first : {0u, 4u, 8u})
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            spec.indices.push_back(first + i);
    return spec;
}

std::string squareMesh(const char* name, const char* material, int square)
{
    const std::string first = std::to_string(square * 6);
    const std::string start = std::to_string(square * 4);
    const std::string end = std::to_string(square * 4 + 3);
    return std::string("<Mesh name=\"") + name + "\" material=\"" + material + "\" batchStart=\"" + first +
           "\" batchCount=\"6\" vertRStart=\"" + start + "\" vertREnd=\"" + end + "\"/>";
}

TEST_F(ModelDrawingTest, OrderedPassesSortTheModelsMeshesForGood)
{
    const std::string xml =
        "<Model name=\"squares\" geometry=\"squares.geo\">" + squareMesh("mid", kAttributeMaterial, 1) +
        squareMesh("near", kSkinnedMaterial, 0) + squareMesh("far", kAttributeMaterial, 2) + "</Model>";
    const NodeHandle squares = addGraph("squares", "squares.geo", threeSquares(), xml);
    ModelNode& model = *asModelNode(coreSceneManager()->resolveNode(squares));
    auto meshOrder = [&model]()
    {
        std::string names;
        for (int i = 0; i < model.meshCount(); ++i)
            names += model.animNodes()[static_cast<size_t>(i)].node->name + " ";
        return names;
    };
    ASSERT_EQ(meshOrder(), "mid near far ");
    struct Case
    {
        const char* order;
        const char* expected; // empty: only the grouping is checked
    };
    const Case cases[] = {{"FRONT_TO_BACK", "near mid far "},
                          {"BACK_TO_FRONT", "far mid near "},
                          {"NONE", "far mid near "},
                          {"STATECHANGES", ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.order);
        const NodeHandle cam =
            cameraWith(geometryPipeline("NORMAL", std::string("order=\"") + c.order + "\""));
        ASSERT_TRUE(render(cam));
        if (c.expected[0] != '\0')
            EXPECT_EQ(meshOrder(), c.expected);
        else
            EXPECT_TRUE(meshOrder() == "near mid far " || meshOrder() == "near far mid " ||
                        meshOrder() == "mid far near " || meshOrder() == "far mid near ")
                << meshOrder() << ": the two meshes of one material follow each other";
        removeNode(cam);
    }
}

} // namespace
