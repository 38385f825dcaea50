/*
 * Checks that spots, textured unit squares blended onto the ground under their nodes, land in the
 * right place and colour and cost the expected number of draws. The fixture looks straight down on
 * a plane, so a point of the ground can be read back as a pixel. Tests either compare such pixels
 * or compare a frame's draw count with and without spots, which cancels out what the rest of the
 * frame draws. The last two tests render nothing and check which records the spot and billboard
 * lists keep.
 */
#include "scene_fx_fixture.h"

#include "engine/render/api/render_core.h"
#include "engine/render/core/stat_manager.h"
#include "engine/render/gl/gl_headers.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/renderer/spot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace scene_fx_test
{
namespace
{

namespace mw = model_writer;

class SpotTest : public SceneFxTest
{
  protected:
    void SetUp() override
    {
        SceneFxTest::SetUp();
        // Spots are drawn at shadow level 1 but not at 0 or 2, so each test starts from this
        // level.
        setRenderCoreShadowLevel(1);
        // Looking straight down from 10 units above the origin.
        cam_ = addFxCamera(kSpotPipeline);
        setNodeTransform(cam_, 0, 10, 0, -90, 0, 0, 1, 1, 1);
        texture_ = whiteSquareTexture();
    }

    void TearDown() override
    {
        setRenderCoreShadowLevel(0);
        SceneFxTest::TearDown();
    }

    // The ground (half 5 at y = 0) as one Model with meshCount Meshes over the whole plane; the Mesh at
    // badMesh (if any) has a vertex range past the geometry.
    NodeHandle addGround(int meshCount, int badMesh = -1)
    {
        const mw::GeometrySpec spec = mw::planeGeometry(5.0f);
        std::string xml = "<Model name=\"ground\" geometry=\"ground.geo\">\n";
        // All meshes use the same six indices and so cover the same ground, which puts every one
        // of them under a spot. The default badMesh of -1 matches no index and leaves all ranges
        // valid.
        for (int i = 0; i < meshCount; ++i)
            xml += "<Mesh name=\"m" + std::to_string(i) + "\" material=\"" + kGroundMaterial +
                   "\" batchStart=\"0\" batchCount=\"6\" vertRStart=\"0\" vertREnd=\"" +
                   (i == badMesh ? "1000" : "3") + "\"/>\n";
        xml += "</Model>\n";
        return addGraph("ground", "ground.geo", spec, xml);
    }

    // An 8 x 8 image, white inside with a black border of one texel, so that the clamped edge adds nothing.
    static ResourceHandle whiteSquareTexture()
    {
        // The buffer starts as zeros and the loops write only texels 1 to 6 each way, so the
        // border has alpha 0 as well as black. Normal blending needs that to leave the ground
        // unchanged outside the spot.
        std::vector<unsigned char> pixels(8 * 8 * 4, 0);
        for (int y = 1; y < 7; ++y)
            for (int x = 1; x < 7; ++x)
                for (int c = 0; c < 4; ++c)
                    pixels[(y * 8 + x) * 4 + c] = 255;
        return createTextureFromPixels("spot.tga", 8, 8, pixels.data());
    }

    // A spot on a node at (x, 0, z); the list owns the record.
    Spot* addSpotAt(float x, float z, int blendMode, float r, float g, float b, float a)
    {
        const NodeHandle node = addGroupNode(1, "spot");
        setNodeTransform(node, x, 0, z, 0, 0, 0, 1, 1, 1);
        auto owned = std::make_unique<Spot>();
        // The plain pointer is taken before the move so that a test can still change the record.
        // It is valid only while the list holds the spot.
        Spot* spot = owned.get();
        spot->node = node;
        spot->texture = texture_;
        spot->blendMode = blendMode;
        const float color[4] = {r, g, b, a};
        for (int i = 0; i < 4; ++i)
            spot->color[i] = color[i];
        EXPECT_GE(addSpot(std::move(owned)), 0);
        // A second spot for the same node would be refused and freed, so this also checks that the
        // returned pointer is the record in the list.
        EXPECT_EQ(coreRenderer()->spots.back().get(), spot);
        return spot;
    }

    static bool near(const Rgb& c, int r, int g, int b)
    {
        // Half of 255 is 127.5 and may round either way, so each channel may be off by 2: an
        // expected 191 accepts 189 to 193.
        return std::abs(c.r - r) <= 2 && std::abs(c.g - g) <= 2 && std::abs(c.b - b) <= 2;
    }

    float drawCallsOfFrame()
    {
        // This reading is dropped and only resets the counter, so that the one after render()
        // covers a single frame.
        takeStat(StatDrawCalls);
        updateSceneGraph();
        EXPECT_TRUE(render(cam_));
        return takeStat(StatDrawCalls);
    }

    NodeHandle cam_ = 0;
    ResourceHandle texture_ = 0;
};

TEST_F(SpotTest, LandsCentredUnderItsNodeWithEachBlendMode)
{
    // The ground is grey 0.5; the spot (1, 0, 0) with alpha 0.5.
    struct Case
    {
        int blendMode;
        int r, g, b;
    };
    // Normal gives red 0.5 x 1 + 0.5 x 0.5 = 0.75, or 191, and 0.25, or 64, for the others. Add
    // gives red 0.5 + 1, clamped to 255. Modulate multiplies, so red stays at 128 and the others
    // drop to 0.
    const Case cases[] = {
        {BLEND_NORMAL, 191, 64, 64},
        {BLEND_ADD, 255, 128, 128},
        {BLEND_SUBTRACT, 0, 128, 128}, // darkens by the source colour: red goes, green and blue stay
        {BLEND_MODULATE, 128, 0, 0},
    };
    addGround(1);
    for (const Case& c : cases)
    {
        Spot* spot = addSpotAt(2.0f, 1.0f, c.blendMode, 1, 0, 0, 0.5f);
        updateSceneGraph();
        ASSERT_TRUE(render(cam_));
        const Rgb centre = pixelAt(cam_, Vec3(2.0f, 0.0f, 1.0f));
        EXPECT_TRUE(near(centre, c.r, c.g, c.b))
            << "blend " << c.blendMode << ": " << centre.r << " " << centre.g << " " << centre.b;
        // Beyond the unit square under the node only the black border is repeated, which modulates to black
        // and leaves the ground as it is in the other modes.
        const int outside = c.blendMode == BLEND_MODULATE ? 0 : 128;
        // The square around (2, 1) reaches from 1.5 to 2.5 in x and 0.5 to 1.5 in z. The three
        // points leave it in x, in z and in both.
        for (const Vec3& p : {Vec3(2.8f, 0.0f, 1.0f), Vec3(2.0f, 0.0f, 0.2f), Vec3(1.2f, 0.0f, 1.8f)})
        {
            const Rgb seen = pixelAt(cam_, p);
            EXPECT_TRUE(near(seen, outside, outside, outside))
                << c.blendMode << " at " << p.x << " " << p.z << ": " << seen.r << " " << seen.g << " "
                << seen.b;
        }
        // The white part is 6 of 8 texels wide and reaches 0.375 from the centre, so a point 0.15
        // away must have the full colour too.
        const Rgb inside = pixelAt(cam_, Vec3(2.15f, 0.0f, 1.15f));
        EXPECT_TRUE(near(inside, c.r, c.g, c.b))
            << c.blendMode << ": " << inside.r << " " << inside.g << " " << inside.b;
        // Without this the next blend mode would be drawn over this spot instead of the plain
        // ground.
        removeSpot(spot->node);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SpotTest, TwoSpotsOverThreeMeshesAddSixDraws)
{
    addGround(3);
    const float without = drawCallsOfFrame();
    addSpotAt(0, 0, BLEND_ADD, 1, 1, 1, 1);
    addSpotAt(1, 1, BLEND_ADD, 1, 1, 1, 1);
    EXPECT_EQ(drawCallsOfFrame(), without + 6.0f);
    // A spot whose node is gone is skipped.
    removeNode(coreRenderer()->spots[1]->node);
    EXPECT_EQ(drawCallsOfFrame(), without + 3.0f);
}

TEST_F(SpotTest, MeshesOutsideTheirGeometryReceiveNoSpot)
{
    addGround(3, 1);
    // The count without spots is taken with the bad mesh already in place, so the difference shows
    // only the spot's draws on the two valid meshes.
    const float without = drawCallsOfFrame();
    addSpotAt(0, 0, BLEND_ADD, 1, 1, 1, 1);
    EXPECT_EQ(drawCallsOfFrame(), without + 2.0f);
}

TEST_F(SpotTest, WireframeAndShadowLevelsOtherThanOneDrawNoSpots)
{
    addGround(1);
    const float without = drawCallsOfFrame();
    addSpotAt(0, 0, BLEND_ADD, 1, 1, 1, 1);
    // Proves that the spot is drawn at all; otherwise the equal counts below would mean nothing.
    ASSERT_EQ(drawCallsOfFrame(), without + 1.0f);
    for (int level : {0, 2})
    {
        setRenderCoreShadowLevel(level);
        EXPECT_EQ(drawCallsOfFrame(), without) << "shadow level " << level;
    }
    // The level goes back to 1 first, so that the wireframe option alone can be what holds the
    // spot back.
    setRenderCoreShadowLevel(1);
    setOption(10, 1.0f);
    EXPECT_EQ(drawCallsOfFrame(), without);
    setOption(10, 0.0f);
    EXPECT_EQ(drawCallsOfFrame(), without + 1.0f);
}

TEST_F(SpotTest, UntexturedSpotColoursTheWholeMesh)
{
    addGround(1);
    Spot* spot = addSpotAt(2.0f, 1.0f, BLEND_MODULATE, 1, 0, 0, 1);
    spot->texture = resource(RESOURCE_MATERIAL, kGroundMaterial); // not a Texture
    updateSceneGraph();
    ASSERT_TRUE(render(cam_));
    // The point lies far outside the unit square around (2, 1). A textured spot would turn it
    // black through the border, while here grey 128 times red leaves (128, 0, 0).
    EXPECT_TRUE(near(pixelAt(cam_, Vec3(-3.0f, 0.0f, -3.0f)), 128, 0, 0));
}

TEST_F(SpotTest, TheListKeepsOneRecordPerNodeAndFreesARefusedOne)
{
    Spot* first = addSpotAt(0, 0, BLEND_ADD, 1, 1, 1, 1);
    Spot* second = addSpotAt(1, 0, BLEND_ADD, 1, 1, 1, 1);
    auto again = std::make_unique<Spot>();
    again->node = first->node;
    // The result is the index of the record that the node already has, not an error; -1 is the
    // answer to a null record.
    EXPECT_EQ(addSpot(std::move(again)), 0);
    ASSERT_EQ(coreRenderer()->spots.size(), 2u);
    EXPECT_EQ(coreRenderer()->spots[0].get(), first);
    EXPECT_EQ(addSpot(nullptr), -1);
    // The list destroys the record, so first must not be used from here on. The second record
    // moves to index 0 but keeps its address, as the list holds pointers.
    removeSpot(first->node);
    ASSERT_EQ(coreRenderer()->spots.size(), 1u);
    EXPECT_EQ(coreRenderer()->spots[0].get(), second);
    removeSpot(12345);
    EXPECT_EQ(coreRenderer()->spots.size(), 1u);
}

TEST_F(SpotTest, BillboardListKeepsTheFirstRecordOfANode)
{
    auto a = std::make_unique<Billboard>();
    // The handles 7, 8 and 9 are bare numbers with no node made for them here, as the list only
    // compares them.
    a->node = 7;
    const Billboard* kept = a.get();
    EXPECT_EQ(addBillboard(std::move(a)), 0);
    auto duplicate = std::make_unique<Billboard>();
    duplicate->node = 7;
    EXPECT_EQ(addBillboard(std::move(duplicate)), 0);
    ASSERT_EQ(coreRenderer()->billboards.size(), 1u);
    EXPECT_EQ(coreRenderer()->billboards[0].get(), kept);
    for (NodeHandle node : {8, 9})
    {
        auto b = std::make_unique<Billboard>();
        b->node = node;
        addBillboard(std::move(b));
    }
    removeBillboard(8);
    ASSERT_EQ(coreRenderer()->billboards.size(), 2u);
    EXPECT_EQ(coreRenderer()->billboards[0]->node, 7);
    EXPECT_EQ(coreRenderer()->billboards[1]->node, 9);
}

} // namespace
} // namespace scene_fx_test
