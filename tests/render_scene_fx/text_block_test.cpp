/*
 * Checks how drawTextBlock() turns the quads of a billboard record into entries of the renderer's
 * overlay queue. Most tests build a one-quad record, queue it and read the corners back: four per
 * overlay, each as x, y, u, v. The block's y runs up and the overlay's runs down, so expected y
 * values are one minus the block's. The last test draws the queue and reads pixels instead.
 */
#include "scene_fx_fixture.h"

#include "engine/render/api/render_core.h"
#include "engine/render/renderer/billboard.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/resource/efo_resource.h"
#include "tools/media_writer/efo_writer.h"

#include <gtest/gtest.h>

namespace scene_fx_test
{
namespace
{

class TextBlockTest : public SceneFxTest
{
  protected:
    Billboard block(ResourceHandle material) const
    {
        Billboard b;
        b.material = material;
        // The record's red is set to 0 so that the first test can tell that the overlay's white
        // does not come from the record.
        b.color[0] = 0.0f;
        BillboardQuad q;
        q.x = 0.0f;
        q.y = 0.0f;
        q.width = 0.1f;
        q.height = 0.05f;
        q.u = 0.0f;
        q.v = 0.0f;
        q.du = 0.5f;
        q.dv = 0.25f;
        b.quads.push_back(q);
        return b;
    }
};

TEST_F(TextBlockTest, QuadsBecomeLayerOneOverlaysAtTheirCorners)
{
    // The tests count the whole queue, so it has to be empty before the block is drawn.
    clearOverlays();
    const ResourceHandle material = resource(RESOURCE_MATERIAL, kBillboardMaterial);
    Billboard b = block(material);
    drawTextBlock(0.25f, 0.5f, &b);
    ASSERT_EQ(coreRenderer()->overlayQueue.size(), 1u);
    const Overlay& o = coreRenderer()->overlayQueue[0];
    EXPECT_EQ(o.layer, 1);
    EXPECT_EQ(o.material.handle(), material);
    // The corners run upper left, upper right, lower right, lower left. The upper y is 1 - (0.5 +
    // 0.05) = 0.45 and goes with v + dv = 0.25; the lower y is 0.5 and goes with v = 0.
    const float expected[16] = {0.25f, 0.45f, 0.0f, 0.25f, 0.35f, 0.45f, 0.5f, 0.25f,
                                0.35f, 0.5f,  0.5f, 0.0f,  0.25f, 0.5f,  0.0f, 0.0f};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(o.corners[i], expected[i], 1e-6f) << i;
    for (float c : o.color)
        EXPECT_EQ(c, 1.0f);
    clearOverlays();
}

TEST_F(TextBlockTest, TheOverlayTransformPlacesTheCorners)
{
    clearOverlays();
    // Scale x by 2 and move by (0.1, 0.2).
    const float m[16] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.1f, 0.2f, 0, 1};
    // The move sits in elements 12 and 13. It is applied before y is turned over: 0.55 + 0.2 =
    // 0.75 gives 0.25, where the other order would give 0.65.
    setOverlayTransform(m);
    Billboard b = block(resource(RESOURCE_MATERIAL, kBillboardMaterial));
    BillboardQuad second = b.quads[0];
    second.x = 0.2f;
    b.quads.push_back(second);
    drawTextBlock(0.25f, 0.5f, &b);
    ASSERT_EQ(coreRenderer()->overlayQueue.size(), 2u);
    const float* c = coreRenderer()->overlayQueue[0].corners;
    EXPECT_NEAR(c[0], 0.6f, 1e-6f);                                  // 2 x 0.25 + 0.1
    EXPECT_NEAR(c[1], 0.25f, 1e-6f);                                 // 1 - (0.55 + 0.2)
    EXPECT_NEAR(coreRenderer()->overlayQueue[1].corners[0], 1.0f, 1e-6f); // 2 x 0.45 + 0.1
    clearOverlays();
}

TEST_F(TextBlockTest, WithoutAMaterialOrQuadsNothingIsQueued)
{
    clearOverlays();
    // This handle is valid but names a texture, so the block must be refused for the type of its
    // resource, not for a missing one.
    const ResourceHandle texture = createTextureFromPixels("glyphs.tga", 1, 1, "\xff\xff\xff\xff");
    Billboard withTexture = block(texture);
    drawTextBlock(0.0f, 0.0f, &withTexture);
    Billboard none = block(0);
    drawTextBlock(0.0f, 0.0f, &none);
    Billboard empty = block(resource(RESOURCE_MATERIAL, kBillboardMaterial));
    empty.quads.clear();
    drawTextBlock(0.0f, 0.0f, &empty);
    drawTextBlock(0.0f, 0.0f, nullptr);
    EXPECT_TRUE(coreRenderer()->overlayQueue.empty());
}

TEST_F(TextBlockTest, GlyphsOfAFontBecomeOverlaysWithItsMaterial)
{
    // A font whose glyph 'A' (record 32) covers u 0.25-0.5 and v 0.5-1 of its image.
    media_writer::EfoSpec spec;
    spec.height = 16;
    spec.glyphs.resize(media_writer::efoGlyphCount(spec));
    // The edges are 16-bit fractions in the order left, top, right, bottom: 16384 / 65536 is 0.25
    // and 32768 / 65536 is 0.5. The last, 65535, falls just short of 1, which the tolerance of
    // 1e-4 below allows for.
    spec.glyphs[32] = {16384, 32768, 32768, 65535, 12};
    spec.image = {'D', 'D', 'S', ' '};
    const media_writer::Bytes file = media_writer::writeEfo(spec);
    const ResourceHandle font = addResource(RESOURCE_EFO, "font.efo", 0);
    ASSERT_TRUE(
        loadResource(font, reinterpret_cast<const char*>(file.data()), static_cast<int>(file.size())));
    const ResourceHandle material = getResourceParami(font, EFO_PARAM_MATERIAL);
    ASSERT_NE(material, 0);
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0, advance = 0;
    getFontGlyph(font, 'A', &u0, &v0, &u1, &v1, &advance);

    clearOverlays();
    Billboard b = block(material);
    // The font gives two edges per axis but a quad wants a start and an extent, hence the
    // differences: du is 0.5 - 0.25 = 0.25.
    b.quads[0].u = u0;
    b.quads[0].v = v0;
    b.quads[0].du = u1 - u0;
    b.quads[0].dv = v1 - v0;
    drawTextBlock(0.0f, 0.0f, &b);
    ASSERT_EQ(coreRenderer()->overlayQueue.size(), 1u);
    const Overlay& o = coreRenderer()->overlayQueue[0];
    EXPECT_EQ(o.material.handle(), material);
    EXPECT_NEAR(o.corners[2], 0.25f, 1e-4f);
    EXPECT_NEAR(o.corners[3], 1.0f, 1e-4f);
    EXPECT_NEAR(o.corners[14], 0.25f, 1e-4f);
    EXPECT_NEAR(o.corners[15], 0.5f, 1e-4f);
    EXPECT_NEAR(o.corners[6], 0.5f, 1e-4f);
    clearOverlays();
}

TEST_F(TextBlockTest, QueuedBlockIsDrawnByTheOverlayPass)
{
    const NodeHandle cam = addFxCamera(kParticlePipeline);
    clearOverlays();
    Billboard b = block(resource(RESOURCE_MATERIAL, kBillboardMaterial));
    b.quads[0].width = 0.5f;
    b.quads[0].height = 0.5f;
    drawTextBlock(0.0f, 0.0f, &b);
    ASSERT_TRUE(render(cam));
    // The queue is drawn by hand after the frame, so the block lands on top of what render() left.
    coreRenderer()->drawOverlayQueue("OVERLAY");
    // The block's y runs up from the bottom: (0, 0) to (0.5, 0.5) is the lower left quarter, in white.
    const Rgb seen = pixel(kSize / 4, kSize / 4);
    EXPECT_TRUE(isColor(seen, 255, 255, 255)) << seen.r << " " << seen.g << " " << seen.b << " " << log.all();
    // The point above the block stays black, which would fail if y were not turned over.
    EXPECT_TRUE(isColor(pixel(kSize / 4, kSize * 3 / 4), 0, 0, 0));
    clearOverlays();
}

} // namespace
} // namespace scene_fx_test
