// What lies under the cursor: the scan's candidates, the first testable component of each, the depth order of
// 2D layers and ray hits, the reduction to the top layer or entity, the hit tests' bounds, and the view ray
// at a window size other than the design size.

#include "engine/host/services/input/mouse_input.h"
#include "engine/render/api/render_core.h"
#include "engine/render/math/vec4.h"
#include "engine/render/scene/scene_manager.h"
#include "engine/world/cursor_hit_tests.h"
#include "engine/world/cursor_picking.h"
#include "engine/world/ray_intersections.h"
#include "render_scene/box_node.h"
#include "world/handlers_a_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

const uint32_t KIND_INDEX_REGION2D = 12;

class Picking : public HandlerScene
{
  protected:
    void SetUp() override
    {
        HandlerScene::SetUp();
        if (world_ == nullptr)
        {
            return;
        }
        settings_ = Add("Scanner", {"CursorScanner"});
        scanner_ = FindCursorScanner(*world_);
        ASSERT_NE(scanner_, nullptr);
    }

    void Options(bool only_top_one, bool only_top_layer, int32_t start_layer = 0, int32_t end_layer = 100)
    {
        SetBool(settings_, "only_top_one", only_top_one);
        SetBool(settings_, "only_top_layer", only_top_layer);
        SetInt(settings_, "start_layer", start_layer);
        SetInt(settings_, "end_layer", end_layer);
    }

    // A picking candidate with a 2D image of width x height at (x, y) and the given layer shift.
    Entity* AddImage(const char* name, float x, float y, float width, float height, int32_t layer = 0,
                     std::initializer_list<const char*> kinds = {"Node2D", "Billboard2D", "CursorPresent"})
    {
        Entity* image = Add(name, kinds);
        SetVector(image, "position", {x, y});
        SetInt(image, "layer_shift", layer);
        SetFloat(image, "width", width);
        SetFloat(image, "height", height);
        Refresh(image, "Node2D");
        return image;
    }

    // A picking candidate with a 3D component at (x, y, z), turned by rotation_x degrees about x.
    Entity* Add3D(const char* name, const char* kind, float x, float y, float z, float rotation_x = 0)
    {
        Entity* entity = Add(name, {"Node3D", kind, "CursorInOut"});
        SetVector(entity, "position", {x, y, z});
        SetVector(entity, "rotation", {rotation_x, 0, 0});
        Refresh(entity, "Node3D");
        return entity;
    }

    // The core's own camera at the origin looking down -z, rendered once so that the view ray follows it.
    void LookDownZ()
    {
        setNodeTransform(core_->GetDefaultCamera(), 0, 0, 0, 0, 0, 0, 1, 1, 1);
        core_->Render();
        core_->Render();
    }

    std::vector<std::string> ScanAt(float x, float y)
    {
        updateSceneGraph();
        scanner_->Scan(x, y);
        std::vector<std::string> names;
        for (EntityHandle hit : scanner_->GetHits())
        {
            names.push_back(world_->GetEntity(hit)->GetName().CStr());
        }
        return names;
    }

    typedef std::vector<std::string> Names;

    Entity* settings_ = nullptr;
    CursorScannerKind* scanner_ = nullptr;
};

TEST_F(Picking, TheOptionsKeepTheTopEntityOrTheTopLayer)
{
    AddImage("A", 0, 0, 100, 100, 2);
    AddImage("B", 0, 0, 100, 100, 0);
    AddImage("C", 0, 0, 100, 100, 0);
    AddImage("Elsewhere", 300, 300, 100, 100, -5);
    struct Case
    {
        bool only_top_one, only_top_layer;
        int32_t start_layer, end_layer;
        Names hits;
    };
    const Case cases[] = {
        {true, false, 0, 100, {"B"}},
        {false, true, 0, 100, {"B", "C"}},
        {true, true, 0, 100, {"B"}},
        // Without either option the layer range is not applied and every hit stays, in present-list order.
        {false, false, 1, 1, {"A", "B", "C"}},
        // Layers outside the range are not candidates.
        {false, true, 1, 5, {"A"}},
        {true, false, 3, 5, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.only_top_one) + std::to_string(c.only_top_layer) + " layers " +
                     std::to_string(c.start_layer) + ".." + std::to_string(c.end_layer));
        Options(c.only_top_one, c.only_top_layer, c.start_layer, c.end_layer);
        EXPECT_EQ(ScanAt(50, 50), c.hits);
        EXPECT_EQ(scanner_->GetDepths().size(), c.hits.size());
    }
    EXPECT_EQ(GetCursorHotspot(*world_), scanner_->GetHits().empty() ? 0u : scanner_->GetHits().back());
}

