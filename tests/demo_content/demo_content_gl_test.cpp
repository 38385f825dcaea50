// The demo's content on Mesa, loaded as a build declares it: each resource of demo/content/MANIFEST.txt is
// registered with the type its Resource element gives and read by the pack manager from the folder of its
// type, what the models name is found in the data folder, and nothing fails. Then the hall is drawn through
// the adventure pipeline, lit by one light over the ambient colour; the hero's walk turns his legs about his
// hips; the brazier's fire rises.

#include "demo_content_files.h"

#include "engine/host/base/name_id.h"
#include "engine/host/services/packs/pack_manager.h"
#include "engine/host/services/texts/text_registry.h"
#include "engine/render/api/render_api.h"
#include "engine/render/api/render_core.h"
#include "engine/render/device/shader_variant.h"
#include "engine/render/gl/gl_headers.h"
#include "engine/render/math/matrix4.h"
#include "engine/render/math/vec3.h"
#include "engine/render/math/vec4.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/resource/shader_resource.h"
#include "engine/render/scene/camera_node.h"
#include "engine/render/scene/light_node.h"
#include "engine/render/scene/scene_manager.h"
#include "engine/world/xml_build_values.h"
#include "support/gl_test_window.h"
#include "support/render_messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>

namespace
{

using namespace demo_content_test;

const int WIDTH = 320, HEIGHT = 240;
const int SCENE_GRAPH = 1, ANIMATION = 3, SHADER = 6, TEXTURE = 7, PIPELINE = 9;
const int NODE_MODEL = 2, NODE_MESH = 3, NODE_EMITTER = 7;
const int GEOMETRY_VERTICES = 200, ANIMATION_FRAMES = 300, TEXTURE_KIND = 701, TEXTURE_WIDTH = 703;
const int ESA_LENGTH = 1100, EFO_HEIGHT = 1300, EFO_TEXTURE = 1301;
const int MODEL_GEOMETRY = 200, MESH_MATERIAL = 300;

struct Rgb
{
    double r, g, b;
};

class DemoContentGl : public ::testing::Test
{
  protected:
    DemoContentGl() : window_(WIDTH, HEIGHT), packs_(&host_, &texts_, nullptr) {}

    void SetUp() override
    {
        ASSERT_TRUE(window_.ok()) << window_.error();
        ASSERT_TRUE(initRenderCore(2));
        resize(0, 0, WIDTH, HEIGHT, true);
        Drain();
        errors_.clear();
        // The core packs hold the pipeline and the lighting code the demo's shader includes.
        for (const char* pack : {"core", "core2"})
            ASSERT_TRUE(
                packs_.ReadPackFile((DemoDataFolder() + "/packs/" + pack + ".erp").c_str(), CORE_PACK_ID));
        for (const ManifestEntry& entry : ReadManifest())
        {
            const XmlResourceType type = XmlResourceTypeOf(entry.type.c_str());
            const ResourceHandle res = addResource(type.resource_type, entry.name.c_str(), 0);
            setResourcePackType(res, type.pack_type);
            packs_.LoadResourceFromFolder(res);
        }
        loadResourcesFromDirectories((DemoDataFolder() + "/").c_str());
        Drain();
    }
    void TearDown() override
    {
        packs_.RemoveAllPacks();
        releaseRenderCore();
    }

    void Drain() { TakeRenderErrors(errors_); }

    static ResourceHandle Find(int type, const char* name)
    {
        return findResourceByHash(type, HashName(name));
    }

    static NodeHandle Place(const char* scene_graph, float x, float y, float z)
    {
        const NodeHandle node = addNodes(1, Find(SCENE_GRAPH, scene_graph));
        setNodeTransform(node, x, y, z, 0, 0, 0, 1, 1, 1);
        return node;
    }

    static NodeHandle First(NodeHandle start, const char* name, int type)
    {
        return findNodes(start, name, type) > 0 ? getNodeFindResult(0) : 0;
    }

