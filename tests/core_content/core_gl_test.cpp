// The core packs loaded on Mesa through the pack manager into a started render core: every core shader's
// contexts compile and link with the uniforms and attributes the renderer feeds, and the two core pipelines
// show the loading picture and the overlay font's text the right way up.

#include "core_packs.h"

#include "engine/host/services/packs/pack_manager.h"
#include "engine/host/services/texts/text_registry.h"
#include "engine/render/api/render_api.h"
#include "engine/render/api/render_core.h"
#include "engine/render/device/shader_variant.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/resource/shader_resource.h"
#include "support/gl_test_window.h"
#include "support/render_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

const int MATERIAL = 4, SHADER = 6, PIPELINE = 9;
const int WIDTH = 256, HEIGHT = 192;

const char* const CORE_SHADERS[] = {
    "shaders\\overlay2.esh",      "shaders\\movie.esh",
    "shaders\\placeholder.esh",   "shaders\\proxy.esh",
    "shaders\\spot.esh",          "shaders\\proxyWithShadow.esh",
    "shaders\\proxyVisible.esh",  "shaders\\proxyVisibleWithShadow.esh",
    "shaders\\proxyLighting.esh", "shaders\\proxyLightingWithShadow.esh",
};

class CoreGlTest : public ::testing::Test
{
  protected:
    CoreGlTest() : window_(WIDTH, HEIGHT), packs_(&host_, &texts_, nullptr) {}

    void SetUp() override
    {
        ASSERT_TRUE(window_.ok()) << window_.error();
        ASSERT_TRUE(initRenderCore(2));
        resize(0, 0, WIDTH, HEIGHT, true);
        Drain();
        errors_.clear();
    }
    void TearDown() override
    {
        packs_.RemoveAllPacks();
        releaseRenderCore();
    }

    // Takes the queued messages, keeping the errors.
    void Drain() { TakeRenderErrors(errors_); }

    bool ReadPack(const char* pack) { return packs_.ReadPackFile(CorePackPath(pack).c_str(), CORE_PACK_ID); }

    static ShaderResource* Shader(const char* name)
    {
        return static_cast<ShaderResource*>(coreResourceManager()->findByName(SHADER, name));
    }
    static ResourceHandle Handle(int type, const char* name)
    {
        return findResourceByHash(type, HashName(name));
    }

    // The window's pixels after a render, RGBA rows from the bottom.
    std::vector<unsigned char> ReadBackBuffer(ResourceHandle pipeline)
    {
        std::vector<unsigned char> pixels(WIDTH * HEIGHT * 4);
        int width = 0, height = 0, components = 0;
        // A negative size asks for bytes.
        EXPECT_TRUE(getPipelineRenderTargetData(pipeline, "", 0, &width, &height, &components, pixels.data(),
                                                -static_cast<int>(pixels.size())));
        EXPECT_EQ(width, WIDTH);
        EXPECT_EQ(height, HEIGHT);
        EXPECT_EQ(components, 4);
        return pixels;
    }
    // The pixel at overlay coordinates (x, y), y from the top.
    static const unsigned char* At(const std::vector<unsigned char>& pixels, float x, float y)
    {
        const int px = static_cast<int>(x * (WIDTH - 1)), py = static_cast<int>((1.0f - y) * (HEIGHT - 1));
        return &pixels[(static_cast<size_t>(py) * WIDTH + px) * 4];
    }

    GlTestWindow window_;
    QuietWorldServices host_;
    TextRegistry texts_;
    PackManager packs_;
    std::string errors_;
};

