// Mesh boxes, the ray test of Meshes and of single triangles, Mesh and Joint parameters, the Joint skinning
// rows and the order of the Model's list of Meshes and Joints.

#include "engine/render/resource/geometry_resource.h"
#include "engine/render/scene/joint_node.h"
#include "engine/render/scene/mesh_node.h"
#include "engine/render/scene/model_node.h"
#include "render_models/model_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace models_test;

namespace
{

// Two triangles that both cover the z axis: the first at z = 0, the second at z = 2.
mw::GeometrySpec stackedTriangles()
{
    mw::GeometrySpec spec;
    spec.vertexCount = 6;
    spec.streams = {mw::positionStream(
        {{{-1, -1, 0}}, {{1, -1, 0}}, {{0, 1, 0}}, {{-1, -1, 2}}, {{1, -1, 2}}, {{0, 1, 2}}})};
    // Entry i names vertex i, so batch numbers and vertex numbers line up: entries 3 to 5 and
    // vertices 3 to 5 are both the triangle at z = 2.
    spec.indices = {0, 1, 2, 3, 4, 5};
    return spec;
}

// Each test gets a new fixture, with model_ already built on the stacked triangles. That geometry
// is given no joints, so a test that reads skinning rows has to load its own.
class MeshJointTest : public RenderCoreTest
{
  protected:
    void SetUp() override
    {
        RenderCoreTest::SetUp();
        stacked_ = loadBytes(RESOURCE_GEOMETRY, "stacked.geo", mw::writeGeometry(stackedTriangles()));
        model_ = addModel(stacked_);
        // Reading the messages also empties them, so whatever loading and adding reported cannot
        // leak into a test that compares the list exactly.
        messages();
    }

    SceneNode* node(NodeHandle h) { return coreSceneManager()->resolveNode(h); }
    // The cast is unchecked: h must be the handle of a Model.
    ModelNode* model(NodeHandle h) { return static_cast<ModelNode*>(node(h)); }

    NodeHandle addModel(ResourceHandle geometry)
    {
        ModelNodeTemplate tpl("m");
        tpl.geometry.set(coreResourceManager()->resolve(geometry));
        return coreSceneManager()->addNodes(node(1), tpl);
    }

    // The batch counts index entries, not triangles, and last is inclusive: batch 0, 6 with
    // vertices 0 to 5 covers both triangles.
    NodeHandle addMesh(NodeHandle parent, uint32_t batchStart, uint32_t batchCount, uint32_t first,
                       uint32_t last, uint32_t lodLevel = 0)
    {
        MeshNodeTemplate tpl("mesh");
        tpl.batchStart = batchStart;
        tpl.batchCount = batchCount;
        tpl.vertRStart = first;
        tpl.vertREnd = last;
        tpl.lodLevel = lodLevel;
        return coreSceneManager()->addNodes(node(parent), tpl);
    }

    NodeHandle addJoint(NodeHandle parent, const char* name, uint32_t index, const Vec3& at)
    {
        JointNodeTemplate tpl(name);
        tpl.jointIndex = index;
        tpl.translation = at;
        return coreSceneManager()->addNodes(node(parent), tpl);
    }

    // The scene is updated first because localBox is read straight from the node's field. The
    // handle must be that of a Mesh, as the cast is unchecked.
    BoundingBox localBox(NodeHandle mesh)
    {
        updateSceneGraph();
        return static_cast<MeshNode*>(node(mesh))->localBox;
    }

    ResourceHandle stacked_ = 0;
    NodeHandle model_ = 0;
};

void expectBox(const BoundingBox& box, const Vec3& min, const Vec3& max, const std::string& what)
{
    EXPECT_FLOAT_EQ(box.min.x, min.x) << what;
    EXPECT_FLOAT_EQ(box.min.y, min.y) << what;
    EXPECT_FLOAT_EQ(box.min.z, min.z) << what;
    EXPECT_FLOAT_EQ(box.max.x, max.x) << what;
    EXPECT_FLOAT_EQ(box.max.y, max.y) << what;
    EXPECT_FLOAT_EQ(box.max.z, max.z) << what;
}

} // namespace