    static Vec3 Apply(NodeHandle node, Vec3 point)
    {
        const float* relative = nullptr;
        const float* absolute = nullptr;
        EXPECT_TRUE(getNodeTransformMatrices(node, &relative, &absolute));
        Matrix4 m;
        for (int i = 0; i < 16; ++i)
            m.m[i] = absolute[i];
        return m * point;
    }

    // The mean colour of the window around the place where the world point shows, and how much the
    // luma varies there (a textured surface varies, a flat colour does not).
    Rgb ColourAt(NodeHandle camera_handle, Vec3 world, double* spread)
    {
        const CameraNode& camera = *static_cast<CameraNode*>(coreSceneManager()->resolveNode(camera_handle));
        const Vec4 clip =
            (camera.projectionMatrix * camera.viewMatrix) * Vec4(world.x, world.y, world.z, 1.0f);
        const int cx = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * WIDTH);
        const int cy = static_cast<int>((clip.y / clip.w * 0.5f + 0.5f) * HEIGHT);
        EXPECT_TRUE(clip.w > 0 && cx >= 8 && cx < WIDTH - 8 && cy >= 8 && cy < HEIGHT - 8) << "off screen";
        std::vector<unsigned char> pixels(WIDTH * HEIGHT * 4);
        coreRenderer()->device.bindRenderSurface(nullptr);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        Rgb sum{0, 0, 0};
        std::vector<double> lumas;
        for (int y = cy - 6; y <= cy + 6; ++y)
            for (int x = cx - 6; x <= cx + 6; ++x)
            {
                const unsigned char* p = &pixels[(static_cast<size_t>(y) * WIDTH + x) * 4];
                sum = {sum.r + p[0], sum.g + p[1], sum.b + p[2]};
                lumas.push_back(0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2]);
            }
        double mean = 0, square = 0;
        for (double l : lumas)
            mean += l / lumas.size();
        for (double l : lumas)
            square += (l - mean) * (l - mean) / lumas.size();
        *spread = std::sqrt(square);
        const double n = static_cast<double>(lumas.size());
        return {sum.r / n, sum.g / n, sum.b / n};
    }

    GlTestWindow window_;
    DemoWorldServices host_;
    TextRegistry texts_;
    PackManager packs_;
    std::string errors_;
};

void ExpectModelDrawsWithItsSurfaces(NodeHandle node)
{
    const NodeHandle model = findNodes(node, "", NODE_MODEL) > 0 ? getNodeFindResult(0) : 0;
    ASSERT_NE(model, 0);
    EXPECT_GT(getResourceParami(getNodeParami(model, MODEL_GEOMETRY), GEOMETRY_VERTICES), 0);
    const int meshes = findNodes(node, "", NODE_MESH);
    ASSERT_GT(meshes, 0);
    std::vector<NodeHandle> found;
    for (int i = 0; i < meshes; ++i)
        found.push_back(getNodeFindResult(i));
    for (NodeHandle mesh : found)
    {
        SCOPED_TRACE(getNodeName(mesh));
        const ResourceHandle material = getNodeParami(mesh, MESH_MATERIAL);
        ASSERT_TRUE(isResourceLoaded(material));
        const ResourceHandle image = getMaterialSampler(material, "albedoMap");
        EXPECT_TRUE(isResourceLoaded(image));
        EXPECT_EQ(getResourceParami(image, TEXTURE_KIND), 0) << "the image did not load";
        EXPECT_GE(getResourceParami(image, TEXTURE_WIDTH), 64);
    }
}