TEST_F(Picking, OnlyActiveEntitiesWithACursorComponentAreCandidates)
{
    Options(false, false);
    AddImage("Plain", 0, 0, 100, 100, 0, {"Node2D", "Billboard2D"});
    AddImage("Entered", 0, 0, 100, 100, 0, {"Node2D", "Billboard2D", "CursorInOut"});
    Entity* asleep = AddImage("Asleep", 0, 0, 100, 100);
    asleep->SetFlag(FLAG_ACTIVE, false);
    EXPECT_EQ(ScanAt(10, 10), (Names{"Entered"}));
}

TEST_F(Picking, TheFirstTestableComponentDecides)
{
    Options(false, false);
    // Its region lies elsewhere: the image after it is never tested.
    Entity* framed =
        AddImage("Framed", 0, 0, 100, 100, 0, {"Node2D", "Region2D", "Billboard2D", "CursorPresent"});
    ComponentType* regions = world_->GetComponentType(KIND_INDEX_REGION2D);
    ComponentHandle region = COMPONENT_NONE;
    framed->FindComponent(KIND_INDEX_REGION2D, &region);
    const uint32_t points = regions->FindVariable("points");
    const float corners[3][2] = {{200, 200}, {300, 200}, {300, 300}};
    for (uint32_t i = 0; i < 3; ++i)
    {
        regions->InsertArrayElement(region & 0xFFFF, points, corners[i], i);
    }
    EXPECT_EQ(ScanAt(50, 50), Names{});
    EXPECT_EQ(ScanAt(280, 220), (Names{"Framed"}));
}

