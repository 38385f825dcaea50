// The Model node playing its stages onto its Joints and Meshes: the blend of a fractional frame, the skinning
// rows, software skinning of the vertices and the box, the ray test on the moved triangle, stage weights and
// additive stages, and the list of animated nodes when nodes come and go.

#include "engine/render/core/engine_config.h"
#include "engine/render/math/quaternion.h"
#include "engine/render/resource/geometry_resource.h"
#include "engine/render/scene/joint_node.h"
#include "engine/render/scene/mesh_node.h"
#include "engine/render/scene/model_node.h"
#include "render_models/model_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace models_test;

namespace
{

const float kDeg = kPi / 180.0f;

void expectMatrixNear(const Matrix4& actual, const Matrix4& expected, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], 1e-5f) << what << " element " << i;
}

void expectNear(const Vec3& actual, const Vec3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

Matrix4 zRotation(float degrees)
{
    const float half = degrees * kDeg * 0.5f;
    return Matrix4(Quaternion(0.0f, 0.0f, std::sin(half), std::cos(half)));
}

// The arm at a pose: x along the x axis and a turn about z.
Matrix4 armPose(float x, float degrees)
{
    return MakeTranslation(x, 1.0f, 0.0f) * zRotation(degrees);
}

class ModelAnimationTest : public PuppetTest
{
  protected:
    SceneNode* node(NodeHandle h) { return coreSceneManager()->resolveNode(h); }
    ModelNode* model(NodeHandle h) { return static_cast<ModelNode*>(node(h)); }

    BoundingBox box(NodeHandle h)
    {
        BoundingBox b;
        getNodeBB(h, &b.min.x, &b.max.x);
        return b;
    }

    // The arm's translation x after the stages were updated.
    float armX(NodeHandle puppet)
    {
        updateSceneGraph();
        return node(child(puppet, "arm"))->relative.m[12];
    }

    ResourceHandle animationOf(const char* name, float armX, float rootY)
    {
        mw::AnimationSpec spec;
        spec.frameCount = 10;
        mw::AnimationEntitySpec root{"root", false, {}};
        mw::AnimationEntitySpec arm{"arm", false, {}};
        for (int f = 0; f < 10; ++f)
        {
            mw::AnimationFrameSpec frame;
            frame.translation = {{0.0f, rootY, 0.0f}};
            root.frames.push_back(frame);
            frame.translation = {{armX, 1.0f, 0.0f}};
            arm.frames.push_back(frame);
        }
        spec.entities = {root, arm};
        return loadBytes(RESOURCE_ANIMATION, name, mw::writeAnimation(spec));
    }
};

} // namespace

