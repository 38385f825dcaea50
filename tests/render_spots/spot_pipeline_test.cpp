// A spot under a lit scene, drawn by the pipeline the games run with: the ambient pass, the forward light
// loop and the fog pass come before the spot pass, and each leaves its own GL state behind.

#include "drawing_fixture.h"

#include "engine/render/api/render_core.h"
#include "engine/render/core/render_params.h"
#include "engine/render/gl/gl_headers.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/renderer/spot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using drawing_test::brightness;
using drawing_test::Rgb;
namespace mw = model_writer;

const char* const kGamePipeline = "pipelines\\adventure.epi";
const char* const kSpotFloor = "materials\\spot_floor.ema";
const char* const kDemoFloor = "materials\\demo\\stone_floor.ema";
const char* const kDemoSpotImage = "images\\spot.png";

class SpotPipelineTest : public drawing_test::DrawingTest
{
  protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        addResource(RESOURCE_PIPELINE, kGamePipeline, 0);
        addResource(RESOURCE_MATERIAL, kSpotFloor, 0);
        const std::string source = VELMOTH_SOURCE_DIR;
        const std::string folders = source + "/tests/fixtures/spots|" + source + "/tests/fixtures/drawing|" +
                                    source + "/engine/host/core_content";
        loadResourcesFromDirectories(folders.c_str());
        log.drain();
        ASSERT_TRUE(isResourceLoaded(resource(RESOURCE_PIPELINE, kGamePipeline))) << log.all();
        ASSERT_TRUE(isResourceLoaded(resource(RESOURCE_MATERIAL, kSpotFloor))) << log.all();
        setRenderCoreShadowLevel(1);
        // Four units above the floor, looking straight down: the 64 pixels span about 3.3 units.
        cam_ = addCamera(kGamePipeline, 0.1f, 50.0f);
        setNodeTransform(cam_, 0, 4, 0, -90, 0, 0, 1, 1, 1);
        round_ = roundTexture();
    }

    void TearDown() override
    {
        setRenderCoreShadowLevel(0);
        DrawingTest::TearDown();
    }

    // A round warm image fading to a clear black rim, as the games' spot images are.
    static ResourceHandle roundTexture()
    {
        const int size = 16;
        std::vector<unsigned char> pixels(size * size * 4, 0);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
                const float light = std::max(0.0f, 1.0f - (dx * dx + dy * dy) / 0.8f);
                unsigned char* p = &pixels[(y * size + x) * 4];
                p[0] = p[1] = p[2] = p[3] = static_cast<unsigned char>(255.0f * light);
            }
        return createTextureFromPixels("round_spot.tga", size, size, pixels.data());
    }

    // A warm additive spot, as the games lay under a fire.
    void addSpotAt(float x, float z, float depthOffset, ResourceHandle image = 0)
    {
        const NodeHandle node = addGroupNode(1, "spot");
        setNodeTransform(node, x, 0.01f, z, 0, 0, 0, 1, 1, 1);
        auto spot = std::make_unique<Spot>();
        spot->node = node;
        spot->texture = image != 0 ? image : round_;
        spot->blendMode = BLEND_ADD;
        const float tone[4] = {1.0f, 0.6f, 0.25f, 0.8f};
        for (int i = 0; i < 4; ++i)
            spot->color[i] = tone[i];
        spot->depthOffset = depthOffset;
        ASSERT_GE(addSpot(std::move(spot)), 0);
    }

    Rgb frameAt(const Vec3& p)
    {
        updateSceneGraph();
        EXPECT_TRUE(render(cam_));
        return pixelAt(cam_, p);
    }

    NodeHandle cam_ = 0;
    ResourceHandle round_ = 0;
};