TEST_F(MeshJointTest, BoxesOfVertexRanges)
{
    // Both ends of a range count. The range 2..2 holds the single vertex (0, 1, 0), which is flat
    // on all three axes, so each maximum grows by 0.1 to (0.1, 1.1, 0.1). The range 0..5 spans z
    // from 0 to 2 and gets no padding. A range that does not fit gives an empty box at the origin.
    const struct
    {
        uint32_t first, last;
        Vec3 min, max;
    } cases[] = {
        {0, 2, Vec3(-1, -1, 0), Vec3(1, 1, 0.1f)}, // a flat axis gets 0.1 of depth
        {0, 5, Vec3(-1, -1, 0), Vec3(1, 1, 2)},
        {2, 2, Vec3(0, 1, 0), Vec3(0.1f, 1.1f, 0.1f)},
        {0, 6, Vec3(), Vec3()}, // the end at the vertex count lies outside
        {4, 3, Vec3(), Vec3()}, // a start past the end
    };
    for (const auto& c : cases)
    {
        // The batch stays at the first triangle in every case, so the box of 0..5 reaching z = 2
        // shows that the vertex range decides the box, not the batch.
        const NodeHandle mesh = addMesh(model_, 0, 3, c.first, c.last);
        expectBox(localBox(mesh), c.min, c.max, std::to_string(c.first) + ".." + std::to_string(c.last));
    }
}

TEST_F(MeshJointTest, RayAgainstOneTriangle)
{
    const Vec3 p0(-1, -1, 0), p1(1, -1, 0), p2(0, 1, 0);
    // The direction carries the ray's length, so a hit must lie between the origin and origin +
    // direction. From z = -5 a length of 4 stops at z = -1 and misses, while 5 ends exactly on the
    // plane and counts. At y = 0.9 the triangle is only 0.05 wide to either side, so x = 0.9 is
    // beside it. The parallel ray runs within the plane, straight across the triangle, and still
    // counts as a miss.
    const struct
    {
        const char* what;
        Vec3 origin, direction;
        bool hits;
    } cases[] = {
        {"through the middle", Vec3(0, 0, -5), Vec3(0, 0, 10), true},
        {"from the other side", Vec3(0, 0, 5), Vec3(0, 0, -10), true},
        {"ends before the plane", Vec3(0, 0, -5), Vec3(0, 0, 4), false},
        {"points away", Vec3(0, 0, -5), Vec3(0, 0, -10), false},
        {"parallel to the plane", Vec3(-5, 0, 0), Vec3(10, 0, 0), false},
        {"beside the triangle", Vec3(0.9f, 0.9f, -5), Vec3(0, 0, 10), false},
        {"just reaching the plane", Vec3(0, 0, -5), Vec3(0, 0, 5), true},
    };
    for (const auto& c : cases)
    {
        // The start value lies off the triangle, so a reported hit that never wrote its point
        // fails the checks below.
        Vec3 hit(9, 9, 9);
        EXPECT_EQ(rayTriangleIntersect(c.origin, c.direction, p0, p1, p2, hit), c.hits) << c.what;
        if (c.hits)
        {
            EXPECT_NEAR(hit.z, 0.0f, 1e-6f) << c.what;
            // The rays that hit all run along z, so the hit keeps the x of the origin.
            EXPECT_NEAR(hit.x, c.origin.x, 1e-6f) << c.what;
        }
    }
}

