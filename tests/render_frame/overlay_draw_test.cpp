// The 2D passes read back from the back buffer: the overlay queue by layers, the billboards' back and front
// passes, and quads drawn with textures and materials made at run time.

#include "engine/render/api/render_core.h"
#include "engine/render/gl/gl_headers.h"
#include "engine/render/renderer/billboard.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/resource/material_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/resource/texture_resource.h"
#include "frame_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Put in front of the commands of each pipeline made by cameraDrawing(), so a pixel that nothing
// draws reads as opaque black and nothing is left over from an earlier render.
const char* const kClear = R"(<ClearTarget depthBuf="true" colBuf0="true" col_A="1" />)";

// The renderer's billboard records in list order.
std::vector<Billboard*> BillboardList()
{
    // These pointers only observe: the renderer keeps ownership through its unique_ptr list.
    // Comparing them checks the identity and order of the records, not their contents.
    std::vector<Billboard*> list;
    for (const std::unique_ptr<Billboard>& billboard : coreRenderer()->billboards)
        list.push_back(billboard.get());
    return list;
}

class OverlayDrawTest : public FrameTest
{
  protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        start(2);
    }

    NodeHandle cameraDrawing(const std::string& commands)
    {
        // The counter gives each pipeline a new name (p1, p2 and so on), so a test can render
        // several command lists without asking for the same resource twice. The temporary string
        // behind c_str() lives until the whole call has returned.
        return addCamera(loadPipeline(("p" + std::to_string(++pipelines_)).c_str(),
                                      "<Stage id=\"s\">" + std::string(kClear) + commands + "</Stage>"));
    }

    // A white texture and an overlay material that draws it.
    ResourceHandle whiteOverlayMaterial(const char* name)
    {
        // Four texels of four bytes each. With every channel at 255 the texture leaves the colour
        // it is multiplied with unchanged, so a test reads back the billboard's own colour.
        const unsigned char white[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                         255, 255, 255, 255, 255, 255, 255, 255};
        // Made before the material, which refers to the texture by the name "white".
        createTextureFromPixels("white", 2, 2, white);
        const ResourceHandle material = createOverlayMaterial(name, "white", false);
        log.drain();
        return material;
    }

    // A billboard of one quad over the unit square's x from x0 to x1, placed by a node of its own.
    Billboard* addBillboardAt(int order, float x0, float x1, float r, float g, float b,
                              ResourceHandle material)
    {
        auto owned = std::make_unique<Billboard>();
        // Taken before the move, because the renderer owns the record from addBillboard() on. The
        // pointer lets a test change the record afterwards. It stays good here because the node is
        // new: a second record for a known node would be freed.
        Billboard* item = owned.get();
        item->material = material;
        item->order = order;
        item->color[0] = r;
        item->color[1] = g;
        item->color[2] = b;
        item->node = addGroupNode(1, ("b" + std::to_string(order)).c_str());
        BillboardQuad quad;
        quad.x = x0;
        quad.width = x1 - x0;
        quad.height = 1.0f;
        quad.du = 1.0f;
        quad.dv = 1.0f;
        item->quads.push_back(quad);
        EXPECT_GE(addBillboard(std::move(owned)), 0);
        return item;
    }

    int pipelines_ = 0;
};