TEST_F(ModelAnimationTest, AFractionalFrameSkinsTheTriangleItsBoxAndTheRayTest)
{
    setOption(OptNoFrameInterpolation, 0.0f);
    const NodeHandle puppet = addPuppet(true);
    const NodeHandle body = child(puppet, "body");
    ASSERT_NE(body, 0);
    updateSceneGraph();

    // The bind pose: the triangle (0,1,0) (1,1,0) (0,2,0).
    const BoundingBox bind = box(body);
    expectNear(bind.min, Vec3(0, 1, 0), "bind box min");
    expectNear(bind.max, Vec3(1, 2, 0.1f), "bind box max");

    ASSERT_TRUE(setupModelAnimStage(puppet, 0, wave_, "", false));
    ASSERT_TRUE(setModelAnimParams(puppet, 0, 2.25f, 1.0f));
    updateSceneGraph();

    // A quarter of the way from frame 2 to frame 3.
    const Matrix4 arm = armPose(2.25f, 22.5f);
    expectMatrixNear(node(child(puppet, "arm"))->relative, arm, "arm");

    // The rows of joint 1 are joint-to-model times the inverse bind matrix; joint 0 stays the identity.
    const Matrix4 skin = arm * MakeTranslation(0.0f, -1.0f, 0.0f);
    const std::vector<Vec4>& rows = model(puppet)->skinningRows();
    ASSERT_EQ(rows.size(), 6u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(rows[i].x, i == 0 ? 1.0f : 0.0f, 1e-6f);
        EXPECT_NEAR(rows[3 + i].x, skin.m[i], 1e-5f) << "row " << i;
        EXPECT_NEAR(rows[3 + i].y, skin.m[4 + i], 1e-5f) << "row " << i;
        EXPECT_NEAR(rows[3 + i].z, skin.m[8 + i], 1e-5f) << "row " << i;
        EXPECT_NEAR(rows[3 + i].w, skin.m[12 + i], 1e-5f) << "row " << i;
    }

    // The drawn copy holds the skinned corners; the given geometry keeps the bind pose.
    const Vec3 v0 = arm * Vec3(0, 0, 0);
    const Vec3 v1 = arm * Vec3(1, 0, 0);
    const Vec3 v2 = (Vec3(0, 2, 0) + arm * Vec3(0, 1, 0)) * 0.5f;
    const ResourceHandle drawn = getNodeParami(puppet, MODEL_PARAM_GEOMETRY);
    ASSERT_NE(drawn, geometry_);
    const Vec3* skinned = static_cast<const Vec3*>(getResourceData(drawn, GEOMETRY_PARAM_POSITIONS));
    expectNear(skinned[0], v0, "v0");
    expectNear(skinned[1], v1, "v1");
    expectNear(skinned[2], v2, "v2");
    const Vec3* base = static_cast<const Vec3*>(getResourceData(geometry_, GEOMETRY_PARAM_POSITIONS));
    expectNear(base[1], Vec3(1, 1, 0), "base v1");

    const BoundingBox moved = box(body);
    expectNear(moved.min, Vec3(std::fmin(v2.x, v0.x), v0.y, 0.0f), "skinned box min");
    expectNear(moved.max, Vec3(v1.x, v2.y, 0.1f), "skinned box max");
    const BoundingBox whole = box(puppet);
    EXPECT_NEAR(whole.max.x, v1.x, 1e-5f); // the Model's bounds follow

    // A ray through the moved triangle's centre hits it there; the bind pose lay elsewhere.
    const Vec3 centre = (v0 + v1 + v2) * (1.0f / 3.0f);
    EXPECT_GT(centre.x + (centre.y - 1.0f), 1.0f);
    Vec3 hit;
    ASSERT_TRUE(node(body)->intersectRay(Vec3(centre.x, centre.y, -5.0f), Vec3(0, 0, 10), hit));
    expectNear(hit, Vec3(centre.x, centre.y, 0.0f), "hit");
    EXPECT_FALSE(node(body)->intersectRay(Vec3(0.2f, 1.2f, -5.0f), Vec3(0, 0, 10), hit));
}

TEST_F(ModelAnimationTest, FramesAtTimesWithAndWithoutInterpolation)
{
    struct Case
    {
        bool wholeFrames;
        float time;
        float x; // the arm's translation: frame f lies at x = f
    };
    const Case cases[] = {
        {false, 2.25f, 2.25f},
        {false, 9.5f, 9.0f}, // the last frame is held, not blended into the first
        {false, 12.25f, 2.25f},
        {true, 3.9f, 3.0f},
        // Negative times go through a signed 64-bit value: -2 is frame 4 of 10 (2^32 - 2 modulo 10).
        {true, -2.25f, 4.0f},
        {false, -2.25f, 3.75f},
        {false, -0.75f, -0.75f},
        {true, -1e30f, 0.0f},
        {true, NAN, 0.0f},
    };
    const NodeHandle puppet = addPuppet(false);
    ASSERT_TRUE(setupModelAnimStage(puppet, 0, wave_, "", false));
    for (const Case& c : cases)
    {
        setOption(OptNoFrameInterpolation, c.wholeFrames ? 1.0f : 0.0f);
        ASSERT_TRUE(setModelAnimParams(puppet, 0, c.time, 1.0f));
        EXPECT_NEAR(armX(puppet), c.x, 1e-5f) << "time " << c.time << " whole frames " << c.wholeFrames;
    }
}

