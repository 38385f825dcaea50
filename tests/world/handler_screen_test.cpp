// The Viewport's 2D mapping on screen: an image placed in target pixels is drawn where the overlay transform
// of the frame camera's Viewport puts it, the target centred on a window of another aspect.

#include "engine/host/services/core_render.h"
#include "engine/world/variable_value.h"
#include "tools/texture_writer/texture_writer.h"
#include "world/handlers_b_fixture.h"

#include <vector>

namespace
{

const int WIDTH = WorldFixture::WINDOW_WIDTH;
const int HEIGHT = WorldFixture::WINDOW_HEIGHT;

class ViewportOnScreen : public HandlersBFixture
{
  protected:
    // Red pixels of the window rectangle (x, y from the top left).
    static int RedIn(const std::vector<uint8_t>& pixels, int x0, int y0, int x1, int y1)
    {
        return CountPixels(pixels, x0, y0, x1, y1,
                           [](int r, int g, int b) { return r > 200 && g < 60 && b < 60; });
    }
};

TEST_F(ViewportOnScreen, AnImageInTargetPixelsLandsWhereTheOverlayTransformPutsIt)
{
    std::vector<uint8_t> red;
    for (int i = 0; i < 64 * 64; ++i)
    {
        red.insert(red.end(), {255, 0, 0, 255});
    }
    AddImage("images\\red.png", texture_writer::writePng(64, 64, red));
    Entity* camera = AddEntity("Cam", {"Node3D", "Camera"});
    Entity* view = AddEntity("View", {"Viewport"});
    EntityIdValue camera_id;
    camera_id.handle = camera->GetHandle();
    world_->SetVariable(view->GetHandle(), "camera", &camera_id);
    // A 640 x 240 target on the 320 x 240 window, fitting the width: the target fills rows 60 to 180.
    SetFloats(view, "target_resolution", {640, 240});
    world_->Frame(true);
    world_->Frame(true);
    ASSERT_EQ(Core().GetActiveCamera(), GetInt(camera, "@render_node"));

    Entity* image = AddEntity("Image", {"Node2D", "Billboard2D"});
    SetText(image, "image", "images\\red.png");
    SetFloats(image, "position", {320, 120});
    Refresh(image, "Node2D");
    Present(image, "Billboard2D");
    const std::vector<uint8_t> pixels = RenderedFrame();
    // Target (320, 120) to (384, 184) is window (160, 120) to (192, 152).
    EXPECT_EQ(RedIn(pixels, 162, 122, 190, 150), 28 * 28);
    EXPECT_EQ(RedIn(pixels, 0, 0, WIDTH, 118), 0);
    EXPECT_EQ(RedIn(pixels, 0, 0, 158, HEIGHT), 0);
    EXPECT_EQ(RedIn(pixels, 194, 0, WIDTH, HEIGHT), 0);
    EXPECT_EQ(RedIn(pixels, 0, 154, WIDTH, HEIGHT), 0);
}

} // namespace
