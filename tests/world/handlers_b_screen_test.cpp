// An image and a label reach the screen: a frame rendered through the core's pipeline and read back.

#include "engine/host/services/core_render.h"
#include "tools/texture_writer/texture_writer.h"
#include "world/handlers_b_fixture.h"

#include <vector>

namespace
{

const int WIDTH = WorldFixture::WINDOW_WIDTH;
const int HEIGHT = WorldFixture::WINDOW_HEIGHT;

class HandlersOnScreenTest : public HandlersBFixture
{
  protected:
    // A 2D entity whose node maps window pixels (y down) to the overlay square, at a pixel position.
    void PlaceInPixels(Entity* entity, float x, float y)
    {
        const float position[2] = {x / WIDTH, 1.0f - y / HEIGHT};
        const float scale[2] = {1.0f / WIDTH, -1.0f / HEIGHT};
        world_->SetVariable(entity->GetHandle(), "position", position);
        world_->SetVariable(entity->GetHandle(), "scale", scale);
        setNodeTransform(entity->GetNode(), position[0], position[1], 0, 0, 0, 0, scale[0], scale[1], 1);
    }
};

bool Red(int r, int g, int b)
{
    return r > 200 && g < 60 && b < 60;
}

bool Bright(int r, int g, int b)
{
    return r > 150 && g > 150 && b > 150;
}

TEST_F(HandlersOnScreenTest, AnImageAndALabelAreDrawnWhereTheyArePlaced)
{
    std::vector<uint8_t> red;
    for (int i = 0; i < 64 * 64; ++i)
    {
        red.insert(red.end(), {255, 0, 0, 255});
    }
    AddImage("images\\red.png", texture_writer::writePng(64, 64, red));
    Entity* image = AddEntity("Image", {"Node2D", "Billboard2D"});
    SetText(image, "image", "images\\red.png");
    PlaceInPixels(image, 200, 140);
    Present(image, "Billboard2D");

    // The core pack's own font, made by the project's font tool, registered as a build that names it would.
    ASSERT_NE(Core().RegisterResource("fonts\\Velmoth.efo", RESOURCE_EFO, 17, false), 0);
    Entity* label = AddEntity("Label", {"Node2D", "Label2D"});
    SetText(label, "font", "fonts\\Velmoth.efo");
    SetText(label, "caption", "WWWW");
    SetFloat(label, "font_size", 20.0f);
    PlaceInPixels(label, 10, 10);
    Present(label, "Label2D");
    ASSERT_NE(findBillboard(label->GetNode()), nullptr) << "the font is bound and ready";

    const std::vector<uint8_t> pixels = RenderedFrame();
    // The image covers window pixels (200, 140) to (264, 204).
    EXPECT_EQ(CountPixels(pixels, 204, 144, 260, 200, Red), 56 * 56);
    EXPECT_EQ(CountPixels(pixels, 0, 0, 190, HEIGHT, Red), 0);
    // The label's glyphs lie in its laid-out box from (10, 10); nothing bright lies below it.
    const int right = 10 + static_cast<int>(GetFloat(label, "width"));
    const int bottom = 10 + static_cast<int>(GetFloat(label, "height"));
    EXPECT_GT(CountPixels(pixels, 10, 10, right, bottom, Bright), 100);
    EXPECT_EQ(CountPixels(pixels, 0, bottom + 4, 190, HEIGHT, Bright), 0);

    // Leaving the scene takes both off the screen.
    Unpresent(image, "Billboard2D");
    Unpresent(label, "Label2D");
    const std::vector<uint8_t> empty = RenderedFrame();
    EXPECT_EQ(CountPixels(empty, 0, 0, WIDTH, HEIGHT, Red), 0);
    EXPECT_EQ(CountPixels(empty, 10, 10, right, bottom, Bright), 0);
}

} // namespace
