// Billboard2D, Billboard3D and Spot: what they show, the quad by origin, the animated image's frame, the
// fallback textures, and what leaving the scene releases. ProxyGeometry and SpotGeometry: their box groups.

#include "engine/host/services/core_render.h"
#include "engine/render/api/render_core.h"
#include "engine/render/renderer/billboard.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/renderer/spot.h"
#include "tools/media_writer/eia_writer.h"
#include "tools/texture_writer/texture_writer.h"
#include "world/handlers_b_fixture.h"

#include <string>

namespace
{

// The helpers follow the chain from an entity to its picture: a variable holds the material's
// handle, and the material's sampler holds the texture. Both are filled by a refresh or a present,
// so one of these must come before Material or Shown is asked.
class ImageHandlersTest : public HandlersBFixture
{
  protected:
    // The Material an image entity draws with.
    ResourceHandle Material(Entity* entity) { return GetInt(entity, "@render_resource"); }
    ResourceHandle Shown(Entity* entity) { return getMaterialSampler(Material(entity), "albedoMap"); }

    // An animated image of frame_count one-texel frames at 10 frames a second.
    ResourceHandle AddAnimatedImage(const char* name, int frame_count)
    {
        std::vector<media_writer::Bytes> frames;
        for (int i = 0; i < frame_count; ++i)
        {
            // Grey steps of 20 fit a byte up to 13 frames (12 * 20 = 240); a fourteenth would wrap
            // to 4. The tests compare texture handles, so the levels themselves are not checked.
            const uint8_t level = static_cast<uint8_t>(i * 20);
            frames.push_back(texture_writer::writePng(1, 1, {level, level, level, 255}));
        }
        const media_writer::Bytes file = media_writer::writeEia(10, frames);
        const ResourceHandle image = Core().RegisterResource(name, RESOURCE_EIA, 10, false);
        EXPECT_TRUE(
            loadResource(image, reinterpret_cast<const char*>(file.data()), static_cast<int>(file.size())));
        return image;
    }
};

// Origin 234 puts the middle of the image on the node: 200 x 100 starts at -200/2 = -100 and
// -100/2 = -50.
TEST_F(ImageHandlersTest, ACentredImageGetsItsQuadAndReportsItsOwnSize)
{
    AddSizedImage("images\\photo.dds", 256, 128, 200, 100);
    Entity* entity = AddEntity("Photo", {"Node2D", "Billboard2D"});
    SetText(entity, "image", "images\\photo.dds");
    SetInt(entity, "origin", 234);
    // Sizes that don't match the image, so that the checks below can tell that the refresh
    // overwrites them with 200 and 100.
    SetFloat(entity, "width", 5.0f);
    SetFloat(entity, "height", 7.0f);
    SetFloats(entity, "tone", {0.5f, 0.25f, 1.0f});
    SetInt(entity, "blend", 226);
    SetFloat(entity, "alpha", 0.5f); // the Node2D's: inherited by the item
    SetInt(entity, "layer_shift", 3);
    Refresh(entity, "Billboard2D");

    const Billboard* item = findBillboard(entity->GetNode());
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->quads.size(), 1u);
    const BillboardQuad& quad = item->quads[0];
    EXPECT_FLOAT_EQ(quad.x, -100.0f);
    EXPECT_FLOAT_EQ(quad.y, -50.0f);
    EXPECT_FLOAT_EQ(quad.width, 200.0f);
    EXPECT_FLOAT_EQ(quad.height, 100.0f);
    EXPECT_FLOAT_EQ(quad.u, 0.0f);
    EXPECT_FLOAT_EQ(quad.v, 0.0f);
    // The quad samples only the image's part of the larger texture: 200/256 and 100/128 are both
    // 0.78125.
    EXPECT_FLOAT_EQ(quad.du, 0.78125f);
    EXPECT_FLOAT_EQ(quad.dv, 0.78125f);
    EXPECT_FLOAT_EQ(GetFloat(entity, "width"), 200.0f);
    EXPECT_FLOAT_EQ(GetFloat(entity, "height"), 100.0f);