TEST_F(CoreGlTest, EveryCoreShaderContextCompilesAndLinks)
{
    ASSERT_TRUE(ReadPack("core"));
    ASSERT_TRUE(ReadPack("core2"));
    Drain();
    EXPECT_EQ(errors_, "");
    for (const char* name : CORE_SHADERS)
    {
        SCOPED_TRACE(name);
        ShaderResource* shader = Shader(name);
        ASSERT_NE(shader, nullptr);
        ASSERT_FALSE(shader->contexts.empty());
        for (ShaderContext& context : shader->contexts)
        {
            SCOPED_TRACE(context.id);
            EXPECT_TRUE(context.compiled);
            ShaderVariant* variant = shader->getCombination(&context, 0);
            ASSERT_NE(variant, nullptr);
            EXPECT_NE(variant->program, 0u);
            // Every core shader places its geometry or its quad through a uniform or the fixed matrices;
            // the ones drawn in the scene take the world matrix.
            if (context.id != "OVERLAY")
            {
                EXPECT_GE(variant->worldMatLoc, 0);
            }
        }
    }
    Drain();
    EXPECT_EQ(errors_, "");

    struct Uses
    {
        const char* shader;
        const char* context;
        int ShaderVariant::*location;
    };
    // The renderer feeds these by name: a misspelt or unused one would silently read 0.
    const Uses uses[] = {
        {"shaders\\overlay2.esh", "OVERLAY", &ShaderVariant::olayColorLoc},
        {"shaders\\movie.esh", "OVERLAY", &ShaderVariant::olayColorLoc},
        {"shaders\\placeholder.esh", "AMBIENT", &ShaderVariant::worldNormalMatLoc},
        {"shaders\\placeholder.esh", "AMBIENT", &ShaderVariant::ambientColorLoc},
        {"shaders\\placeholder.esh", "LIGHTING", &ShaderVariant::lightColorLoc},
        {"shaders\\proxyLighting.esh", "LIGHTING", &ShaderVariant::lightPosLoc},
        {"shaders\\proxyLighting.esh", "LIGHTING", &ShaderVariant::lightCosCutoffLoc},
        {"shaders\\proxyLightingWithShadow.esh", "LIGHTING", &ShaderVariant::shadowMatsLoc},
        {"shaders\\proxyLightingWithShadow.esh", "LIGHTING", &ShaderVariant::shadowSplitDistsLoc},
        {"shaders\\proxyWithShadow.esh", "LIGHTING", &ShaderVariant::shadowPowerLoc},
        {"shaders\\proxyVisibleWithShadow.esh", "LIGHTING", &ShaderVariant::shadowBiasLoc},
        {"shaders\\placeholder.esh", "AMBIENT", &ShaderVariant::texCoords0Attrib},
        {"shaders\\proxyVisible.esh", "AMBIENT", &ShaderVariant::normalAttrib},
    };
    for (const Uses& use : uses)
    {
        SCOPED_TRACE(std::string(use.shader) + "@" + use.context);
        ShaderResource* shader = Shader(use.shader);
        ASSERT_NE(shader, nullptr);
        ShaderContext* context = shader->findContext(use.context);
        ASSERT_NE(context, nullptr);
        ShaderVariant* variant = shader->getCombination(context, 0);
        ASSERT_NE(variant, nullptr);
        EXPECT_GE(variant->*use.location, 0);
    }
}

TEST_F(CoreGlTest, AdventurePipelineShowsTheLoadingPictureUpright)
{
    // What the core object does at start: core.erp, the load screen material, the loose files.
    ASSERT_TRUE(ReadPack("core"));
    const ResourceHandle material = createOverlayMaterial("TORVLoadScreen", "packs/Loading.eim", false);
    ASSERT_NE(material, 0);
    loadResourcesFromDirectories((CoreDataFolder() + "/").c_str());
    const ResourceHandle pipeline = Handle(PIPELINE, "pipelines\\adventure.epi");
    const NodeHandle camera = addCameraNode(1, "Camera", pipeline);
    ASSERT_NE(camera, 0);
    // The picture fills a 4:3 view: texture coordinates from the first texel to the last.
    const float u0 = 1.0f / 1024, v0 = 1.0f / 768;
    showOverlay(0, 1, u0, 1, 1, 1, 1, 1, 1, 0, 1, v0, 0, 0, u0, v0, 1, 1, 1, 1, material, 1);
    ASSERT_TRUE(render(camera));
    Drain();
    EXPECT_EQ(errors_, "");

    const std::vector<unsigned char> pixels = ReadBackBuffer(pipeline);
    // The moon stands in the upper right of the picture; the sky above the hills is dark blue, the ground
    // below them darker still.
    const unsigned char* moon = At(pixels, 0.72f, 0.28f);
    EXPECT_GT(moon[0], 200);
    EXPECT_GT(moon[1], 200);
    const unsigned char* sky = At(pixels, 0.1f, 0.1f);
    EXPECT_LT(sky[0], 80);
    EXPECT_GT(sky[2], sky[0]);
    const unsigned char* mirroredMoon = At(pixels, 0.72f, 0.72f);
    EXPECT_LT(mirroredMoon[0], 120) << "the picture is upside down";
}

TEST_F(CoreGlTest, NoCameraPipelineShowsOverlayTextUpright)
{
    ASSERT_TRUE(ReadPack("core"));
    ASSERT_TRUE(ReadPack("core2"));
    const ResourceHandle pipeline = Handle(PIPELINE, "pipelines\\nocamera.epi");
    const ResourceHandle font = Handle(MATERIAL, "core\\font2.ema");
    const NodeHandle camera = addCameraNode(1, "Camera", pipeline);
    ASSERT_NE(camera, 0);
    // A caret in a cell over the upper left quarter of the view: its ink lies in the cell's upper half.
    drawOverlayText("^", 0.0f, 0.0f, 0.5f, 1.0f, 1.0f, 1.0f, font, 0);
    ASSERT_TRUE(render(camera));
    Drain();
    EXPECT_EQ(errors_, "");

    const std::vector<unsigned char> pixels = ReadBackBuffer(pipeline);
    int upper = 0, lower = 0;
    for (int y = 0; y < HEIGHT / 2; ++y)
        for (int x = 0; x < WIDTH / 2; ++x)
        {
            const unsigned char* pixel = &pixels[(static_cast<size_t>(HEIGHT - 1 - y) * WIDTH + x) * 4];
            if (pixel[0] > 128)
                (y < HEIGHT / 4 ? upper : lower) += 1;
        }
    EXPECT_GT(upper, 20) << "the caret shows";
    EXPECT_EQ(lower, 0) << "ink in the lower half of the caret's cell: the font is upside down";
}

} // namespace