TEST_F(MeshJointTest, MeshRayTestKeepsTheNearestHitOfItsWholeTrianglesInWorldSpace)
{
    setNodeTransform(model_, 5, 0, 0, 0, 0, 0, 1, 1, 1);
    const NodeHandle both = addMesh(model_, 0, 6, 0, 5);
    // Same batch and range as the first Mesh; only the level of detail, 1, keeps the ray from
    // hitting it.
    const NodeHandle distant = addMesh(model_, 0, 6, 0, 5, 1);
    // Entries 3 to 8 are asked for, but there are only six.
    const NodeHandle pastTheIndices = addMesh(model_, 3, 6, 0, 5);
    const NodeHandle pastTheVertices = addMesh(model_, 0, 6, 0, 6);
    // Four entries: only the first triangle is whole; the second, which the ray would meet, is not read.
    const NodeHandle partial = addMesh(model_, 0, 4, 0, 5);
    updateSceneGraph();

    Vec3 hit;
    // The ray crosses z = 2 and then z = 0. The triangle at z = 0 comes first in the indices, so
    // stopping at the first hit found would give 0 here; the ray from below would likewise expose
    // keeping the last one.
    ASSERT_TRUE(node(both)->intersectRay(Vec3(5, 0, 5), Vec3(0, 0, -10), hit));
    EXPECT_NEAR(hit.x, 5.0f, 1e-6f);
    EXPECT_NEAR(hit.z, 2.0f, 1e-6f);
    ASSERT_TRUE(node(both)->intersectRay(Vec3(5, 0, -5), Vec3(0, 0, 10), hit));
    EXPECT_NEAR(hit.z, 0.0f, 1e-6f);
    EXPECT_FALSE(node(both)->intersectRay(Vec3(0, 0, 5), Vec3(0, 0, -10), hit)); // where it was unmoved

    for (NodeHandle never : {distant, pastTheIndices, pastTheVertices})
        EXPECT_FALSE(node(never)->intersectRay(Vec3(5, 0, 5), Vec3(0, 0, -10), hit)) << never;
    ASSERT_TRUE(node(partial)->intersectRay(Vec3(5, 0, 5), Vec3(0, 0, -10), hit));
    EXPECT_NEAR(hit.z, 0.0f, 1e-6f);
    // This ray ends at z = 1, beyond the second triangle but short of the first, so a hit could
    // only come from the triangle that must not be read.
    EXPECT_FALSE(node(partial)->intersectRay(Vec3(5, 0, 5), Vec3(0, 0, -4), hit));

    // Drawing asks the same question of the batch and the range.
    const GeometryResource& geometry = *model(model_)->geometry();
    EXPECT_TRUE(static_cast<MeshNode*>(node(both))->fitsGeometry(geometry));
    EXPECT_FALSE(static_cast<MeshNode*>(node(pastTheIndices))->fitsGeometry(geometry));
    EXPECT_FALSE(static_cast<MeshNode*>(node(pastTheVertices))->fitsGeometry(geometry));
    // In 32 bits 0xFFFFFFFF + 3 wraps round to 2, which looks like an end within the six indices.
    // The test must refuse the batch all the same.
    const NodeHandle wrapped = addMesh(model_, 0xFFFFFFFFu, 3, 0, 5);
    EXPECT_FALSE(static_cast<MeshNode*>(node(wrapped))->fitsGeometry(geometry));
}

TEST_F(MeshJointTest, MeshParameters)
{
    const ResourceHandle material = addResource(RESOURCE_MATERIAL, "m.ema", 0);
    const ResourceHandle texture = addResource(RESOURCE_TEXTURE, "t.dds", 0);
    const NodeHandle mesh = addMesh(model_, 3, 3, 3, 5, 2);
    messages();
    const std::string refused = "Invalid Material resource for Mesh node " + std::to_string(mesh);
    // A resource of the wrong type and the handle 0 are refused with the same message, and the
    // material stays at 0.
    EXPECT_FALSE(setNodeParami(mesh, MESH_PARAM_MATERIAL, texture));
    EXPECT_FALSE(setNodeParami(mesh, MESH_PARAM_MATERIAL, 0));
    EXPECT_EQ(messages(), (std::vector<std::string>{refused, refused}));
    EXPECT_EQ(getNodeParami(mesh, MESH_PARAM_MATERIAL), 0);
    EXPECT_TRUE(setNodeParami(mesh, MESH_PARAM_MATERIAL, material));
    EXPECT_EQ(getNodeParami(mesh, MESH_PARAM_MATERIAL), material);

    // The batch and the vertex range can be read but not set once the Mesh exists, whereas the
    // level of detail below can be changed. These refusals return false without a message, as the
    // last check of the test shows.
    const struct
    {
        int param;
        int value;
    } fixed[] = {{MESH_PARAM_BATCH_START, 3},
                 {MESH_PARAM_BATCH_COUNT, 3},
                 {MESH_PARAM_VERTEX_RANGE_START, 3},
                 {MESH_PARAM_VERTEX_RANGE_END, 5}};
    for (const auto& f : fixed)
    {
        EXPECT_EQ(getNodeParami(mesh, f.param), f.value) << f.param;
        EXPECT_FALSE(setNodeParami(mesh, f.param, 0)) << f.param;
    }
    EXPECT_EQ(getNodeParami(mesh, MESH_PARAM_LOD_LEVEL), 2);
    EXPECT_TRUE(setNodeParami(mesh, MESH_PARAM_LOD_LEVEL, 0));
    EXPECT_EQ(getNodeParami(mesh, MESH_PARAM_LOD_LEVEL), 0);
    EXPECT_TRUE(messages().empty());
}

