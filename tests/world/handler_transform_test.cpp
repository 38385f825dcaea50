// The kinds that place nodes and hang render objects under them: Node2D, Node3D, Camera, Light, Bone and
// TrackToCamera.

#include "engine/render/api/render_core.h"
#include "engine/render/math/matrix4.h"
#include "engine/render/renderer/billboard.h"
#include "engine/render/scene/joint_node.h"
#include "engine/render/scene/model_node.h"
#include "engine/render/scene/scene_manager.h"
#include "engine/render/scene/scene_node.h"
#include "engine/render/scene/scene_node_template.h"
#include "world/handlers_a_scene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Sets an entity's variables, applies one kind with Refresh, then reads back what reached the
// scene graph, the component flags or the entity's own variables. Where a kind hangs a render
// object under the entity or ties it to a joint, the "@render_node" variable holds that node's
// handle, and the tests expect it back at 0 after unpresent. The first fixture reads node matrices
// and light parameters. The second builds on it and places the core's default camera, which has to
// be rendered through before a tracking entity is applied.
const uint32_t KIND_INDEX_SOUND = 6;
const uint32_t KIND_INDEX_BILLBOARD2D = 9;

class TransformHandlers : public HandlerScene
{
  protected:
    // The node has to be valid: a failed lookup is recorded but does not end the test, and callers
    // index the returned matrix at once.
    const float* Relative(NodeHandle node)
    {
        const float* relative = nullptr;
        const float* absolute = nullptr;
        EXPECT_TRUE(getNodeTransformMatrices(node, &relative, &absolute));
        return relative;
    }
    const float* Absolute(NodeHandle node)
    {
        const float* relative = nullptr;
        const float* absolute = nullptr;
        EXPECT_TRUE(getNodeTransformMatrices(node, &relative, &absolute));
        return absolute;
    }
    // Looks the node up through "@render_node" at every call, so the lamp's Light must have been
    // applied first.
    float LightParam(Entity* lamp, int param)
    {
        return coreSceneManager()->resolveNode(GetInt(lamp, "@render_node"))->getParamf(param);
    }
    int LightParamInt(Entity* lamp, int param)
    {
        return coreSceneManager()->resolveNode(GetInt(lamp, "@render_node"))->getParami(param);
    }
};