    EXPECT_EQ(item->material, Material(entity));
    // The material's name carries the node's number, which keeps the materials of different
    // entities apart.
    EXPECT_STREQ(getResourceName(item->material), ("TORV5_" + std::to_string(entity->GetNode())).c_str());
    EXPECT_EQ(Shown(entity), findResource(RESOURCE_TEXTURE, "images\\photo.dds"));
    EXPECT_EQ(item->order, 3);
    EXPECT_FLOAT_EQ(item->color[0], 0.5f);
    EXPECT_FLOAT_EQ(item->color[1], 0.25f);
    EXPECT_FLOAT_EQ(item->color[2], 1.0f);
    EXPECT_FLOAT_EQ(item->color[3], 0.5f);
    EXPECT_EQ(item->blend, 226);
    EXPECT_EQ(item->is3D, 0);
}

// A 256-texel image becomes 2.56 units wide. Origin 237 centres it across and sets the quad's y a
// whole height below zero: x = -2.56/2 = -1.28, y = -2.56.
TEST_F(ImageHandlersTest, ABillboard3DIsAHundredthInTheSceneAndAnUnknownOriginDrawsNothing)
{
    AddSizedImage("images\\square.dds", 256, 256, 256, 256);
    Entity* entity = AddEntity("Sign", {"Node3D", "Billboard3D"});
    SetText(entity, "image", "images\\square.dds");
    SetInt(entity, "origin", 237);
    SetFloat(entity, "alpha", 0.25f); // not read: a 3D item is opaque
    SetFloat(entity, "depth_bias", 4.0f);
    // The flag is written as one byte through the world, since the fixture has no helper for it.
    uint8_t yes = 1;
    world_->SetVariable(entity->GetHandle(), "ignore_depth", &yes);
    Refresh(entity, "Billboard3D");

    const Billboard* item = findBillboard(entity->GetNode());
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->quads.size(), 1u);
    EXPECT_NEAR(item->quads[0].x, -1.28f, 1e-6f);
    EXPECT_NEAR(item->quads[0].y, -2.56f, 1e-6f);
    EXPECT_NEAR(item->quads[0].width, 2.56f, 1e-6f);
    EXPECT_NEAR(item->quads[0].height, 2.56f, 1e-6f);
    EXPECT_EQ(item->is3D, 1);
    EXPECT_EQ(item->noDepthTest, 1);
    EXPECT_EQ(item->order, 0);
    EXPECT_FLOAT_EQ(item->color[3], 1.0f);
    EXPECT_FLOAT_EQ(item->depthOffset, 4.0f);

    SetInt(entity, "origin", 0);
    Refresh(entity, "Billboard3D");
    // Looked up again, so the test doesn't rely on the earlier pointer outliving the refresh. An
    // origin of 0 leaves the item listed, but with no quads.
    item = findBillboard(entity->GetNode());
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->quads.empty());
}

TEST_F(ImageHandlersTest, AnAnimatedImageShowsTheClampedFrameAndTellsThePlaybackItsLength)
{
    const ResourceHandle image = AddAnimatedImage("images\\walk.eia", 12);
    Entity* entity = AddEntity("Walker", {"Node2D", "Billboard2D", "Playback"});
    SetText(entity, "image", "images\\walk.eia");
    struct Case
    {
        float frame;
        int shown;
        float kept; // "frame" is clamped to the frames, not cut to a whole frame
    };
    // With 12 frames the last index is 11, so 12.7 shows frame 11 and is stored as 11.0, and -3
    // becomes 0. 4.9 is in range: it shows frame 4, yet the variable keeps its fraction.
    for (const Case& c : {Case{12.7f, 11, 11.0f}, Case{-3.0f, 0, 0.0f}, Case{4.9f, 4, 4.9f}})
    {
        SetFloat(entity, "frame", c.frame);
        Refresh(entity, "Billboard2D");
        EXPECT_EQ(Shown(entity), getEIATexture(image, c.shown)) << c.frame;
        EXPECT_FLOAT_EQ(GetFloat(entity, "frame"), c.kept) << c.frame;
    }
    // Twelve frames at 10 a second last 1.2 seconds, given in milliseconds.
    EXPECT_EQ(GetInt(entity, "duration"), 1200);

    // A still image tells the Playback it has no length.
    AddSizedImage("images\\still.dds", 4, 4, 4, 4);
    // The same entity is used again, so the 0 must replace the 1200 left by the animated image.
    SetText(entity, "image", "images\\still.dds");
    Refresh(entity, "Billboard2D");
    EXPECT_EQ(GetInt(entity, "duration"), 0);
}