TEST_F(MeshJointTest, JointsWriteTheirRowsWhenTheIndexHasRows)
{
    mw::GeometrySpec spec = stackedTriangles();
    spec.joints.assign(30, mw::identityMatrix());
    // An inverse bind matrix other than the identity makes its effect visible: without it, row 4
    // would hold 2 instead of 1.
    spec.joints[1] = translationMatrix(0, -1, 0);
    const ResourceHandle thirty = loadBytes(RESOURCE_GEOMETRY, "thirty.geo", mw::writeGeometry(spec));
    const NodeHandle m = addModel(thirty);
    const NodeHandle a = addJoint(m, "a", 0, Vec3(1, 0, 0));
    const NodeHandle b = addJoint(a, "b", 1, Vec3(0, 2, 0));
    // With 30 joints, 29 is the last index that has rows, and 40 would need rows 120 to 122 of 90.
    addJoint(m, "last", 29, Vec3(0, 0, 3));
    addJoint(m, "beyond", 40, Vec3(0, 0, 4));
    updateSceneGraph();
    EXPECT_EQ(getNodeParami(b, JOINT_PARAM_INDEX), 1);
    EXPECT_FALSE(setNodeParami(b, JOINT_PARAM_INDEX, 2));

    const std::vector<Vec4>& rows = model(m)->skinningRows();
    // Three rows for each of the 30 joints; the w of a joint's rows holds its x, y and z
    // translation in turn. For joint b, (1, 0, 0) + (0, 2, 0) gives (1, 2, 0), and the inverse
    // bind's (0, -1, 0) brings rows 3 to 5 to 1, 1, 0.
    ASSERT_EQ(rows.size(), 90u);
    // Joint b: its parent's joint-to-model (1, 0, 0) times its own (0, 2, 0), times its inverse bind.
    EXPECT_FLOAT_EQ(static_cast<JointNode*>(node(b))->jointToModel.m[13], 2.0f);
    EXPECT_FLOAT_EQ(rows[3].w, 1.0f);
    EXPECT_FLOAT_EQ(rows[4].w, 1.0f);
    EXPECT_FLOAT_EQ(rows[5].w, 0.0f);
    // Joint 29 starts at row 87, so its z translation is in row 89.
    EXPECT_FLOAT_EQ(rows[87 + 2].w, 3.0f);
    for (size_t i = 6; i < 87; ++i)
        EXPECT_EQ(rows[i].w, 0.0f) << "row " << i; // index 40 wrote nowhere
}

TEST_F(MeshJointTest, MeshesGatherAtTheFrontOfTheModelsList)
{
    // The Joint is added before both Meshes, so plain insertion order would put it first in the
    // list.
    const NodeHandle joint = addJoint(model_, "j", 0, Vec3());
    const NodeHandle under = addMesh(joint, 0, 3, 0, 2);
    const NodeHandle beside = addMesh(model_, 0, 3, 0, 2);
    addGroupNode(model_, "group"); // neither listed nor walked into
    // No scene update comes before this, so the list has to be current without one.
    std::vector<AnimNodeEntry>& list = model(model_)->animNodes();
    ASSERT_EQ(list.size(), 3u);
    // The count also marks the border in the list: entries below it are Meshes, the rest Joints.
    EXPECT_EQ(model(model_)->meshCount(), 2);
    EXPECT_EQ(list[0].node, node(under));
    EXPECT_EQ(list[1].node, node(beside));
    EXPECT_EQ(list[2].node, node(joint));
    // A Mesh below a Joint still points to the Model that owns them both, not to its direct
    // parent.
    EXPECT_EQ(static_cast<MeshNode*>(node(under))->model, model(model_));
}