TEST_F(TransformHandlers, Node2DTurnsAboutZAndKeepsDepthAndDepthScale)
{
    Entity* sprite = Add("Sprite", {"Node2D"});
    SetVector(sprite, "position", {30, 40});
    SetFloat(sprite, "rotation", 90);
    SetVector(sprite, "scale", {2, 3});
    Refresh(sprite, "Node2D");
    const float* m = Relative(sprite->GetNode());
    // Column-major: the x axis becomes 2 x (0, 1, 0), the y axis 3 x (-1, 0, 0), z stays.
    EXPECT_NEAR(m[0], 0.0f, 1e-5f);
    EXPECT_NEAR(m[1], 2.0f, 1e-5f);
    EXPECT_NEAR(m[4], -3.0f, 1e-5f);
    // The 2D scale has only two components, so the z axis has to keep its length of 1.
    EXPECT_NEAR(m[10], 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(m[12], 30.0f);
    EXPECT_FLOAT_EQ(m[13], 40.0f);
    EXPECT_FLOAT_EQ(m[14], 0.0f);
}

TEST_F(TransformHandlers, Node2DMarksItsImageWhenTheInheritedLayerOrAlphaChanges)
{
    Entity* sprite = Add("Sprite", {"Node2D", "Billboard2D"});
    ComponentHandle image = COMPONENT_NONE;
    sprite->FindComponent(KIND_INDEX_BILLBOARD2D, &image);
    ComponentType* images = world_->GetComponentType(KIND_INDEX_BILLBOARD2D);
    // The image's draw item as its handler left it: layer 0, alpha 1.
    auto owned = std::make_unique<Billboard>();
    // Taken before the move below empties owned; from then on the item belongs to the renderer's
    // list. Its node field is what ties it to the sprite.
    Billboard* item = owned.get();
    item->node = sprite->GetNode();
    addBillboard(std::move(owned));
    struct Case
    {
        float alpha;
        int32_t layer;
        bool marked;
    };
    // Each row departs from alpha 1 and layer 0 in at most one value, so a mark can be put down to
    // that value alone. 0.9999995 is off by 0.0000005 and passes as equal, while 0.999 is off by
    // 0.001 and does not.
    const Case cases[] = {
        {1.0f, 0, false},
        {0.9999995f, 0, false}, // within 0.000001
        {0.999f, 0, true},
        {1.0f, 1, true},
    };
    for (const Case& c : cases)
    {
        SetFloat(sprite, "alpha", c.alpha);
        SetInt(sprite, "layer_shift", c.layer);
        // Cleared after the variables are set and right before the apply, so that a mark seen
        // below comes from Node2D and not from the setup or the previous row.
        images->SetChanged(image, false);
        Refresh(sprite, "Node2D");
        EXPECT_EQ(images->IsChanged(image), c.marked) << c.alpha << " layer " << c.layer;
    }
}

TEST_F(TransformHandlers, Node3DPlacesTheNodeAndMarksItsSound)
{
    Entity* radio = Add("Radio", {"Node3D", "Sound"});
    ComponentHandle sound = COMPONENT_NONE;
    radio->FindComponent(KIND_INDEX_SOUND, &sound);
    // A flag still set from adding the component would let the last check pass without Node3D
    // doing anything.
    world_->SetComponentChanged(sound, false);
    SetVector(radio, "position", {1, 2, 3});
    SetVector(radio, "rotation", {0, 90, 0});
    SetVector(radio, "scale", {2, 2, 2});
    Refresh(radio, "Node3D");
    const float* m = Relative(radio->GetNode());
    EXPECT_FLOAT_EQ(m[12], 1.0f);
    EXPECT_FLOAT_EQ(m[13], 2.0f);
    EXPECT_FLOAT_EQ(m[14], 3.0f);
    // 90 degrees about y: x turns to -z, scaled by 2.
    EXPECT_NEAR(m[2], -2.0f, 1e-5f);
    EXPECT_TRUE(world_->GetComponentType(KIND_INDEX_SOUND)->IsChanged(sound));
}

// The camera node is a child of the entity's node, moved out along its local z by the orbit
// distance. Turning the entity therefore swings the camera around it.
TEST_F(TransformHandlers, CameraNodeOrbitsAtItsDistanceAndGoesWithTheEntity)
{
    Entity* rig = Add("Rig", {"Node3D", "Camera"});
    SetFloat(rig, "orbit", 5);
    Refresh(rig, "Camera");
    const NodeHandle camera = GetInt(rig, "@render_node");
    ASSERT_NE(camera, 0);
    EXPECT_EQ(getNodeParent(camera), rig->GetNode());
    const float* m = Relative(camera);
    EXPECT_FLOAT_EQ(m[12], 0.0f);
    EXPECT_FLOAT_EQ(m[13], 0.0f);
    EXPECT_FLOAT_EQ(m[14], 5.0f);
    EXPECT_EQ(getNodeParami(camera, 600), core_->GetCorePipeline());
    // A later apply moves the same node.
    SetFloat(rig, "orbit", 2);
    Refresh(rig, "Camera");
    EXPECT_EQ(GetInt(rig, "@render_node"), camera);
    EXPECT_FLOAT_EQ(Relative(camera)[14], 2.0f);

    // The local handle outlives the variable, which goes to 0, so it can still show that the node
    // itself was removed.
    rig->SetFlag(FLAG_PRESENT, false);
    EXPECT_EQ(GetInt(rig, "@render_node"), 0);
    EXPECT_FALSE(isNodeValid(camera));
}

TEST_F(TransformHandlers, LightParametersFollowTheVariablesAndTheShadowLevel)
{
    Entity* lamp = Add("Lamp", {"Node3D", "Light"});
    SetFloat(lamp, "radius", 7);
    SetFloat(lamp, "angle", 60);
    SetVector(lamp, "color", {0.5f, 0.25f, 1});
    SetFloat(lamp, "power", 2);
    SetFloat(lamp, "shadow_bias", 0.01f);
    SetBool(lamp, "cast_shadows", true);
    struct Case
    {
        float shadow_power;
        int shadow_level;
        float darkness;
        int shadow_maps;
    };
    // Darkness comes out as 1 - 0.86 x shadow_power: full power gives 0.14, and 0.4 gives 1 -
    // 0.344 = 0.656. The level does not enter into it, as the last row shows; it only decides the
    // shadow maps.
    const Case cases[] = {
        {1.0f, 2, 0.14f, 1},
        {0.4f, 2, 0.656f, 1},
        {1.0f, 1, 0.14f, 0}, // no shadow maps below level 2, even when the light casts
    };
    for (const Case& c : cases)
    {
        // A level can be refused, and the expected shadow maps hold only at the level asked for,
        // so a refusal ends the test.
        ASSERT_TRUE(core_->SetShadowLevel(c.shadow_level));
        SetFloat(lamp, "shadow_power", c.shadow_power);
        Refresh(lamp, "Light");
        EXPECT_NEAR(LightParam(lamp, 509), c.darkness, 1e-6f) << c.shadow_power;
        EXPECT_EQ(LightParamInt(lamp, 506), c.shadow_maps) << c.shadow_level;
    }
    // The level outlives this test's world, so it is put back to 2 for the tests that follow.
    core_->SetShadowLevel(2);
    EXPECT_FLOAT_EQ(LightParam(lamp, 501), 7.0f);
    EXPECT_FLOAT_EQ(LightParam(lamp, 502), 60.0f);
    EXPECT_FLOAT_EQ(LightParam(lamp, 504), 0.25f);
    EXPECT_FLOAT_EQ(LightParam(lamp, 505), 1.0f);
    EXPECT_FLOAT_EQ(LightParam(lamp, 508), 0.01f);
    EXPECT_FLOAT_EQ(LightParam(lamp, 510), 2.0f);
    const NodeHandle light = GetInt(lamp, "@render_node");
    EXPECT_EQ(getNodeParent(light), lamp->GetNode());
    lamp->SetFlag(FLAG_PRESENT, false);
    EXPECT_FALSE(isNodeValid(light));
    EXPECT_EQ(GetInt(lamp, "@render_node"), 0);
}

TEST_F(TransformHandlers, ABoneHangsTheEntityUnderTheModelsJointAndUnpresentReturnsIt)
{
    Entity* puppet = Add("Puppet", {"Node3D", "Model"});
    Entity* arm = Add("Arm", {"Node3D"}, puppet);
    Entity* sword = Add("Sword", {"Node3D", "Bone"}, arm);
    // The model's node with two joints of the name; the first in the subtree wins.
    const NodeHandle model = coreSceneManager()->addNodes(coreSceneManager()->resolveNode(puppet->GetNode()),
                                                          ModelNodeTemplate("puppet model"));
    // The nested hand is expected although another hangs directly under the model: the search goes
    // down the shoulder's branch before it reaches the model's next child.
    const NodeHandle shoulder =
        coreSceneManager()->addNodes(coreSceneManager()->resolveNode(model), JointNodeTemplate("shoulder"));
    const NodeHandle hand =
        coreSceneManager()->addNodes(coreSceneManager()->resolveNode(shoulder), JointNodeTemplate("hand"));
    coreSceneManager()->addNodes(coreSceneManager()->resolveNode(model), JointNodeTemplate("hand"));
    ASSERT_NE(hand, 0);
    // The Bone finds the model's nodes through this variable, two entities up past the arm, so it
    // must be set before the Bone is applied.
    SetInt(puppet, "@render_node", model);

    SetText(sword, "bone", "hand");
    Refresh(sword, "Bone");
    EXPECT_EQ(GetInt(sword, "@render_node"), hand);
    EXPECT_EQ(getNodeParent(sword->GetNode()), hand);

    // A joint that is not there keeps the one it has.
    SetText(sword, "bone", "tail");
    Refresh(sword, "Bone");
    EXPECT_EQ(getNodeParent(sword->GetNode()), hand);

    // The unpresent event, as the entity's components get it before its node goes.
    WorldEvent unpresent(EVENT_UNPRESENT, "", "", 0, sword->GetHandle());
    // Sent to the Bone alone instead of clearing the entity's present flag, so the sword's node
    // still exists and its new parent can be checked. That parent is the arm's node, where the
    // entity hierarchy puts it.
    world_->SendComponentMessage(MSG_NOTICE, sword->FindComponentByName("Bone"), &unpresent);
    EXPECT_EQ(GetInt(sword, "@render_node"), 0);
    EXPECT_EQ(getNodeParent(sword->GetNode()), arm->GetNode());
}

TEST_F(TransformHandlers, ABoneWithoutAModelUpItsChainDoesNothing)
{
    Entity* sword = Add("Sword", {"Node3D", "Bone"});
    SetText(sword, "bone", "hand");
    Refresh(sword, "Bone");
    EXPECT_EQ(GetInt(sword, "@render_node"), 0);
    // Without a parent entity the sword's node starts under the root's, and a Bone that finds no
    // model must leave it there.
    EXPECT_EQ(getNodeParent(sword->GetNode()), root_->GetNode());
}

class TrackToCamera : public TransformHandlers
{
  protected:
    // The core's own camera at (x, y, z) turned by ry about y, rendered through once.
    void CameraAt(float x, float y, float z, float ry = 0)
    {
        setNodeTransform(core_->GetDefaultCamera(), x, y, z, 0, ry, 0, 1, 1, 1);
        core_->SetCameraPlanes(45, 0.1f, 100);
        // Rendering comes last so that it takes up both the moved node and the new planes. The 45
        // degree field of view set above enters into the constant size test's numbers.
        core_->Render();
    }
    Entity* AddTracker(const char* flag, Entity* parent = nullptr)
    {
        Entity* tracker = Add("Tracker", {"Node3D", "TrackToCamera"}, parent);
        SetBool(tracker, flag, true);
        return tracker;
    }
};

// The factor is half the tangent of the whole angle, not the tangent of half the angle, which
// would give about 4.14 here instead of 5.
TEST_F(TrackToCamera, ConstantSizeScalesWithDistanceAndTheHalvedTangentOfTheFieldOfView)
{
    CameraAt(0, 0, 10);
    Entity* tracker = AddTracker("constant_size");
    Refresh(tracker, "TrackToCamera");
    // 10 x tan(45 degrees) x 0.5.
    EXPECT_NEAR(GetVector(tracker, "scale", 3)[0], 5.0f, 1e-4f);
    EXPECT_NEAR(GetVector(tracker, "scale", 3)[2], 5.0f, 1e-4f);
    // The Node3D applies it in the same pass: it was marked.
    world_->Frame(true);
    EXPECT_NEAR(Absolute(tracker->GetNode())[0], 5.0f, 1e-3f);
}

TEST_F(TrackToCamera, FollowAddsTheParentsTranslationToTheCameraInTheParentsFrame)
{
    struct Case
    {
        float parent_z;
        float expect[3];
    };
    // Both rows expect the camera's own position. With the parent at z 5 the camera lies at (1, 2,
    // -2) in the parent's frame, and adding the translation (0, 0, 5) brings it back to (1, 2, 3).
    const Case cases[] = {{5, {1, 2, 3}}, {0, {1, 2, 3}}};
    for (const Case& c : cases)
    {
        CameraAt(1, 2, 3);
        Entity* stand = Add("Stand", {"Node3D"});
        SetVector(stand, "position", {0, 0, c.parent_z});
        // The parent is placed before the tracker is applied, because the result depends on the
        // parent's transform.
        Refresh(stand, "Node3D");
        Entity* tracker = AddTracker("follow_camera", stand);
        Refresh(tracker, "TrackToCamera");
        const std::vector<float> position = GetVector(tracker, "position", 3);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(position[i], c.expect[i], 1e-4f) << "parent at z " << c.parent_z << ", axis " << i;
        }
        // The next round adds a new stand of the same name, so this one is taken out of the scene
        // before it is deleted.
        stand->SetFlag(FLAG_PRESENT, false);
        delete stand;
    }
}

TEST_F(TrackToCamera, FaceTurnsLikeTheCameraRelativeToTheParent)
{
    CameraAt(0, 0, 10, 90);
    Entity* tracker = AddTracker("face_camera");
    // The instance is applied at every frame event, changed or not.
    world_->Play(false);
    world_->Frame(true);
    EXPECT_NEAR(GetVector(tracker, "rotation", 3)[1], 90.0f, 1e-3f);
    // Only the camera turns here and no variable of the tracker is touched, so the 45 degrees can
    // only come from the apply at the frame event.
    CameraAt(0, 0, 10, 45);
    world_->Frame(true);
    EXPECT_NEAR(GetVector(tracker, "rotation", 3)[1], 45.0f, 1e-3f);
    world_->Stop(false);
}

} // namespace