TEST_F(Picking, ImageBoundsCountWholePixelsFromTheOriginCorner)
{
    Entity* top_left = AddImage("TopLeft", 0, 0, 100, 50);
    Entity* centred = AddImage("Centred", 200, 100, 100, 50);
    SetInt(centred, "origin", 234);
    updateSceneGraph();
    struct Case
    {
        Entity* image;
        float x, y;
        bool hit;
    };
    const Case cases[] = {
        {top_left, 99, 49, true},     {top_left, 0, 0, true},        {top_left, 99.5f, 10, false},
        {top_left, -0.1f, 10, false}, {top_left, 10, 49.5f, false},  {centred, 150, 75, true},
        {centred, 249, 124, true},    {centred, 149.9f, 100, false}, {centred, 250, 100, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(HitTestBillboard2D(c.image, c.x, c.y), c.hit)
            << c.image->GetName().CStr() << " at " << c.x << ", " << c.y;
    }
}

TEST(RayHitDepth, EveryRayHitLiesBetweenTheLayers)
{
    const float cases[][2] = {
        {0.005f, -0.99f}, {0.01f, -0.9899902f}, {5, -0.9851f}, {1000, -0.01f}, {2000, -0.01f}};
    for (const auto& c : cases)
    {
        EXPECT_NEAR(RayHitDepth(c[0]), c[1], 1e-6f) << c[0];
    }
}

TEST_F(Picking, AShapeAtDistanceFiveLiesBetweenLayerZeroAndLayerMinusOne)
{
    LookDownZ();
    // The ray starts at the near plane: the box's front face is 5 units beyond it.
    const float near_plane = core_->GetNearPlane();
    Add3D("Crate", "GeometryShape", 0, 0, -(5.5f + near_plane));
    Entity* backdrop = AddImage("Backdrop", 0, 0, 1024, 768, 0);

    Options(false, false);
    EXPECT_EQ(ScanAt(512, 384), (Names{"Crate", "Backdrop"}));
    ASSERT_EQ(scanner_->GetDepths().size(), 2u);
    EXPECT_NEAR(scanner_->GetDepths()[0], -0.9851f, 1e-5f);

    Options(true, false, -5, 100);
    EXPECT_EQ(ScanAt(512, 384), (Names{"Crate"}));
    SetInt(backdrop, "layer_shift", -1);
    EXPECT_EQ(ScanAt(512, 384), (Names{"Backdrop"}));
}

TEST_F(Picking, ModelAndGridHitsLowerTheMinimumAsShapesDo)
{
    LookDownZ();
    coreSceneManager()->registerType(BoxNode::TYPE, "Box", nullptr, BoxNode::create, nullptr);
    Entity* statue = Add3D("Statue", "Model", 0, 0, -8);
    SceneNodeTemplate box(BoxNode::TYPE, "statue box");
    const NodeHandle statue_box =
        coreSceneManager()->addNodes(coreSceneManager()->resolveNode(statue->GetNode()), box);
    ASSERT_NE(statue_box, 0);
    SetInt(statue, "@render_node", statue_box);
    // A grid of 2 x 2 units standing upright facing the camera, 5 units away.
    Entity* floor = Add3D("Floor", "GeometryGrid", 0, 0, -5, 90);
    SetFloat(floor, "units_x", 2);
    SetFloat(floor, "units_z", 2);

    // Under the default only_top_one the nearer of the two stays; by themselves they stay as well.
    Options(true, false);
    EXPECT_EQ(ScanAt(512, 384), (Names{"Floor"}));
    Options(false, true);
    EXPECT_EQ(ScanAt(512, 384), (Names{"Floor"}));
    Options(false, false);
    EXPECT_EQ(ScanAt(512, 384), (Names{"Statue", "Floor"}));
    ASSERT_EQ(scanner_->GetDepths().size(), 2u);
    // The box's front face lies at z = -7, 7 units from the camera less the near plane.
    EXPECT_NEAR(scanner_->GetDepths()[0], RayHitDepth(7.0f - core_->GetNearPlane()), 1e-5f);
    // Beside both: nothing.
    EXPECT_EQ(ScanAt(0, 0), Names{});
}

TEST_F(Picking, RayTestsRefuseWhatLiesBehindTheViewer)
{
    LookDownZ();
    Options(false, false);
    Add3D("BehindGrid", "GeometryGrid", 0, 0, 5, 90);
    Add3D("BehindBox", "GeometryShape", 0, 0, 5);
    EXPECT_EQ(ScanAt(512, 384), Names{});
    // A sphere around the viewer is hit from inside, at the nearest depth.
    Entity* bubble = Add3D("Bubble", "GeometryShape", 0, 0, 0);
    SetInt(bubble, "shape", 311);
    SetVector(bubble, "scale", {4, 4, 4});
    Refresh(bubble, "Node3D");
    EXPECT_EQ(ScanAt(512, 384), (Names{"Bubble"}));
    EXPECT_FLOAT_EQ(scanner_->GetDepths()[0], -0.99f);
}

TEST_F(Picking, ShapeTableInTheEntitysFrame)
{
    LookDownZ();
    struct Case
    {
        int32_t shape;
        float rotation_x;
        bool hit;
    };
    // Each unit shape 5 units ahead, the ray along its local axis where the shape is upright.
    const Case cases[] = {
        {310, 0, true},
        {311, 0, true},
        {312, 0, true},
        {312, 90, true},
        {313, 0, true},
        {315, 0, true},
        {314, 0, true} /* through the ring's near side */,
        {314, 90, false} /* through its hole */,
        {999, 0, false},
    };
    for (const Case& c : cases)
    {
        Entity* shape = Add3D("Shape", "GeometryShape", 0, 0, -5, c.rotation_x);
        SetInt(shape, "shape", c.shape);
        updateSceneGraph();
        float origin[3] = {};
        float direction[3] = {};
        world_->GetCameraPosition(origin);
        world_->ScreenToWorldDirection(direction, 512, 384);
        float distance = 0;
        EXPECT_EQ(HitTestShape(shape, Vec3(origin[0], origin[1], origin[2]),
                               Vec3(direction[0], direction[1], direction[2]), &distance),
                  c.hit)
            << c.shape << " turned " << c.rotation_x;
        if (!c.hit)
        {
            EXPECT_EQ(distance, kNoHit);
        }
        shape->SetFlag(FLAG_PRESENT, false);
        delete shape;
    }
}

// The same picture on a window of another size: the mouse over the window pixel where an item is drawn (the
// GL view fills the window) still finds it, in 3D as in 2D, through the cursor's design coordinates.
TEST_F(Picking, TheCursorFindsWhatIsDrawnUnderItAtAnotherWindowSize)
{
    struct Case
    {
        int width, height;
        uint8_t aspect_mode;
    };
    const Case cases[] = {{1024, 768, 0}, {1280, 720, 1}, {1280, 720, 0}, {800, 1000, 0}};
    MouseInput* mouse = core_->GetMouse();
    ASSERT_NE(mouse, nullptr);
    Options(false, false);
    Entity* crate = Add3D("Crate", "GeometryShape", 1.5f, -0.5f, -6);
    Entity* sign = Add3D("Sign", "Billboard3D", -2, 1, -6);
    SetFloat(sign, "width", 100);
    SetFloat(sign, "height", 50);
    int32_t now = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " mode " +
                     std::to_string(c.aspect_mode));
        core_->Resize(c.width, c.height);
        core_->SetDesignSize(1024, 768);
        core_->SetAspectMode(c.aspect_mode);
        LookDownZ();
        for (Entity* target : {crate, sign})
        {
            float centre[3] = {};
            world_->GetEntityTransform(target->GetHandle(), centre, nullptr, nullptr, nullptr);
            if (target == sign)
            {
                centre[0] += 0.5f;
                centre[1] += 0.25f;
            }
            // Where GL draws the centre, in window pixels from the top left.
            const Vec4 clip = core_->GetViewProjection() * Vec4(centre[0], centre[1], centre[2], 1);
            MouseSample sample = {};
            sample.cursor_x = (clip.x / clip.w + 1) * 0.5f * static_cast<float>(c.width);
            sample.cursor_y = (1 - clip.y / clip.w) * 0.5f * static_cast<float>(c.height);
            mouse->Apply(sample, core_->GetInputGeometry(), now += 100);
            float x = 0;
            float y = 0;
            mouse->GetPosition(&x, &y);
            EXPECT_EQ(ScanAt(x, y), (Names{target->GetName().CStr()}))
                << "window " << sample.cursor_x << ", " << sample.cursor_y << " design " << x << ", " << y;
        }
    }
}

