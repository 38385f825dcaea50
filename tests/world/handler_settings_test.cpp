// The settings kinds: Root (volumes, mouse speed, shadow and shader level), Viewport (registration, render
// camera, view settings, overlay mapping) and Environment (ambient map, ambient light and fog).

#include "engine/host/services/input/mouse_input.h"
#include "engine/render/api/render_core.h"
#include "engine/render/renderer/renderer.h"
#include "engine/world/handlers/viewport_kind.h"
#include "world/handlers_a_scene.h"
#include "world/recording_kind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{

TEST(OverlayTransform, MapsTheTargetOntoTheScreenCentred)
{
    struct Case
    {
        float actual_x, actual_y;
        bool fit_vertically;
        float x, y;               // target pixels
        float expect_x, expect_y; // overlay space, y up
    };
    const Case cases[] = {
        // 1024 x 768 on 1280 x 720, fitting the height: the width is centred.
        {1280, 720, true, 0, 0, 0.125f, 1.0f},
        {1280, 720, true, 1024, 768, 0.875f, 0.0f},
        {1280, 720, true, 512, 384, 0.5f, 0.5f},
        // The same on 1280 x 1024, fitting the width: the height is centred.
        {1280, 1024, false, 0, 0, 0.0f, 0.96875f},
        {1280, 1024, false, 1024, 768, 1.0f, 0.03125f},
        // Same aspect: the identity mapping of the unit square.
        {1024, 768, false, 1024, 0, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.actual_x) + " x " + std::to_string(c.actual_y) + " at " +
                     std::to_string(c.x) + ", " + std::to_string(c.y));
        const Vec3 mapped =
            OverlayTransform(c.actual_x, c.actual_y, 1024, 768, c.fit_vertically) * Vec3(c.x, c.y, 0);
        EXPECT_NEAR(mapped.x, c.expect_x, 1e-6f);
        EXPECT_NEAR(mapped.y, c.expect_y, 1e-6f);
        EXPECT_EQ(mapped.z, 0.0f);
    }
}

class ViewportHandler : public HandlerScene
{
  protected:
    Entity* AddCamera(const char* name)
    {
        Entity* camera = Add(name, {"Node3D", "Camera"});
        SetFloat(camera, "angle", 60);
        SetFloat(camera, "near", 0.5f);
        SetFloat(camera, "far", 250);
        return camera;
    }
    NodeHandle CameraNode(Entity* camera) { return GetInt(camera, "@render_node"); }
};

TEST_F(ViewportHandler, TheFrameCamerasViewportHandsItsCameraAndViewToTheCore)
{
    core_->Resize(1280, 720);
    Entity* camera = AddCamera("Cam");
    Entity* view = AddViewport("View", VIEWPORT_PRIMARY, camera);
    SetBool(view, "fit_vertically", true);
    // The first frame registers the camera, which the frame then takes as its camera; the second renders
    // through it.
    world_->Frame(true);
    EXPECT_EQ(world_->GetViewportCamera(VIEWPORT_PRIMARY), camera->GetHandle());
    EXPECT_EQ(world_->GetViewportEntity(VIEWPORT_PRIMARY), view->GetHandle());
    world_->Frame(true);

    ASSERT_NE(CameraNode(camera), 0);
    EXPECT_EQ(core_->GetActiveCamera(), CameraNode(camera));
    EXPECT_FLOAT_EQ(core_->GetFieldOfView(), 60.0f);
    EXPECT_FLOAT_EQ(core_->GetNearPlane(), 0.5f);
    EXPECT_FLOAT_EQ(core_->GetFarPlane(), 250.0f);
    EXPECT_EQ(core_->GetAspectMode(), 1);
    EXPECT_FLOAT_EQ(core_->GetDesignWidth(), 1024.0f);
    EXPECT_EQ(GetVector(view, "actual_resolution", 2), (std::vector<float>{1280, 720}));
    const Vec3 left_top = core_->GetOverlayTransform() * Vec3(0, 0, 0);
    EXPECT_NEAR(left_top.x, 0.125f, 1e-6f);
    EXPECT_NEAR(left_top.y, 1.0f, 1e-6f);
}

// Whether the primary Viewport is applied before the other one.
class ViewportOrder : public ViewportHandler, public ::testing::WithParamInterface<bool>
{
};