// The two fallbacks differ in whether the name is registered: an unknown name gives the "no
// resource" texture, a listed one without its data gives "not loaded".
TEST_F(ImageHandlersTest, AMissingImageShowsNoResourceAndALoadingOneNotLoaded)
{
    Entity* entity = AddEntity("Photo", {"Node2D", "Billboard2D"});
    SetText(entity, "image", "images\\nowhere.dds");
    Refresh(entity, "Billboard2D");
    EXPECT_EQ(Shown(entity), Core().GetCoreResource(CORE_NO_RESOURCE_TEXTURE));

    const ResourceHandle loading = AddUnloaded("images\\later.dds", RESOURCE_TEXTURE, 10);
    SetText(entity, "image", "images\\later.dds");
    Refresh(entity, "Billboard2D");
    // The variable already holds the real image's handle while the material's sampler still has
    // the stand-by texture.
    EXPECT_EQ(GetInt(entity, "@render_resource2"), loading);
    EXPECT_EQ(Shown(entity), Core().GetCoreResource(CORE_NOT_LOADED_TEXTURE));
}

// No refresh is sent here: the present alone must build the material and the item, and the
// unpresent must undo both and zero the two handle variables, so that no handle to a released
// material stays behind.
TEST_F(ImageHandlersTest, LeavingTheSceneReleasesTheMaterialAndComingBackMakesItAgain)
{
    AddSizedImage("images\\photo.dds", 64, 64, 64, 64);
    Entity* entity = AddEntity("Photo", {"Node2D", "Billboard2D"});
    SetText(entity, "image", "images\\photo.dds");
    Present(entity, "Billboard2D");
    // Built once and used throughout: only the component is unpresented, so the entity's node and
    // with it the material's name stay the same.
    const std::string name = "TORV5_" + std::to_string(entity->GetNode());
    ASSERT_NE(findResource(RESOURCE_MATERIAL, name.c_str()), 0);

    Unpresent(entity, "Billboard2D");
    EXPECT_EQ(findBillboard(entity->GetNode()), nullptr);
    EXPECT_EQ(findResource(RESOURCE_MATERIAL, name.c_str()), 0);
    EXPECT_EQ(GetInt(entity, "@render_resource"), 0);
    EXPECT_EQ(GetInt(entity, "@render_resource2"), 0);

    Present(entity, "Billboard2D");
    // The new handle is not compared with the old one; what counts is that the variable names the
    // material that exists now.
    const ResourceHandle again = findResource(RESOURCE_MATERIAL, name.c_str());
    EXPECT_NE(again, 0);
    EXPECT_EQ(GetInt(entity, "@render_resource"), again);
    EXPECT_EQ(Shown(entity), findResource(RESOURCE_TEXTURE, "images\\photo.dds"));
}

// The entity does have its render node, which AddEntity checks; what is missing is the Node2D
// component, and without it neither an item nor a material is made.
TEST_F(ImageHandlersTest, WithoutItsNodeComponentAnImageListsNothing)
{
    Entity* entity = AddEntity("Loose", {"Billboard2D"});
    Refresh(entity, "Billboard2D");
    EXPECT_EQ(findBillboard(entity->GetNode()), nullptr);
    EXPECT_EQ(GetInt(entity, "@render_resource"), 0);
}

// A spot takes its texture directly, with no material between. Frame 9 of 3 is clamped to index 2,
// and unlike a Billboard3D the spot uses alpha as its fourth colour value.
TEST_F(ImageHandlersTest, ASpotIsListedWithItsFrameAndAlsoWithoutAnImage)
{
    const ResourceHandle image = AddAnimatedImage("images\\ripple.eia", 3);
    Entity* entity = AddEntity("Puddle", {"Node3D", "Spot"});
    SetText(entity, "image", "images\\ripple.eia");
    SetFloat(entity, "frame", 9.0f);
    SetFloat(entity, "alpha", 0.5f);
    SetFloats(entity, "tone", {1.0f, 0.5f, 0.25f});
    SetInt(entity, "blend", 228);
    SetFloat(entity, "depth_bias", 2.0f);
    Refresh(entity, "Spot");

    const std::vector<std::unique_ptr<Spot>>& spots = coreRenderer()->spots;
    // The list belongs to the renderer, not to the entity, so the checks on the first element hold
    // only while this is the one spot in it.
    ASSERT_EQ(spots.size(), 1u);
    EXPECT_EQ(spots[0]->node, entity->GetNode());
    EXPECT_EQ(spots[0]->texture, getEIATexture(image, 2));
    EXPECT_FLOAT_EQ(GetFloat(entity, "frame"), 2.0f);
    EXPECT_EQ(spots[0]->blendMode, 228);
    EXPECT_FLOAT_EQ(spots[0]->color[0], 1.0f);
    EXPECT_FLOAT_EQ(spots[0]->color[1], 0.5f);
    EXPECT_FLOAT_EQ(spots[0]->color[2], 0.25f);
    EXPECT_FLOAT_EQ(spots[0]->color[3], 0.5f);
    EXPECT_FLOAT_EQ(spots[0]->depthOffset, 2.0f);

    SetText(entity, "image", "");
    Refresh(entity, "Spot");
    ASSERT_EQ(coreRenderer()->spots.size(), 1u);
    // The spot remains listed with texture 0, where an image entity would show a fallback texture.
    EXPECT_EQ(coreRenderer()->spots[0]->texture, 0);

    Unpresent(entity, "Spot");
    EXPECT_TRUE(coreRenderer()->spots.empty());
}