TEST_F(DemoContentGl, EveryResourceLoadsAsTheBuildDeclaresItWithWhatItNames)
{
    EXPECT_EQ(errors_, "");
    for (const ManifestEntry& entry : ReadManifest())
    {
        SCOPED_TRACE(entry.name);
        const XmlResourceType type = XmlResourceTypeOf(entry.type.c_str());
        const ResourceHandle res = findResourceByHash(type.resource_type, HashName(entry.name.c_str()));
        ASSERT_NE(res, 0);
        // A film is read by the film player, not loaded as a resource.
        EXPECT_TRUE(isResourceLoaded(res) || entry.type == "efi");
        if (entry.type == "emo")
            ExpectModelDrawsWithItsSurfaces(Place(entry.name.c_str(), 0, 0, 0));
        else if (entry.type == "epa")
            EXPECT_GT(findNodes(Place(entry.name.c_str(), 0, 0, 0), "", NODE_EMITTER), 0);
        else if (entry.type == "ean")
            EXPECT_GT(getResourceParami(res, ANIMATION_FRAMES), 1);
        else if (entry.type == "eim")
        {
            EXPECT_EQ(getResourceParami(res, TEXTURE_KIND), 0);
            EXPECT_GE(getResourceParami(res, TEXTURE_WIDTH), 64);
        }
        else if (entry.type == "esa")
            EXPECT_GT(getResourceParami(res, ESA_LENGTH), 0);
        else if (entry.type == "efo")
        {
            EXPECT_GE(getResourceParami(res, EFO_HEIGHT), 32);
            EXPECT_TRUE(isResourceLoaded(getResourceParami(res, EFO_TEXTURE)));
        }
        else if (entry.type == "efi")
        {
            // The Film component plays a film from the data folder's films folder.
            struct stat info;
            EXPECT_EQ(stat((DemoDataFolder() + "/films/" + entry.name).c_str(), &info), 0);
        }
        else
            ADD_FAILURE() << "a type the demo does not use: " << entry.type;
    }
    EXPECT_EQ(getResourceParami(Find(TEXTURE, "key_icon.png"), TEXTURE_WIDTH), 64);
    Drain();
    EXPECT_EQ(errors_, "");
}

TEST_F(DemoContentGl, TheDemoShadersCompileEveryContext)
{
    for (const char* name : {"shaders\\demo\\lit.esh", "shaders\\demo\\fire.esh", "shaders\\demo\\glow.esh"})
    {
        SCOPED_TRACE(name);
        ShaderResource* shader =
            static_cast<ShaderResource*>(coreResourceManager()->findByName(SHADER, name));
        ASSERT_NE(shader, nullptr);
        ASSERT_FALSE(shader->contexts.empty());
        for (ShaderContext& context : shader->contexts)
        {
            SCOPED_TRACE(context.id);
            ShaderVariant* variant = shader->getCombination(&context, 0);
            ASSERT_NE(variant, nullptr);
            EXPECT_NE(variant->program, 0u);
        }
    }
    Drain();
    EXPECT_EQ(errors_, "");
}

TEST_F(DemoContentGl, TheHallShowsTexturedStoneLitByTheLightOverTheAmbient)
{
    Place("hall_room.emo", 0, 0, 0);
    setEnvironment(0.25f, 0.25f, 0.3f, 0, 0, 0, 0, FOG_NONE);
    const NodeHandle camera = addCameraNode(1, "camera", Find(PIPELINE, "pipelines\\adventure.epi"));
    setNodeTransform(camera, 0, 5, 9, -30, 0, 0, 1, 1, 1);
    setupCameraView(camera, 50, static_cast<float>(WIDTH) / HEIGHT, 0.1f, 100);
    // A light high over the middle of the room, looking down.
    const NodeHandle light = addLightNode(1, "sun", 0, "LIGHTING", "SHADOWMAP");
    setNodeTransform(light, 0, 7, 0, -90, 0, 0, 1, 1, 1);
    setNodeParamf(light, LIGHT_PARAM_FOV, 140);
    setNodeParamf(light, LIGHT_PARAM_RADIUS, 30);

    struct Probe
    {
        const char* what;
        Vec3 where;
    };
    const Probe places[] = {{"floor", Vec3(1.5f, 0, 1)}, {"back wall", Vec3(3, 1.5f, -5)}};
    std::vector<Rgb> lit;
    for (const Probe& place : places)
    {
        SCOPED_TRACE(place.what);
        ASSERT_TRUE(render(camera));
        double spread = 0;
        const Rgb colour = ColourAt(camera, place.where, &spread);
        // Stone: grey, neither black nor the pale orange of an image that did not load, and patterned.
        EXPECT_GT(colour.r, 50);
        EXPECT_LT(std::fabs(colour.r - colour.b), 0.35 * colour.r)
            << colour.r << " " << colour.g << " " << colour.b;
        EXPECT_GT(spread, 3.0);
        lit.push_back(colour);
    }
    // Without the light only the ambient colour is left: the light's pass adds to it.
    removeNode(light);
    ASSERT_TRUE(render(camera));
    double spread = 0;
    const Rgb ambient = ColourAt(camera, places[0].where, &spread);
    EXPECT_GT(ambient.g, 10) << "the ambient pass draws nothing";
    EXPECT_GT(lit[0].g, ambient.g + 30);
    Drain();
    EXPECT_EQ(errors_, "");
}