TEST_F(Picking, TheCursorMeetsAnEntitysGroundPlane)
{
    LookDownZ();
    Entity* ledge = Add3D("Ledge", "GeometryGrid", 0, 2, 0);
    // Looking down a little from the origin: the plane y = 2 lies above, so look up towards it.
    setNodeTransform(core_->GetDefaultCamera(), 0, 0, 0, 30, 0, 0, 1, 1, 1);
    core_->Render();
    core_->Render();
    Vec3 out(9, 9, 9);
    const Vec3 point = world_->ScreenToEntityPlane(&out, ledge->GetHandle(), 512, 384);
    EXPECT_NEAR(point.y, 2.0f, 1e-4f);
    EXPECT_NEAR(point.x, 0.0f, 1e-4f);
    // Straight ahead: up 30 degrees, 2 / tan(30) along -z.
    EXPECT_NEAR(point.z, -2.0f / std::tan(30.0f * 3.14159265f / 180.0f), 1e-3f);
    EXPECT_EQ(out.z, point.z);
    const Vec3 none = world_->ScreenToEntityPlane(&out, 0, 512, 384);
    EXPECT_EQ(none.x + none.y + none.z, 0.0f);
    EXPECT_EQ(ZeroVector3(&out, ledge->GetHandle(), 1, 2).x, 0.0f);
}

} // namespace
