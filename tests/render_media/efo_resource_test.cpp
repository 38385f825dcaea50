// Bitmap fonts: the glyph index rules over the two ranges, '@' and the extra codes, the glyph look-up, the
// generated "[T]%s" texture and "[M]%s" material, and files whose tables run past their end.

#include "engine/render/resource/efo_resource.h"
#include "engine/render/resource/material_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "render_api/render_core_fixture.h"
#include "render_media/media_test_files.h"
#include "tools/media_writer/efo_writer.h"
#include "tools/media_writer/font_renderer.h"

#include <algorithm>
#include <string>
#include <vector>

using media_writer::EfoGlyph;
using media_writer::EfoSpec;

namespace
{

// Glyph i has uStart i, uEnd i + 1000, vStart 2i, vEnd 2i + 1000 and advance 10i.
EfoSpec numberedFont(EfoSpec spec)
{
    spec.height = 24;
    const uint32_t count = media_writer::efoGlyphCount(spec);
    for (uint32_t i = 0; i < count; ++i)
    {
        EfoGlyph glyph;
        glyph.uStart = static_cast<uint16_t>(i);
        glyph.uEnd = static_cast<uint16_t>(i + 1000);
        glyph.vStart = static_cast<uint16_t>(2 * i);
        glyph.vEnd = static_cast<uint16_t>(2 * i + 1000);
        glyph.advance = static_cast<uint16_t>(10 * i);
        spec.glyphs.push_back(glyph);
    }
    spec.image = {'D', 'D', 'S', ' '};
    return spec;
}

// The glyph record index a code reaches: the look-up's uStart, in record units; -1 when it left the outputs.
int glyphIndexOf(ResourceHandle font, int code)
{
    float u0 = -1.0f, v0 = -1.0f, u1 = -1.0f, v1 = -1.0f, advance = -1.0f;
    getFontGlyph(font, code, &u0, &v0, &u1, &v1, &advance);
    return u0 < 0.0f ? -1 : static_cast<int>(u0 * 65535.0f + 0.5f);
}

ResourceHandle loadFont(const char* name, const EfoSpec& spec)
{
    const ResourceHandle font = addResource(RESOURCE_EFO, name, 0);
    EXPECT_TRUE(loadBytes(font, media_writer::writeEfo(spec)));
    return font;
}

} // namespace

TEST_F(RenderCoreTest, FontGlyphIndexFollowsRangesAtSignAndExtraCodes)
{
    EfoSpec spec;
    spec.extraCodes = {8364, 8482};
    const ResourceHandle font = loadFont("default ranges", numberedFont(spec));
    struct Case
    {
        int code;
        int index;
    };
    const Case cases[] = {
        {65, 32},              // 'A' in the first range (33-191)
        {33, 0},               // the first range's first code
        {192, 159},            // the second range's first code: the whole first range before it
        {1024, 159 + 832},     // the second range's last code
        {8364, 158 + 832 + 0}, // extra code j: (L1 - F1) + (L2 - F2) + j
        {8482, 158 + 832 + 1}, //
        {32, 31},              // outside everything: the glyph of '@'
        {5000, 31},            //
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(glyphIndexOf(font, c.code), c.index);
    }
}

TEST_F(RenderCoreTest, FontGlyphLookUpGivesTheRecordInItsUnitsOrNothing)
{
    EfoSpec spec;
    spec.first1 = 32;
    spec.last1 = 127;
    spec.first2 = 1;
    spec.last2 = 1;
    const ResourceHandle font = loadFont("ascii", numberedFont(spec));
    EXPECT_EQ(getResourceParami(font, EFO_PARAM_HEIGHT), 24);

    float u0 = 0, v0 = 0, u1 = 0, v1 = 0, advance = 0;
    getFontGlyph(font, 'B', &u0, &v0, &u1, &v1, &advance); // index 34
    EXPECT_FLOAT_EQ(u0, 34.0f / 65535.0f);
    EXPECT_FLOAT_EQ(v0, 68.0f / 65535.0f);
    EXPECT_FLOAT_EQ(u1, 1034.0f / 65535.0f);
    EXPECT_FLOAT_EQ(v1, 1068.0f / 65535.0f);
    EXPECT_FLOAT_EQ(advance, 0.34f);

    // 95 records: code 127 maps to index 95, which has none, so the outputs stay as they are.
    EXPECT_EQ(glyphIndexOf(font, 127), -1);
    // '@' has no record of its own outside the ranges: code 1 of the second range is index 96, no record.
    EXPECT_EQ(glyphIndexOf(font, 1), -1);
    // Other handles leave the outputs alone too.
    EXPECT_EQ(glyphIndexOf(addResource(RESOURCE_ESA, "not a font", 0), 'B'), -1);
}