TEST_P(ViewportOrder, TheLastViewportAppliedDecidesTheRenderCamera)
{
    const bool primary_first = GetParam();
    Entity* camera = AddCamera("Cam");
    Entity* other = AddCamera("Other");
    if (primary_first)
    {
        AddViewport("Primary", VIEWPORT_PRIMARY, camera);
        AddViewport("Texture", VIEWPORT_PRIMARY + 1, other);
    }
    else
    {
        AddViewport("Texture", VIEWPORT_PRIMARY + 1, other);
        AddViewport("Primary", VIEWPORT_PRIMARY, camera);
    }
    world_->Frame(true);
    world_->Frame(true);
    EXPECT_EQ(world_->GetViewportCamera(VIEWPORT_PRIMARY + 1), other->GetHandle());
    // A later Viewport whose camera is not the frame camera falls back to the core's own camera.
    EXPECT_EQ(core_->GetActiveCamera(), primary_first ? core_->GetDefaultCamera() : CameraNode(camera));
}

INSTANTIATE_TEST_SUITE_P(BothOrders, ViewportOrder, ::testing::Bool());

TEST_F(ViewportHandler, AnUnknownViewportCodeRegistersNothingAndStillClearsTheRenderCamera)
{
    Entity* camera = AddCamera("Cam");
    Entity* view = AddViewport("View", 330, camera);
    world_->Frame(true);
    core_->SetActiveCamera(CameraNode(camera));
    Refresh(view, "Viewport");
    for (int code = VIEWPORT_PRIMARY; code < VIEWPORT_PRIMARY + VIEWPORT_COUNT; ++code)
    {
        EXPECT_EQ(world_->GetViewportEntity(code), 0u) << code;
        EXPECT_EQ(world_->GetViewportCamera(code), 0u) << code;
    }
    EXPECT_EQ(core_->GetActiveCamera(), core_->GetDefaultCamera());
}

class RootHandler : public HandlerScene
{
  protected:
    void TearDown() override
    {
        // The shadow level belongs to the renderer for the whole process: the next test starts at 2.
        if (core_ != nullptr)
        {
            ReplaceWorld(2);
            core_->SetShadowLevel(2);
        }
        HandlerScene::TearDown();
    }

    // Outlives the world, whose recording kind writes into it up to its destruction.
    std::vector<std::string> trace;

    // A fresh world at another shader level.
    void ReplaceWorld(int shader_level)
    {
        ReopenWorld("", shader_level);
        PresentRoot();
        root_ = world_->GetRoot();
        core_ = world_->GetCore();
        if (root_->FindComponentByName("Root") == COMPONENT_NONE)
        {
            root_->AddComponent("Root");
        }
    }
};

TEST_F(RootHandler, ARefusedShadowLevelStaysAndNotifiesEveryLightAtEachApply)
{
    ReplaceWorld(1);
    AddRecordingKind(*world_, "Watch", 0x0124, 40, trace);
    Entity* lamp = Add("Lamp", {"Node3D", "Light", "Watch"});
    Add("Chair", {"Node3D", "Watch"});
    const int32_t shadow_levels[] = {1, 2, 2};
    for (int32_t level : shadow_levels)
    {
        SetInt(root_, "shadow_level", level);
        SetInt(root_, "shader_level", 7);
        trace.clear();
        Refresh(root_, "Root");
        EXPECT_EQ(CoreRender::GetShadowLevel(), 1) << level;
        // Only the entity with a light hears of it.
        EXPECT_EQ(trace, (std::vector<std::string>{"Watch 0 0 event0 Lamp"})) << level;
        EXPECT_EQ(GetInt(root_, "shader_level"), 1) << "the level the engine runs at";
    }
    // Once the variable matches the level again, the lights are left alone.
    SetInt(root_, "shadow_level", 1);
    trace.clear();
    Refresh(root_, "Root");
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(GetInt(lamp, "@render_node") != 0, true);
}

// A build whose entity holds a Root beside a Light: rebuilding the lights for the Root's level applies that
// Root again, which leaves the level to its next apply. Levels of 2 and more are applied as 2 where the
// engine runs at shader level 2, and refused below it.
TEST_F(RootHandler, ARootBesideALightLoadsAndRunsAtTheLevelItCanHave)
{
    struct Case
    {
        int shader_level;
        int32_t shadow_level;
        int expected;
    };
    const Case cases[] = {{2, 3, 2}, {2, 40, 2}, {1, 3, 0}, {2, 1, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.shadow_level) + " at shader level " + std::to_string(c.shader_level));
        ReplaceWorld(c.shader_level);
        AddRecordingKind(*world_, "Watch", 0x0124, 40, trace);
        core_->SetShadowLevel(0);
        Write("Lit.eb5", "<Root><Entity name=\"Lamp\"><Component name=\"Node3D\"/>"
                         "<Component name=\"Root\" shadow_level=\"" +
                             std::to_string(c.shadow_level) +
                             "\"/><Component name=\"Light\"/><Component name=\"Watch\"/></Entity></Root>");
        trace.clear();
        ASSERT_TRUE(world_->LoadBuild("Lit.eb5"));
        Entity* lamp = world_->FindEntityByPath("Lamp");
        ASSERT_NE(lamp, nullptr);
        ASSERT_NE(GetInt(lamp, "@render_node"), 0);
        EXPECT_EQ(CoreRender::GetShadowLevel(), c.expected);
        EXPECT_EQ(GetInt(lamp, "shader_level"), c.shader_level);
        // The lamp's light was rebuilt for the level.
        EXPECT_NE(std::find(trace.begin(), trace.end(), "Watch 0 0 event0 Lamp"), trace.end());
        PlayFrames(3);
        EXPECT_EQ(CoreRender::GetShadowLevel(), c.expected);
    }
}