// The floor lit by a light from the side: the spot adds a warm glow over its centre and nothing a unit away,
// wherever the floor's model stands and however it is scaled (its image covers one world unit square).
TEST_F(SpotPipelineTest, WarmsTheLitFloorUnderItsNode)
{
    struct Case
    {
        const char* floorMaterial;
        float depthOffset;
        float floorX, floorScale; // the floor model's translation along x and its scale in x and z
        bool shows;
    };
    const Case cases[] = {
        {kSpotFloor, 0.0f, 0.0f, 1.0f, true},
        {kSpotFloor, 10.0f, 0.0f, 1.0f, true},
        {kSpotFloor, 0.0f, 0.8f, 2.5f, true},
        {drawing_test::kLitMaterial, 0.0f, 0.0f, 1.0f,
         false}, // not of the class that the pipeline lays spots on
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.floorMaterial) + " depth offset " + std::to_string(c.depthOffset) +
                     " floor at " + std::to_string(c.floorX) + " scaled " + std::to_string(c.floorScale));
        const NodeHandle ground = addModel("ground", mw::planeGeometry(5.0f), c.floorMaterial);
        setNodeTransform(ground, c.floorX, 0, 0, 0, 0, 0, c.floorScale, 1, c.floorScale);
        // A dim light, so that the floor stays well below white and the glow can add to it.
        const NodeHandle lamp = addSpotLight(0);
        for (int param : {LIGHT_PARAM_COL_R, LIGHT_PARAM_COL_G, LIGHT_PARAM_COL_B})
            setNodeParamf(lamp, param, 0.3f);
        const Vec3 under(0.5f, 0.0f, 0.5f);
        const Vec3 rim[] = {Vec3(-0.7f, 0.0f, 0.5f), Vec3(0.5f, 0.0f, -0.7f), Vec3(1.3f, 0.0f, 1.3f)};
        const Rgb before = frameAt(under);
        std::vector<Rgb> rimBefore;
        for (const Vec3& p : rim)
            rimBefore.push_back(pixelAt(cam_, p));
        addSpotAt(under.x, under.z, c.depthOffset);
        const Rgb lit = frameAt(under);
        if (c.shows)
        {
            EXPECT_GT(lit.r - before.r, 120) << lit.r << " " << lit.g << " " << lit.b << " over " << before.r
                                             << " " << before.g << " " << before.b;
            EXPECT_GT(lit.r - lit.b, before.r - before.b + 80) << "the glow is warm";
        }
        else
        {
            EXPECT_LE(std::abs(brightness(lit) - brightness(before)), 3);
        }
        for (size_t i = 0; i < rimBefore.size(); ++i)
            EXPECT_LE(std::abs(brightness(pixelAt(cam_, rim[i])) - brightness(rimBefore[i])), 3)
                << "beyond the unit square at " << rim[i].x << " " << rim[i].z;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        for (NodeHandle node : {ground, lamp})
            removeNode(node);
        while (!coreRenderer()->spots.empty())
            removeSpot(coreRenderer()->spots.front()->node);
    }
}

// The demo's own floor material and spot image, as its content maker writes them, take the glow through the
// same pipeline: the floor is of the class that the pipeline lays spots on.
TEST_F(SpotPipelineTest, TheDemoFloorTakesTheDemoSpot)
{
    const ResourceHandle image = addResource(RESOURCE_TEXTURE, kDemoSpotImage, 0);
    addResource(RESOURCE_MATERIAL, kDemoFloor, 0);
    const std::string source = VELMOTH_SOURCE_DIR;
    const std::string folders =
        std::string(VELMOTH_BINARY_DIR) + "/demo/DataPC|" + source + "/engine/host/core_content";
    loadResourcesFromDirectories(folders.c_str());
    log.drain();
    ASSERT_TRUE(isResourceLoaded(resource(RESOURCE_MATERIAL, kDemoFloor))) << log.all();
    ASSERT_TRUE(isResourceLoaded(image)) << log.all();
    setEnvironment(0.4f, 0.37f, 0.34f, 0, 0, 0, 0, FOG_NONE);
    addModel("floor", mw::planeGeometry(5.0f), kDemoFloor);
    const Vec3 under(0.5f, 0.0f, 0.5f);
    const Vec3 beside(-0.7f, 0.0f, 0.5f);
    const Rgb before = frameAt(under);
    const Rgb besideBefore = pixelAt(cam_, beside);
    addSpotAt(under.x, under.z, 10.0f, image);
    const Rgb lit = frameAt(under);
    EXPECT_GT(lit.r - before.r, 120) << lit.r << " " << lit.g << " " << lit.b << " over " << before.r << " "
                                     << before.g << " " << before.b;
    EXPECT_GT(lit.r - lit.b, before.r - before.b + 80) << "the glow is warm";
    EXPECT_LE(std::abs(brightness(pixelAt(cam_, beside)) - brightness(besideBefore)), 3);
}

} // namespace