TEST_F(OverlayDrawTest, OverlaysDrawLayerByLayerInQueueOrderWithinALayer)
{
    // Drawing order is green, white, red, blue, with right edges at 1, 0.75, 0.5 and 0.25. The
    // four samples sit in the middle of each quarter, at pixel columns 8, 24, 40 and 56. The two
    // yellow overlays cover the whole screen, so either of them would spoil a column if it were
    // drawn late.
    const ResourceHandle m = flatMaterial("flat");
    // Each later overlay covers less, so every column shows which one came last there.
    showOverlayRect(0, 0, 0.5f, 1, 1, 0, 0, m, 3);  // red, second of layer 3
    showOverlayRect(0, 0, 1, 1, 0, 1, 0, m, 0);     // green, first
    showOverlayRect(0, 0, 0.25f, 1, 0, 0, 1, m, 3); // blue, last
    showOverlayRect(0, 0, 0.75f, 1, 1, 1, 1, m, 1); // white, second
    // Layers outside 0 to 7 are never drawn.
    showOverlayRect(0, 0, 1, 1, 1, 1, 0, m, 8);
    showOverlayRect(0, 0, 1, 1, 1, 1, 0, m, -1);

    EXPECT_TRUE(render(cameraDrawing(R"(<DrawOverlays context="FLAT" />)")));
    EXPECT_EQ(overlayPixel(0.125f, 0.5f), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(overlayPixel(0.375f, 0.5f), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(overlayPixel(0.625f, 0.5f), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(overlayPixel(0.875f, 0.5f), (Rgba{0, 255, 0, 255}));

    // Overlays whose material cannot be bound in the context are skipped.
    EXPECT_TRUE(render(cameraDrawing(R"(<DrawOverlays context="NO_SUCH_CONTEXT" />)")));
    EXPECT_EQ(overlayPixel(0.5f, 0.5f), (Rgba{0, 0, 0, 255}));
}

TEST_F(OverlayDrawTest, OverlayCornersFollowTheTopLeftOrigin)
{
    const ResourceHandle m = flatMaterial("flat");
    // Covers the rows from 48 up, counted from the bottom. The samples fall on row 57, inside it,
    // and row 6, well below, so an upside-down mapping would fail both checks.
    showOverlayRect(0, 0, 1, 0.25f, 1, 0, 1, m, 0); // the top quarter
    EXPECT_TRUE(render(cameraDrawing(R"(<DrawOverlays context="FLAT" />)")));
    EXPECT_EQ(overlayPixel(0.5f, 0.1f), (Rgba{255, 0, 255, 255}));
    EXPECT_EQ(overlayPixel(0.5f, 0.9f), (Rgba{0, 0, 0, 255}));
}

TEST_F(OverlayDrawTest, BillboardsOfNonNegativeOrderAreBackAndNegativeOnesFront)
{
    const ResourceHandle m = whiteOverlayMaterial("bb");
    // The halves meet at pixel column 32, and columns 16 and 48 sample one each. Each pass must
    // therefore draw its own billboard and leave the other half at the clear colour.
    addBillboardAt(5, 0.0f, 0.5f, 1, 0, 0, m);  // left half, red
    addBillboardAt(-1, 0.5f, 1.0f, 0, 0, 1, m); // right half, blue

    EXPECT_TRUE(render(cameraDrawing("<DrawOverlaysBack />")));
    EXPECT_EQ(pixel(16, 32), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel(48, 32), (Rgba{0, 0, 0, 255}));

    EXPECT_TRUE(render(cameraDrawing("<DrawOverlaysFront />")));
    EXPECT_EQ(pixel(16, 32), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(pixel(48, 32), (Rgba{0, 0, 255, 255}));
}

TEST_F(OverlayDrawTest, BillboardsAreSkippedWithoutAnActiveNodeOrAMaterial)
{
    const ResourceHandle m = whiteOverlayMaterial("bb");
    // Three reasons to be skipped, each on a billboard that would show if drawn: red on the left,
    // green on the right, white across both.
    Billboard* inactive = addBillboardAt(3, 0.0f, 0.5f, 1, 0, 0, m);
    setNodeActivation(inactive->node, false);
    Billboard* textured = addBillboardAt(2, 0.5f, 1.0f, 0, 1, 0, m);
    // The handle is valid but of the wrong type, so a check for a missing resource alone would not
    // be enough.
    textured->material = findResource(RESOURCE_TEXTURE, "white"); // not a Material
    Billboard* inScene = addBillboardAt(1, 0.0f, 1.0f, 1, 1, 1, m);
    // Billboards marked this way are left out of the back pass even with a good node and material;
    // drawSceneBillboard() draws them one at a time.
    inScene->inScene = 1;

    EXPECT_TRUE(render(cameraDrawing("<DrawOverlaysBack />")));
    EXPECT_EQ(pixel(16, 32), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(pixel(48, 32), (Rgba{0, 0, 0, 255}));
}

TEST_F(OverlayDrawTest, BackPassSortsByOrderLargestFirstAndRewritesThreeDimensionalOrders)
{
    const ResourceHandle m = whiteOverlayMaterial("bb");
    // Records go in as 2, 7, 7, 4 and the 3D one, and must come out as 35, 7, 7, 4, 2. The two
    // sevens have to keep the order they were added in, so the sort must not swap equal orders.
    // The second seven and the 3D record get no quads, which shows that sorting does not depend on
    // having something to draw.
    Billboard* two = addBillboardAt(2, 0, 1, 1, 1, 1, m);
    Billboard* sevenA = addBillboardAt(7, 0, 1, 1, 1, 1, m);
    auto ownedSevenB = std::make_unique<Billboard>();
    Billboard* sevenB = ownedSevenB.get();
    sevenB->order = 7;
    sevenB->node = addGroupNode(1, "other7");
    addBillboard(std::move(ownedSevenB));
    Billboard* four = addBillboardAt(4, 0, 1, 1, 1, 1, m);
    auto ownedSolid = std::make_unique<Billboard>();
    Billboard* solid = ownedSolid.get();
    solid->is3D = 1;
    solid->node = addGroupNode(1, "solid");
    // The pass works out the order of a 3D record from its place: 3.5 units down -z becomes 35,
    // ten times the distance, which puts it ahead of the sevens.
    setNodeTransform(solid->node, 0, 0, -3.5f, 0, 0, 0, 1, 1, 1);
    addBillboard(std::move(ownedSolid));
    updateSceneGraph();

    EXPECT_TRUE(render(cameraDrawing("<DrawOverlaysBack />")));
    const std::vector<Billboard*> expected = {solid, sevenA, sevenB, four, two};
    EXPECT_EQ(BillboardList(), expected);
    EXPECT_EQ(solid->order, 35);

    // One record per node: a second record for a node gets the first one's index and is freed.
    auto again = std::make_unique<Billboard>();
    again->node = four->node;
    // 3 is the index of the existing record in the list as the back pass sorted it, not its place
    // when it was added.
    EXPECT_EQ(addBillboard(std::move(again)), 3);
    EXPECT_EQ(findBillboard(four->node), four);
    setBillboardFlag(four->node, 1);
    EXPECT_EQ(four->drawFlag, 1);
    removeBillboard(sevenA->node);
    EXPECT_EQ(BillboardList(), (std::vector<Billboard*>{solid, sevenB, four, two}));
    EXPECT_EQ(addBillboard(nullptr), -1);
}

TEST_F(OverlayDrawTest, InSceneBillboardSitsAtTheWindowDepthOfItsDistance)
{
    const ResourceHandle m = whiteOverlayMaterial("bb");
    // The order stands for ten times the distance, as in the back pass, so 50 means 5 units from
    // the camera.
    Billboard* item = addBillboardAt(50, 0.0f, 1.0f, 1, 1, 1, m);
    item->inScene = 1;
    const NodeHandle cam = cameraDrawing("");
    setNodeParamf(cam, 607, 1.0f);
    setNodeParamf(cam, 608, 101.0f);
    updateSceneGraph();

    // Needs a current camera.
    coreRenderer()->device.bindRenderSurface(nullptr);
    // glClear() obeys the depth mask. If an earlier draw had left it off, the depth buffer would
    // keep its old values and the check for 1.0 would mean nothing.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // With no camera there is no near and far range to turn a distance into a depth, so the call
    // must draw nothing and leave the cleared depth of 1.
    coreRenderer()->currentCamera = nullptr;
    coreRenderer()->drawSceneBillboard(0);
    coreRenderer()->drawSceneBillboard(1); // past the end
    float depth = 0.0f;
    glReadPixels(32, 32, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_FLOAT_EQ(depth, 1.0f);

    // Distance 5 between near 1 and far 101: 101 * 4 / (100 * 5).
    coreRenderer()->currentCamera = camera(cam);
    coreRenderer()->drawSceneBillboard(0);
    glReadPixels(32, 32, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_NEAR(depth, 0.808f, 1e-3f);
    EXPECT_EQ(pixel(32, 32), (Rgba{255, 255, 255, 255}));
}

TEST_F(OverlayDrawTest, UnknownBlendModeKeepsTheBlendFunctionButBlends)
{
    const ResourceHandle m = whiteOverlayMaterial("bb");
    Billboard* item = addBillboardAt(-1, 0.0f, 1.0f, 1, 1, 1, m);
    item->blend = 230;
    const NodeHandle cam = cameraDrawing("");
    EXPECT_TRUE(render(cam));
    // Set after the render as a marker: if the pass chose a blend function for the unknown mode,
    // the pair read back would no longer be GL_ONE, GL_ONE.
    glBlendFunc(GL_ONE, GL_ONE);
    coreRenderer()->drawBillboardPass(false);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(source, GL_ONE);
    EXPECT_EQ(destination, GL_ONE);

    // The same billboard with a known mode must replace the marker, which also proves that the
    // pass reaches this record. GL_ZERO with GL_SRC_COLOR multiplies what is on screen by the
    // drawn colour.
    item->blend = BLEND_SUBTRACT;
    coreRenderer()->drawBillboardPass(false);
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(source, GL_ZERO);
    EXPECT_EQ(destination, GL_SRC_COLOR);
}

TEST_F(OverlayDrawTest, TextureFromPixelsDrawnThroughAnOverlayMaterialIsVisible)
{
    // Blue, green, red, alpha: a pure red texture.
    const unsigned char red[16] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    const ResourceHandle texture = createTextureFromPixels("thumb", 2, 2, red);
    ASSERT_NE(texture, 0);
    EXPECT_EQ(getResourcePackType(texture), 10);
    EXPECT_EQ(getResourceParami(texture, 701), 0); // 2D
    const ResourceHandle material = createOverlayMaterial("thumbMat", "thumb", false);
    ASSERT_NE(material, 0);
    EXPECT_TRUE(isResourceLoaded(material));
    EXPECT_EQ(getMaterialSampler(material, "albedoMap"), texture);

    // Covers the middle half of each axis, so (0.5, 0.5) lies inside and (0.1, 0.1) outside. White
    // as the overlay colour leaves the texel unchanged; were the byte order read wrongly, the
    // centre would come out blue.
    showOverlayRect(0.25f, 0.25f, 0.75f, 0.75f, 1, 1, 1, material, 0);
    EXPECT_TRUE(render(cameraDrawing(R"(<DrawOverlays context="OVERLAY" />)")));
    EXPECT_EQ(overlayPixel(0.5f, 0.5f), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(overlayPixel(0.1f, 0.1f), (Rgba{0, 0, 0, 255}));
}

TEST_F(OverlayDrawTest, ScreenQuadCoversTheOutput)
{
    const unsigned char green[4] = {0, 255, 0, 255};
    createTextureFromPixels("green", 1, 1, green);
    const ResourceHandle material = createOverlayMaterial("materials/post", "green", false);
    log.drain();
    // The command finds the material by its name, so it must exist before the frame is rendered.
    // Pixels (1, 1) and (62, 62) lie next to opposite corners of the 64 x 64 window, so a quad
    // that fell short on a side would miss one of them.
    EXPECT_TRUE(render(cameraDrawing(R"(<DrawQuad material="materials/post" context="QUAD" />)")));
    EXPECT_EQ(pixel(1, 1), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixel(62, 62), (Rgba{0, 255, 0, 255}));
    (void)material;
}

TEST_F(OverlayDrawTest, OverlayMaterialNamesAreEscapedAndExistingMaterialsKeepTheirContent)
{
    // Holds the five characters that XML reserves. Unescaped, they would break the material's text
    // or change the texture name; the sampler check below proves that the name comes back whole.
    const char* awkward = "a\"b'c&d<e>f";
    const unsigned char pixels[4] = {1, 2, 3, 4};
    const ResourceHandle texture = createTextureFromPixels(awkward, 1, 1, pixels);
    // Passing true selects the movie shader, as the name check below shows; false leads to the
    // shader that the fixture loads.
    const ResourceHandle material = createOverlayMaterial("awkward", awkward, true);
    ASSERT_NE(material, 0);
    EXPECT_TRUE(isResourceLoaded(material));
    EXPECT_EQ(getMaterialSampler(material, "albedoMap"), texture);
    const MaterialResource* loaded = resourceAs<MaterialResource>(coreResourceManager()->resolve(material));
    EXPECT_EQ(loaded->shader.get()->name, "shaders\\movie.esh");

    // The same name again: the same material, one more user reference, its content kept.
    EXPECT_EQ(createOverlayMaterial("awkward", "other", false), material);
    EXPECT_EQ(coreResourceManager()->resolve(material)->userRefs, 2);
    EXPECT_EQ(getMaterialSampler(material, "albedoMap"), texture);

    // Counted first so that the refused calls can be shown to leave no half-made resource behind.
    const size_t count = coreResourceManager()->resources().size();
    EXPECT_EQ(createOverlayMaterial("none", nullptr, false), 0);
    EXPECT_EQ(createOverlayMaterial(nullptr, "white", false), 0);
    EXPECT_EQ(coreResourceManager()->resources().size(), count);
}

TEST_F(OverlayDrawTest, CreateTextureTwiceKeepsTheObjectAndReportsTheNewSize)
{
    const ResourceHandle first = createTexture("canvas", 16, 8, 1905);
    ASSERT_NE(first, 0);
    EXPECT_EQ(getResourceParami(first, 703), 16);
    EXPECT_EQ(getResourceParami(first, 705), 16);
    EXPECT_FALSE(getResourceParami(first, 702) == 0);
    EXPECT_EQ(coreResourceManager()->resolve(first)->userRefs, 1);

    // The second call asks for another size and format, yet the handle, the object's own size and
    // the format 1905 stay. Only the reported size follows the request: 16 becomes 32, and the
    // height reads 4.
    EXPECT_EQ(createTexture("canvas", 32, 4, 1910), first);
    EXPECT_EQ(getResourceParami(first, 703), 16); // the object's size
    EXPECT_EQ(getResourceParami(first, 705), 32);
    EXPECT_EQ(getResourceParami(first, 706), 4);
    EXPECT_EQ(getResourceParami(first, 702), 1905);

    // A name that another type holds gives 0.
    addResource(RESOURCE_MATERIAL, "taken", 0);
    EXPECT_EQ(createTexture("taken", 4, 4, 1905), 0);
    EXPECT_EQ(createTextureFromPixels("taken", 1, 1, "abcd"), 0);
    EXPECT_EQ(createTexture(nullptr, 4, 4, 1905), 0);
}

} // namespace