TEST_F(ModelAnimationTest, StagesBlendByWeightAndAdditiveStagesAddOnTop)
{
    const ResourceHandle still = animationOf("still", 10.0f, 0.0f);
    struct Stage
    {
        int index;
        ResourceHandle animation;
        float time;
        float weight;
        bool additive;
    };
    struct Case
    {
        const char* what;
        std::vector<Stage> stages;
        float x;
    };
    // wave at time 0 puts the arm at x 0, at time 3 at x 3 turned 30 degrees; still puts it at x 10.
    const std::vector<Case> cases = {
        {"equal halves", {{0, wave_, 0, 0.5f, false}, {1, still, 0, 0.5f, false}}, 5.0f},
        {"a full first stage leaves nothing", {{0, wave_, 0, 1.0f, false}, {1, still, 0, 0.5f, false}}, 0.0f},
        {"the second is lowered to 0.7", {{0, wave_, 0, 0.3f, false}, {1, still, 0, 0.9f, false}}, 7.0f},
        {"a weight below 0.0001 is skipped",
         {{0, wave_, 0, 0.00009f, false}, {1, still, 0, 1.0f, false}},
         10.0f},
        {"an additive stage first is ignored",
         {{0, wave_, 3, 1.0f, true}, {1, still, 0, 1.0f, false}},
         10.0f},
        {"an additive stage later adds its change from frame 0",
         {{0, still, 0, 1.0f, false}, {1, still, 0, 1.0f, false}, {2, wave_, 3, 0.00001f, true}},
         13.0f},
        {"stages count in index order, not set-up order",
         {{15, wave_, 0, 1.0f, false}, {3, still, 0, 1.0f, false}},
         10.0f},
    };
    for (bool wholeFrames : {true, false})
    {
        setOption(OptNoFrameInterpolation, wholeFrames ? 1.0f : 0.0f);
        for (const Case& c : cases)
        {
            const NodeHandle puppet = addPuppet(false);
            for (const Stage& s : c.stages)
            {
                ASSERT_TRUE(setupModelAnimStage(puppet, s.index, s.animation, "", s.additive)) << c.what;
                ASSERT_TRUE(setModelAnimParams(puppet, s.index, s.time, s.weight)) << c.what;
            }
            EXPECT_NEAR(armX(puppet), c.x, 1e-4f) << c.what << ", whole frames " << wholeFrames;
            removeNode(puppet);
        }
    }
    // The additive turn lands on top of the base pose.
    const NodeHandle puppet = addPuppet(false);
    setupModelAnimStage(puppet, 0, still, "", false);
    setupModelAnimStage(puppet, 1, wave_, "", true);
    setModelAnimParams(puppet, 1, 3.0f, 1.0f);
    updateSceneGraph();
    expectMatrixNear(node(child(puppet, "arm"))->relative, armPose(13.0f, 30.0f), "additive pose");
}

TEST_F(ModelAnimationTest, StageSlotsStartNodesAndTheCallersOwnTransforms)
{
    const ResourceHandle lift = animationOf("lift", 10.0f, 5.0f);
    const ResourceHandle texture = addResource(RESOURCE_TEXTURE, "not-an-animation", 0);
    const NodeHandle puppet = addPuppet(false);
    messages();
    EXPECT_FALSE(setupModelAnimStage(puppet, 16, lift, "", false));
    EXPECT_FALSE(setModelAnimParams(puppet, 16, 0.0f, 1.0f));
    EXPECT_FALSE(setModelAnimParams(puppet, 14, 0.0f, 1.0f)); // empty slot
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(setupModelAnimStage(puppet, 0, texture, "", false));
    EXPECT_EQ(messages(), std::vector<std::string>{"Invalid Animation resource for Model node " +
                                                   std::to_string(puppet)});

    // Stage 15 drives the arm and what lies below it only; the root has no entity there and stays.
    ASSERT_TRUE(setupModelAnimStage(puppet, 15, lift, "arm", true));
    ResourceHandle animation = 0;
    const char* startNode = nullptr;
    bool additive = false;
    getModelAnimStage(puppet, 15, &animation, &startNode, &additive);
    EXPECT_EQ(animation, lift);
    EXPECT_STREQ(startNode, "arm");
    EXPECT_TRUE(additive);
    ASSERT_TRUE(setupModelAnimStage(puppet, 15, lift, "arm", false));
    updateSceneGraph();
    EXPECT_FLOAT_EQ(node(child(puppet, "arm"))->relative.m[12], 10.0f);
    EXPECT_FLOAT_EQ(node(child(puppet, "root"))->relative.m[13], 0.0f);

    // The whole model: the Mesh, named like no entity, follows the first one (the root's).
    ASSERT_TRUE(setupModelAnimStage(puppet, 15, lift, "", false));
    updateSceneGraph();
    EXPECT_FLOAT_EQ(node(child(puppet, "root"))->relative.m[13], 5.0f);
    EXPECT_FLOAT_EQ(node(child(puppet, "body"))->relative.m[13], 5.0f);

    // A caller placing the arm after the last parameters keeps it for one animation update.
    setupModelAnimStage(puppet, 15, 0, "", false);
    setupModelAnimStage(puppet, 0, wave_, "", false);
    setModelAnimParams(puppet, 0, 3.0f, 1.0f);
    setNodeTransform(child(puppet, "arm"), 7, 0, 0, 0, 0, 0, 1, 1, 1);
    EXPECT_FLOAT_EQ(armX(puppet), 7.0f);
    setModelAnimParams(puppet, 0, 4.0f, 1.0f);
    EXPECT_FLOAT_EQ(armX(puppet), 4.0f);
}

