// The core object on a hidden window: its camera, shadow level, design-to-view mapping, the core resources
// from the demo's core packs and the pack wiring into the world's entities.

#include "engine/host/base/engine_log.h"
#include "engine/host/services/core_render.h"
#include "engine/render/gl/gl_proc_lookup.h"
#include "host_core/core_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

const int CAMERA_PARAM_PIPELINE = 600;

// A driver of OpenGL 1.5: the 2.0 entry points are missing.
GlProc LookupWithoutOpenGl20(const char* name)
{
    return std::string(name) == "glVertexAttribPointer" ? nullptr : defaultGlProcLookup(name);
}
const int CAMERA_PARAM_NO_ENVIRONMENT = 611;

class CoreRenderTest : public CoreFixture
{
  protected:
    // A new World whose build folder holds the demo's data folder with the generated core packs.
    void RestartOnDemoData()
    {
        RestartInScratchFolder("cp -r '" + std::string(VELMOTH_DEMO_FOLDER) + "/DataPC' .");
    }
};

TEST_F(CoreRenderTest, TheDefaultCameraIsActiveWithTheCorePipelineAndNoEnvironment)
{
    NodeHandle camera = Core().GetDefaultCamera();
    ASSERT_NE(camera, 0);
    EXPECT_EQ(Core().GetActiveCamera(), camera);
    EXPECT_STREQ(getNodeName(camera), "Camera");
    EXPECT_EQ(getNodeParent(camera), 1);
    EXPECT_EQ(getNodeParami(camera, CAMERA_PARAM_NO_ENVIRONMENT), 1);
    const float* relative = nullptr;
    const float* absolute = nullptr;
    ASSERT_TRUE(getNodeTransformMatrices(camera, &relative, &absolute));
    EXPECT_FLOAT_EQ(relative[12], 0.0f);
    EXPECT_FLOAT_EQ(relative[13], 1.0f);
    EXPECT_FLOAT_EQ(relative[14], 3.0f);
}

TEST_F(CoreRenderTest, ShadowLevelTwoNeedsTheShaderPathAndShaderLevelTwo)
{
    // The hidden window's driver offers OpenGL 2.0 and more; the fixture's shader level is 2.
    struct Step
    {
        int level;
        bool result;
        int stored;
    };
    for (const Step& s : {Step{0, true, 0}, Step{1, true, 1}, Step{5, true, 2}, Step{2, true, 2}})
    {
        EXPECT_EQ(Core().SetShadowLevel(s.level), s.result) << s.level;
        EXPECT_EQ(CoreRender::GetShadowLevel(), s.stored) << s.level;
        // The pipelines read the same one value.
        EXPECT_EQ(getRenderCoreShadowLevel(), s.stored) << s.level;
    }
    // Shader level 1 refuses level 2 and keeps what was set.
    RestartInScratchFolder("true", 1);
    ASSERT_TRUE(Core().SetShadowLevel(1));
    EXPECT_FALSE(Core().SetShadowLevel(5));
    EXPECT_EQ(CoreRender::GetShadowLevel(), 1);
    Core().SetShadowLevel(2);
}

TEST_F(CoreRenderTest, BelowOpenGl20ShaderLevelTwoBecomesZeroAndShadowLevelTwoIsRefused)
{
    setGlProcLookup(LookupWithoutOpenGl20);
    RestartInScratchFolder("true", 2);
    setGlProcLookup(nullptr);
    EXPECT_EQ(Core().GetShaderLevel(), 0);
    ASSERT_TRUE(Core().SetShadowLevel(1));
    EXPECT_FALSE(Core().SetShadowLevel(2));
    EXPECT_EQ(CoreRender::GetShadowLevel(), 1);
    Core().SetShadowLevel(0);
}

