// Label2D and Label3D: the caption from the texts table, the font's readiness, the laid-out size and the
// item.

#include "engine/host/services/core_render.h"
#include "engine/host/services/texts/text_entry.h"
#include "engine/render/renderer/billboard.h"
#include "engine/world/label_text_layout.h"
#include "world/handlers_b_fixture.h"
#include "world/handlers_b_font.h"

namespace
{

// Checks how the label handlers turn an entity's variables into a measured size and a billboard
// item. The fixture registers a small test font, with or without its bytes, and builds an entity
// that uses it. A test then sets variables and calls Refresh, after which it reads the width, the
// height and the item. The font handle is shared state: a Refresh before the bytes are loaded
// gives no item, so the order of LoadFont and Refresh matters.
const int FONT_PARAM_MATERIAL = 1302;

class LabelHandlersTest : public HandlersBFixture
{
  protected:
    ResourceHandle AddFont(const char* name, bool load)
    {
        // Registered without its bytes, so that a test can refresh a label while the handle exists
        // but the font is not ready.
        const ResourceHandle font = AddUnloaded(name, RESOURCE_EFO, 17);
        if (load)
        {
            LoadFont(font);
        }
        return font;
    }
    // A void method of its own because ASSERT_TRUE returns from the function it stands in, while
    // AddFont has to return a handle.
    void LoadFont(ResourceHandle font)
    {
        const media_writer::Bytes file = handlers_b::TestFontFile();
        ASSERT_TRUE(
            loadResource(font, reinterpret_cast<const char*>(file.data()), static_cast<int>(file.size())));
    }
    void AddText(const char* key, const char* caption)
    {
        Core().AddText(HashName(key))->SetColumn(1, caption);
    }
    Entity* AddLabel(const char* name, const char* kind)
    {
        // The sixth character tells the kinds apart: "Label3D"[5] is '3' and asks for a Node3D,
        // "Label2D" gets a Node2D.
        Entity* entity = AddEntity(name, {kind[5] == '3' ? "Node3D" : "Node2D", kind});
        SetText(entity, "font", "fonts\\test.efo");
        SetFloat(entity, "font_size", 16.0f);
        SetFloat(entity, "space_width", 1.0f);
        return entity;
    }
};

TEST_F(LabelHandlersTest, TheCaptionTakesTheTextOncePerChangeOfText)
{
    AddFont("fonts\\test.efo", true);
    AddText("greeting", "AB");
    AddText("farewell", "WW");
    Entity* label = AddLabel("Sign", "Label2D");
    SetText(label, "caption", "A");
    SetText(label, "text", "nothing.here");
    Refresh(label, "Label2D");
    EXPECT_EQ(GetText(label, "caption"), "A") << "an unknown text keeps the caption";

    SetText(label, "text", "greeting");
    Refresh(label, "Label2D");
    EXPECT_EQ(GetText(label, "caption"), "AB");
    // Two glyphs 16 wide with 1 between them: 16 + 1 + 16 = 33.
    EXPECT_FLOAT_EQ(GetFloat(label, "width"), 33.0f);
    EXPECT_FLOAT_EQ(GetFloat(label, "height"), 32.0f);

    // A caption a script writes stays until "text" names another text.
    SetText(label, "caption", "B");
    // "text" still names "greeting", so this refresh must not bring "AB" back; the width follows
    // the script's single glyph, 16.
    Refresh(label, "Label2D");
    EXPECT_EQ(GetText(label, "caption"), "B");
    EXPECT_FLOAT_EQ(GetFloat(label, "width"), 16.0f);
    SetText(label, "text", "farewell");
    Refresh(label, "Label2D");
    EXPECT_EQ(GetText(label, "caption"), "WW");
}

TEST_F(LabelHandlersTest, ALabelWhoseFontIsLoadingIsNotDrawnUntilTheFontIsReady)
{
    const ResourceHandle font = AddFont("fonts\\test.efo", false);
    Entity* label = AddLabel("Sign", "Label2D");
    SetText(label, "caption", "AB");
    SetFloats(label, "color", {1.0f, 0.5f, 0.0f});
    SetFloat(label, "alpha", 0.5f); // the Node2D's
    SetInt(label, "blend", 227);
    Refresh(label, "Label2D");
    EXPECT_EQ(GetInt(label, "@render_resource"), font);
    EXPECT_EQ(findBillboard(label->GetNode()), nullptr);

    LoadFont(font);
    // Nothing but the font has changed since the last refresh, so the handler has to look at the
    // font's readiness again and not only at changed variables.
    Refresh(label, "Label2D");
    const Billboard* item = findBillboard(label->GetNode());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->material, getResourceParami(font, FONT_PARAM_MATERIAL));
    EXPECT_EQ(item->quads.size(), 2u);
    EXPECT_FLOAT_EQ(item->color[0], 1.0f);
    EXPECT_FLOAT_EQ(item->color[1], 0.5f);
    EXPECT_FLOAT_EQ(item->color[2], 0.0f);
    // The label's colour has three parts; the fourth comes from the node's alpha.
    EXPECT_FLOAT_EQ(item->color[3], 0.5f);
    EXPECT_EQ(item->blend, 227);
    EXPECT_EQ(item->is3D, 0);

    Unpresent(label, "Label2D");
    EXPECT_EQ(findBillboard(label->GetNode()), nullptr);
    EXPECT_EQ(GetInt(label, "@render_resource"), 0);
}

TEST_F(LabelHandlersTest, ALabel3DListsAHundredthOfTheLabel2DQuadsInTheScene)
{
    AddFont("fonts\\test.efo", true);
    Entity* flat = AddLabel("Flat", "Label2D");
    Entity* deep = AddLabel("Deep", "Label3D");
    for (Entity* label : {flat, deep})
    {
        // The space takes room but gives no quad, so four characters make three quads.
        SetText(label, "caption", "AB A");
        SetInt(label, "origin", ORIGIN_CENTER);
    }
    SetFloat(deep, "depth_bias", 3.0f);
    Refresh(flat, "Label2D");
    Refresh(deep, "Label3D");
    const Billboard* flat_item = findBillboard(flat->GetNode());
    const Billboard* deep_item = findBillboard(deep->GetNode());
    ASSERT_NE(flat_item, nullptr);
    ASSERT_NE(deep_item, nullptr);
    EXPECT_EQ(deep_item->is3D, 1);
    EXPECT_FLOAT_EQ(deep_item->depthOffset, 3.0f);
    // Only the quads shrink: the size stays in the label's own units for both kinds.
    EXPECT_FLOAT_EQ(GetFloat(deep, "width"), GetFloat(flat, "width"));
    ASSERT_EQ(deep_item->quads.size(), 3u);
    ASSERT_EQ(flat_item->quads.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(deep_item->quads[i].x, flat_item->quads[i].x * 0.01f, 1e-5f) << i;
        EXPECT_NEAR(deep_item->quads[i].y, flat_item->quads[i].y * 0.01f, 1e-5f) << i;
    }
}

} // namespace