TEST_F(ModelAnimationTest, ClearingEveryStageSkinsFromTheBaseGeometryAgain)
{
    const NodeHandle puppet = addPuppet(true);
    const NodeHandle body = child(puppet, "body");
    setupModelAnimStage(puppet, 0, wave_, "", false);
    setModelAnimParams(puppet, 0, 5.0f, 1.0f);
    updateSceneGraph();
    const BoundingBox posed = box(body);
    ASSERT_GT(posed.max.x, 5.0f);

    // The joints keep their last pose; the copy is made again from the given geometry and skinned once, not
    // skinned a second time from the skinned copy.
    ASSERT_TRUE(setupModelAnimStage(puppet, 0, 0, "", false));
    updateSceneGraph();
    ASSERT_NE(model(puppet)->baseGeometry(), nullptr);
    EXPECT_EQ(model(puppet)->baseGeometry()->handle, geometry_);
    expectNear(box(body).min, posed.min, "posed box min");
    expectNear(box(body).max, posed.max, "posed box max");

    // With the arm placed back in its bind pose, clearing skins the given corners with identity rows; from
    // the skinned copy it would have kept the pose.
    setNodeTransform(child(puppet, "arm"), 0, 1, 0, 0, 0, 0, 1, 1, 1);
    ASSERT_TRUE(setupModelAnimStage(puppet, 0, 0, "", false));
    updateSceneGraph();
    const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    for (size_t i = 0; i < model(puppet)->skinningRows().size(); ++i)
    {
        const Vec4& row = model(puppet)->skinningRows()[i];
        EXPECT_NEAR(row.x, identity[i % 3][0], 1e-6f) << "row " << i;
        EXPECT_NEAR(row.y, identity[i % 3][1], 1e-6f) << "row " << i;
        EXPECT_NEAR(row.z, identity[i % 3][2], 1e-6f) << "row " << i;
        EXPECT_NEAR(row.w, identity[i % 3][3], 1e-6f) << "row " << i;
    }
    expectNear(box(body).min, Vec3(0, 1, 0), "bind box min");
    expectNear(box(body).max, Vec3(1, 2, 0.1f), "bind box max");
}

TEST_F(ModelAnimationTest, TheListOfMeshesAndJointsIsRebuiltBeforeAnyWalkOnceOneWasRemoved)
{
    const NodeHandle puppet = addPuppet(false);
    setupModelAnimStage(puppet, 0, wave_, "", false);
    updateSceneGraph();
    ASSERT_EQ(model(puppet)->animNodes().size(), 3u);
    EXPECT_EQ(model(puppet)->animNodes()[0].node->name, "body"); // the Meshes first

    ASSERT_TRUE(removeNode(child(puppet, "arm")));
    // Setting the parameters walks the list (to clear the callers' marks) before any update.
    EXPECT_TRUE(setModelAnimParams(puppet, 0, 2.0f, 1.0f));
    ASSERT_EQ(model(puppet)->animNodes().size(), 2u);
    EXPECT_EQ(model(puppet)->meshCount(), 1);
    ASSERT_TRUE(removeNode(child(puppet, "body")));
    EXPECT_TRUE(setupModelAnimStage(puppet, 1, wave_, "root", false)); // maps the stage over the list
    EXPECT_EQ(model(puppet)->meshCount(), 0);
    updateSceneGraph();
}