TEST_F(CoreRenderTest, ScreenToViewMapsDesignCoordinatesByTheAspectMode)
{
    struct Case
    {
        uint8_t mode;
        float view_w, view_h;
        float x, y;
        float view_x, view_y;
    };
    const Case cases[] = {
        // The view has the design's aspect: both modes are the plain scale.
        {0, 1024.0f, 768.0f, 512.0f, 384.0f, 0.5f, 0.5f},
        {1, 1024.0f, 768.0f, 1024.0f, 0.0f, 1.0f, 1.0f},
        // 16:9 keeping the design width: the design's top edge lies above the view's.
        {0, 1920.0f, 1080.0f, 0.0f, 0.0f, 0.0f, 1.0f + (1920.0f / (4.0f / 3.0f) - 1080.0f) / 1080.0f / 2.0f},
        {0, 1920.0f, 1080.0f, 512.0f, 384.0f, 0.5f, 0.5f},
        // 16:9 keeping the design height: the design's centre stays the view's centre.
        {1, 1920.0f, 1080.0f, 512.0f, 384.0f, 0.5f, 0.5f},
        {1, 1920.0f, 1080.0f, 0.0f, 768.0f, -((4.0f / 3.0f) * 1080.0f - 1920.0f) / 1920.0f / 2.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        Core().SetAspectMode(c.mode);
        Core().Resize(static_cast<int>(c.view_w), static_cast<int>(c.view_h));
        Vec3 v = Core().ScreenToView(c.x, c.y, 7.0f);
        EXPECT_NEAR(v.x, c.view_x, 1e-5f) << int(c.mode) << " " << c.view_w << " " << c.x << "," << c.y;
        EXPECT_NEAR(v.y, c.view_y, 1e-5f) << int(c.mode) << " " << c.view_w << " " << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(v.z, 7.0f);
    }
}

TEST_F(CoreRenderTest, TheCoreResourcesComeFromTheCorePacksAndSurviveTheSweep)
{
    RestartOnDemoData();
    ResourceHandle pipeline = Core().GetCorePipeline();
    ASSERT_NE(pipeline, 0);
    EXPECT_STREQ(getResourceName(pipeline), "pipelines\\adventure.epi");
    EXPECT_EQ(getNodeParami(Core().GetDefaultCamera(), CAMERA_PARAM_PIPELINE), pipeline);
    // The load screen's material is held only by its queued overlay, which the first frame spends.
    EXPECT_NE(findResource(RESOURCE_MATERIAL, "TORVLoadScreen"), 0);
    Core().LoadCoreResources(true);
    Core().Render();
    // A new build drops the game's resources, and the core packs' PackType 15 is one of theirs: only the
    // extra reference keeps the core resources.
    Core().ClearGameResources();
    releaseUnusedResources();
    EXPECT_EQ(findResource(RESOURCE_MATERIAL, "TORVLoadScreen"), 0);
    for (int i = 0; i < CORE_RESOURCE_COUNT; ++i)
    {
        ResourceHandle res = Core().GetCoreResource(static_cast<CoreResource>(i));
        ASSERT_NE(res, 0) << CORE_RESOURCE_NAMES[i].name;
        EXPECT_EQ(res, findResource(CORE_RESOURCE_NAMES[i].type, CORE_RESOURCE_NAMES[i].name));
        EXPECT_TRUE(isResourceLoaded(res)) << CORE_RESOURCE_NAMES[i].name;
        EXPECT_TRUE(isResourceInPack(res, CORE_PACK_ID)) << CORE_RESOURCE_NAMES[i].name;
    }
    EXPECT_EQ(Core().GetFontMaterial(), findResource(RESOURCE_MATERIAL, "core\\font2.ema"));

    // Ctrl+F6 switches the proxy material's shader.
    const int MATERIAL_PARAM_SHADER = 402;
    ResourceHandle proxy = Core().GetCoreResource(CORE_PROXY_MATERIAL);
    Core().ShowProxyModels(true);
    EXPECT_EQ(getResourceParami(proxy, MATERIAL_PARAM_SHADER),
              Core().GetCoreResource(CORE_PROXY_VISIBLE_SHADER));
    Core().ShowProxyModels(false);
    EXPECT_EQ(getResourceParami(proxy, MATERIAL_PARAM_SHADER), Core().GetCoreResource(CORE_PROXY_SHADER));
}

TEST_F(CoreRenderTest, WithoutPackFilesTheCoreResourcesAreReadAsLooseFiles)
{
    // The core content's own files and what its tools drew, laid out below the data folder as the packs name
    // them.
    RestartInScratchFolder("mkdir -p DataPC && cp -r '" + std::string(VELMOTH_CORE_SOURCE) + "'/* '" +
                               std::string(VELMOTH_CORE_GENERATED) + "'/* DataPC/",
                           2, 0);
    ResourceHandle pipeline = Core().GetCorePipeline();
    EXPECT_TRUE(isResourceLoaded(pipeline));
    EXPECT_EQ(getNodeParami(Core().GetDefaultCamera(), CAMERA_PARAM_PIPELINE), pipeline);
    Core().LoadCoreResources(false);
    Core().ClearGameResources();
    releaseUnusedResources();
    for (int i = 0; i < CORE_RESOURCE_COUNT; ++i)
    {
        ResourceHandle res = Core().GetCoreResource(static_cast<CoreResource>(i));
        ASSERT_NE(res, 0) << CORE_RESOURCE_NAMES[i].name;
        EXPECT_TRUE(isResourceLoaded(res)) << CORE_RESOURCE_NAMES[i].name;
        EXPECT_FALSE(isResourceInPack(res, CORE_PACK_ID)) << CORE_RESOURCE_NAMES[i].name;
    }
}

TEST_F(CoreRenderTest, RenderRestoresTheDefaultCamerasPipelineAfterTheNoCameraFrame)
{
    RestartOnDemoData();
    Core().LoadCoreResources(true);
    NodeHandle camera = Core().GetDefaultCamera();
    const int own = getNodeParami(camera, CAMERA_PARAM_PIPELINE);
    Core().SetDebugLines(true, false);
    Core().Render();
    Core().SetDebugLines(false, false);
    EXPECT_EQ(Core().GetLastRenderedCamera(), camera);
    EXPECT_EQ(getNodeParami(camera, CAMERA_PARAM_PIPELINE), own);
}

TEST_F(CoreRenderTest, RemovingAPackRenumbersTheMembershipsOfEveryEntity)
{
    for (const char* name : {"p0", "p1", "p2", "p3", "p4"})
    {
        ASSERT_NE(Core().AddPack(name), nullptr);
    }
    Entity a(*world_, "A", world_->GetRoot());
    Entity b(*world_, "B", world_->GetRoot());
    for (uint32_t id : {1u, 2u, 4u})
    {
        a.AddPack(id);
    }
    b.AddPack(3);
    Core().RemovePack(2);
    uint8_t ids[8];
    ASSERT_EQ(a.GetPacks(ids, 8), 2);
    // Newest first: 4 became 3, 1 stayed.
    EXPECT_EQ(ids[0], 3);
    EXPECT_EQ(ids[1], 1);
    ASSERT_EQ(b.GetPacks(ids, 8), 1);
    EXPECT_EQ(ids[0], 2);
    EXPECT_STREQ(Core().GetPack(2)->name.CStr(), "p3");
    // The entity's name and handle survive the record's resizes.
    EXPECT_TRUE(a.NameEquals("A"));
    EXPECT_EQ(world_->GetEntity(a.GetHandle()), &a);
}

} // namespace