// The transform of the proxy's group: translation and scale (the boxes are not turned).
struct Placement
{
    float ty, sx, sy, sz;
};

// Reads a matrix whose translation is in its last four values, so index 13 is y; 0, 5 and 10 are
// the diagonal, which equals the scale only while nothing is rotated.
Placement PlacementOf(NodeHandle node)
{
    const float* relative = nullptr;
    const float* absolute = nullptr;
    if (!getNodeTransformMatrices(node, &relative, &absolute) || relative == nullptr)
    {
        // A scale of -1 matches no expected placement, so a node without matrices fails the
        // checks.
        return {-1, -1, -1, -1};
    }
    return {relative[13], relative[0], relative[5], relative[10]};
}

// Each case walks one proxy through apply, second apply and unpresent. The grid's box is scaled by
// its unit counts, 8 and 4, not by counts times unit, which would give 4 and 2; the shape's box
// keeps scale 1 and sits half a unit down.
TEST_F(ImageHandlersTest, ProxiesHangABoxOverTheGridOrTheShapeAndAreReplacedAtEveryApply)
{
    struct Case
    {
        const char* proxy;
        // The two proxies keep their group's handle under different variable names, so the name is
        // part of the case.
        const char* node_variable;
        const char* geometry;
        Placement placement;
    };
    const Case cases[] = {
        {"ProxyGeometry", "@render_node", "GeometryGrid", {-0.055f, 8.0f, 0.05f, 4.0f}},
        {"SpotGeometry", "@render_node@", "GeometryShape", {-0.5f, 1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.proxy);
        Entity* entity = AddEntity(c.proxy, {"Node3D", c.geometry, c.proxy});
        if (std::string(c.geometry) == "GeometryGrid")
        {
            SetFloat(entity, "unit", 0.5f);
            SetFloat(entity, "units_x", 8.0f);
            SetFloat(entity, "units_z", 4.0f);
        }
        Refresh(entity, c.proxy);
        const NodeHandle group = GetInt(entity, c.node_variable);
        ASSERT_NE(group, 0);
        EXPECT_EQ(getNodeParent(group), entity->GetNode());
        const Placement seen = PlacementOf(group);
        EXPECT_NEAR(seen.ty, c.placement.ty, 1e-6f);
        EXPECT_NEAR(seen.sx, c.placement.sx, 1e-6f);
        EXPECT_NEAR(seen.sy, c.placement.sy, 1e-6f);
        EXPECT_NEAR(seen.sz, c.placement.sz, 1e-6f);
        EXPECT_GE(findNodes(group, "", 0), 2) << "the group holds the box scene";

        Refresh(entity, c.proxy);
        const NodeHandle replaced = GetInt(entity, c.node_variable);
        ASSERT_NE(replaced, 0);
        EXPECT_EQ(getNodeParent(replaced), entity->GetNode());
        // A freed handle's number may be given out again, so an equal number is accepted; if it
        // differs, the first group must no longer be valid.
        EXPECT_TRUE(replaced == group || !isNodeValid(group)) << "the old group is gone";

        // Leaving must both clear the variable and destroy the group, checked through the handle
        // saved before.
        Unpresent(entity, c.proxy);
        EXPECT_EQ(GetInt(entity, c.node_variable), 0);
        EXPECT_FALSE(isNodeValid(replaced));
    }
}

} // namespace