TEST_F(ModelAnimationTest, AJointMovedToAnotherModelTakesItsMeshesAlong)
{
    const NodeHandle first = addPuppet(false);
    const NodeHandle second = addPuppet(false);
    const NodeHandle root = child(first, "root");
    const NodeHandle arm = child(first, "arm");
    ASSERT_TRUE(relocateNode(root, second));
    EXPECT_EQ(static_cast<JointNode*>(node(arm))->model, model(second));
    removeNode(first);
    setupModelAnimStage(second, 0, wave_, "", false);
    updateSceneGraph(); // the joints write into the Model they now belong to
    EXPECT_EQ(model(second)->animNodes().size(), 5u);
}

TEST_F(ModelAnimationTest, LevelOfDetailByDistanceFromTheModel)
{
    const NodeHandle puppet = addPuppet(false);
    setNodeTransform(puppet, 0, 0, 100, 0, 0, 0, 1, 1, 1);
    updateSceneGraph();
    EXPECT_EQ(node(puppet)->lodLevelAt(Vec3(1e18f, 0, 0)), 0); // the defaults never switch
    const float distances[4] = {10, 20, 30, 40};
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(setNodeParamf(puppet, MODEL_PARAM_LOD_DISTANCE_1 + i, distances[i]));
    EXPECT_FLOAT_EQ(node(puppet)->getParamf(MODEL_PARAM_LOD_DISTANCE_1 + 2), 30.0f);
    const struct
    {
        float distance;
        int level;
    } cases[] = {{0, 0}, {9.99f, 0}, {10, 1}, {25, 2}, {30, 3}, {39.9f, 3}, {40, 4}, {1000, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(node(puppet)->lodLevelAt(Vec3(0, c.distance, 100)), c.level) << c.distance;
}

TEST_F(ModelAnimationTest, GeometryParametersAndThePrivateCopy)
{
    const ResourceHandle texture = addResource(RESOURCE_TEXTURE, "t", 0);
    const NodeHandle puppet = addPuppet(false);
    EXPECT_EQ(getNodeParami(puppet, MODEL_PARAM_GEOMETRY), geometry_);
    EXPECT_EQ(getNodeParami(puppet, MODEL_PARAM_SOFTWARE_SKINNING), 0);
    messages();
    EXPECT_FALSE(setNodeParami(puppet, MODEL_PARAM_GEOMETRY, texture));
    EXPECT_EQ(messages(),
              std::vector<std::string>{"Invalid Geometry resource for Model node " + std::to_string(puppet)});

    // Software skinning makes the copy and drops it again.
    ASSERT_TRUE(setNodeParami(puppet, MODEL_PARAM_SOFTWARE_SKINNING, 1));
    const ResourceHandle copy = getNodeParami(puppet, MODEL_PARAM_GEOMETRY);
    EXPECT_NE(copy, geometry_);
    EXPECT_EQ(getResourceParami(copy, GEOMETRY_PARAM_VERTEX_COUNT), 3);
    ASSERT_TRUE(setNodeParami(puppet, MODEL_PARAM_SOFTWARE_SKINNING, 0));
    EXPECT_EQ(getNodeParami(puppet, MODEL_PARAM_GEOMETRY), geometry_);
    releaseUnusedResources();
    EXPECT_EQ(getResourceType(copy), 0); // the dropped copy went

    // Morph targets keep a copy even without software skinning.
    mw::GeometrySpec morphing = puppetGeometry();
    morphing.morphTargets.push_back(mw::MorphTargetSpec{"smile", {1}, {mw::morphStream(0, {{{0, 1, 0}}})}});
    const ResourceHandle morphed = loadBytes(RESOURCE_GEOMETRY, "morph.geo", mw::writeGeometry(morphing));
    ASSERT_TRUE(setNodeParami(puppet, MODEL_PARAM_GEOMETRY, morphed));
    EXPECT_NE(getNodeParami(puppet, MODEL_PARAM_GEOMETRY), morphed);
    ASSERT_TRUE(setNodeParami(puppet, MODEL_PARAM_SOFTWARE_SKINNING, 0));
    EXPECT_NE(getNodeParami(puppet, MODEL_PARAM_GEOMETRY), morphed);
    EXPECT_EQ(model(puppet)->baseGeometry()->handle, morphed);
}