TEST_F(RootHandler, VolumesAndMouseSpeedReachTheSoundServiceAndTheMouse)
{
    ReplaceWorld(2);
    SetFloat(root_, "main_volume", 0.5f);
    SetFloat(root_, "volume_beta", 0.25f);
    SetFloat(root_, "volume_delta", 0.75f);
    SetFloat(root_, "mouse_speed", 3.0f);
    Refresh(root_, "Root");
    if (MouseInput* mouse = core_->GetMouse())
    {
        EXPECT_FLOAT_EQ(mouse->GetSpeed(), 3.0f);
    }
    CoreSound* sound = core_->GetSound();
    if (sound == nullptr)
    {
        GTEST_SKIP() << "no sound device";
    }
    EXPECT_FLOAT_EQ(sound->GetMasterGain(), 0.5f);
    EXPECT_FLOAT_EQ(sound->GetGroupGain(260), 1.0f);
    EXPECT_FLOAT_EQ(sound->GetGroupGain(261), 0.25f);
    EXPECT_FLOAT_EQ(sound->GetGroupGain(263), 0.75f);
}

class EnvironmentHandler : public HandlerScene
{
  protected:
    void SetUp() override
    {
        HandlerScene::SetUp();
        if (world_ == nullptr)
        {
            return;
        }
        core_->LoadCoreResources(false);
        settings_ = addResource(RESOURCE_MATERIAL, "pipelines/globalSettings.ema", 0);
        const char material[] = "<Material><Sampler name=\"AmbientMap\" map=\"none.dds\"/></Material>";
        ASSERT_TRUE(loadResource(settings_, material, static_cast<int>(std::strlen(material) + 1)));
    }

    ResourceHandle settings_ = 0;
};

TEST_F(EnvironmentHandler, AppliesTheProbeOrTheCoreMapAndLeavesTheFogOnUnpresent)
{
    const uint8_t pixels[4 * 4] = {};
    const ResourceHandle probe = createTextureFromPixels("room_probe.png", 2, 2, pixels);
    ASSERT_EQ(core_->RegisterResource("room_probe.png", RESOURCE_TEXTURE, 10, false), probe);

    Entity* sky = Add("Sky", {"Environment"});
    SetVector(sky, "ambient_light", {0.2f, 0.3f, 0.4f});
    SetVector(sky, "fog_color", {0.5f, 0.6f, 0.7f});
    SetFloat(sky, "fog_density", 0.25f);
    SetInt(sky, "fog_type", 267);
    Refresh(sky, "Environment");
    EXPECT_EQ(getMaterialSampler(settings_, "AmbientMap"), core_->GetCoreResource(CORE_AMBIENT_MAP))
        << "an empty probe takes the core's ambient map";
    EXPECT_FLOAT_EQ(coreRenderer()->ambientColor.y, 0.3f);
    EXPECT_FLOAT_EQ(coreRenderer()->fogColor.z, 0.7f);
    EXPECT_FLOAT_EQ(coreRenderer()->fogDensity, 0.25f);
    EXPECT_EQ(coreRenderer()->fogMode, 267);

    SetText(sky, "probe", "room_probe.png");
    Refresh(sky, "Environment");
    EXPECT_EQ(GetInt(sky, "@render_resource"), probe);
    EXPECT_EQ(getMaterialSampler(settings_, "AmbientMap"), probe);

    sky->SetFlag(FLAG_PRESENT, false);
    EXPECT_EQ(GetInt(sky, "@render_resource"), 0);
    EXPECT_EQ(coreRenderer()->fogMode, 267) << "the scene's fog stays on";
    EXPECT_EQ(getMaterialSampler(settings_, "AmbientMap"), probe);
}

} // namespace