TEST_F(DemoContentGl, TheHeroWalksWithHisLegsTurningAboutHisHips)
{
    const NodeHandle hero = Place("hero.emo", 0, 0, 0);
    const NodeHandle model = First(hero, "", NODE_MODEL);
    ASSERT_TRUE(setupModelAnimStage(model, 0, Find(ANIMATION, "hero_walk.ean"), "", false));
    // A quarter of the cycle: the legs at their widest, the body at the top of its bob.
    ASSERT_TRUE(setModelAnimParams(model, 0, 4.0f, 1.0f));
    updateSceneGraph();
    const NodeHandle left = First(hero, "leg_left", NODE_MESH), right = First(hero, "leg_right", NODE_MESH);
    ASSERT_NE(left, 0);
    ASSERT_NE(right, 0);
    const Vec3 hip = Apply(left, Vec3(0.1f, 0.88f, 0));
    EXPECT_NEAR(hip.x, 0.1f, 1e-3);
    EXPECT_NEAR(hip.z, 0.0f, 1e-3);
    EXPECT_GT(hip.y, 0.88f + 0.02f) << "the body does not rise in its step";
    // The ankles swing 28 degrees about the hips, one forward and one back.
    const float swing = 0.82f * std::sin(28.0f * 3.14159265f / 180.0f);
    const Vec3 left_ankle = Apply(left, Vec3(0.1f, 0.06f, 0)),
               right_ankle = Apply(right, Vec3(-0.1f, 0.06f, 0));
    EXPECT_NEAR(std::fabs(left_ankle.z), swing, 0.01f);
    EXPECT_NEAR(left_ankle.z, -right_ankle.z, 0.01f);
    // The head only rides on the body.
    const Vec3 nose = Apply(First(hero, "head", NODE_MESH), Vec3(0, 1.53f, 0.13f));
    EXPECT_NEAR(nose.z, 0.13f, 1e-3);
}

TEST_F(DemoContentGl, TheFireRisesOverTheCoals)
{
    const NodeHandle fire = Place("fire.epa", 0, 1, 0);
    const NodeHandle emitter = First(fire, "", NODE_EMITTER);
    ASSERT_NE(emitter, 0);
    // Two seconds: every flame has been born over the coals, and the oldest have risen.
    for (int step = 0; step < 60; ++step)
    {
        advanceEmitterTime(emitter, 0.033f);
        updateSceneGraph();
    }
    float low[3], high[3];
    ASSERT_TRUE(getNodeBB(emitter, low, high));
    EXPECT_GT(low[1], 0.95f) << "a flame sinks below the coals, or a slot never bears one";
    EXPECT_GT(high[1], 1.4f) << "the flames do not rise";
    EXPECT_LT(high[1], 3.0f);
    EXPECT_LT(std::fabs(low[0]) + std::fabs(high[0]), 2.0f) << "the flames spread too wide";
}

} // namespace