TEST_F(RenderCoreTest, FontMakesItsTextureAndOverlayMaterial)
{
    const ResourceHandle font = loadFont("Velmoth.efo", numberedFont(EfoSpec()));
    const ResourceHandle texture = getResourceParami(font, EFO_PARAM_TEXTURE);
    const ResourceHandle material = getResourceParami(font, EFO_PARAM_MATERIAL);
    EXPECT_EQ(texture, findResource(RESOURCE_TEXTURE, "[T]Velmoth.efo"));
    EXPECT_EQ(material, findResource(RESOURCE_MATERIAL, "[M]Velmoth.efo"));
    ASSERT_NE(material, 0);
    EXPECT_TRUE(isResourceLoaded(material));
    EXPECT_EQ(getMaterialSampler(material, "albedoMap"), texture);
    // The picture is no image without a renderer: its refusal is reported with the texture's name.
    const std::vector<std::string> debug = messagesOfLevel(4);
    EXPECT_NE(std::find(debug.begin(), debug.end(), "Loading resource '[T]Velmoth.efo' error"), debug.end());

    // Both live while the font holds them and go with it.
    releaseUnusedResources();
    EXPECT_NE(findResource(RESOURCE_MATERIAL, "[M]Velmoth.efo"), 0);
    removeResource(font);
    releaseUnusedResources();
    EXPECT_EQ(findResource(RESOURCE_TEXTURE, "[T]Velmoth.efo"), 0);
    EXPECT_EQ(findResource(RESOURCE_MATERIAL, "[M]Velmoth.efo"), 0);
}

TEST_F(RenderCoreTest, FontTablesPastTheDataStopAtItsEnd)
{
    EfoSpec backwards;
    backwards.first1 = 100;
    backwards.last1 = 40; // first above last: as many records as the data holds
    backwards.first2 = 1;
    backwards.last2 = 1;
    EfoSpec written = numberedFont(EfoSpec());
    backwards.glyphs = std::vector<EfoGlyph>(written.glyphs.begin(), written.glyphs.begin() + 3);
    backwards.height = 9;
    const ResourceHandle font = loadFont("backwards", backwards);
    EfoResource* efo = resourceAs<EfoResource>(coreResourceManager()->resolve(font));
    ASSERT_NE(efo, nullptr);
    // Three records, then the 20-byte image header read as two more; the NUL is no whole record.
    EXPECT_EQ(efo->glyphs.size(), 5u);
    EXPECT_EQ(getResourceParami(font, EFO_PARAM_HEIGHT), 9);

    EfoSpec manyExtras;
    manyExtras.extraCodes = std::vector<uint32_t>(3, 7);
    Bytes file = media_writer::writeEfo(manyExtras);
    file[28] = 0xFF; // 65535 extra codes claimed
    file[29] = 0xFF;
    const ResourceHandle extras = addResource(RESOURCE_EFO, "extras", 0);
    EXPECT_TRUE(loadBytes(extras, file));
    EfoResource* crowded = resourceAs<EfoResource>(coreResourceManager()->resolve(extras));
    EXPECT_EQ(crowded->glyphs.size(), 0u);
    EXPECT_LE(crowded->codes.extraCodes.size() * 4, file.size() + 1);
}

TEST_F(RenderCoreTest, FontWithoutWholeHeaderLoadsEmpty)
{
    Bytes shortFile = media_writer::writeEfo(EfoSpec());
    shortFile.resize(31); // 32 with the NUL, one short
    const ResourceHandle font = addResource(RESOURCE_EFO, "short", 0);
    EXPECT_TRUE(loadBytes(font, shortFile));
    EXPECT_EQ(getResourceParami(font, EFO_PARAM_TEXTURE), 0);
    EXPECT_EQ(getResourceParami(font, EFO_PARAM_MATERIAL), 0);
    EXPECT_EQ(findResource(RESOURCE_TEXTURE, "[T]short"), 0);
}

TEST_F(RenderCoreTest, RenderedFreeFontGivesEveryDrawnCodeAGlyph)
{
    media_writer::Face face;
    ASSERT_TRUE(media_writer::loadFace("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", face));
    Bytes file;
    ASSERT_TRUE(media_writer::renderBitmapFont(face, media_writer::BitmapFontLayout(), file));
    const ResourceHandle font = addResource(RESOURCE_EFO, "dejavu", 0);
    ASSERT_TRUE(loadBytes(font, file));
    EXPECT_GT(getResourceParami(font, EFO_PARAM_HEIGHT), 20);
    for (int code : {32, 65, 103, 126, 160, 0xE9, 255})
    {
        SCOPED_TRACE(code);
        float u0 = -1, v0 = -1, u1 = -1, v1 = -1, advance = -1;
        getFontGlyph(font, code, &u0, &v0, &u1, &v1, &advance);
        EXPECT_GE(u0, 0.0f);
        EXPECT_GT(u1, u0);
        EXPECT_GT(v1, v0);
        EXPECT_GT(advance, 0.0f);
    }
}
