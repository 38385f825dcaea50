// The engine's own font, "fonts\Velmoth.efo" of the core packs, draws a build's labels whether or not the
// build lists it as a resource, and still after a second build has replaced the first.

#include "engine/host/services/core_render.h"
#include "world/scene_camera_build.h"
#include "world/world_fixture.h"

#include <string>
#include <vector>

namespace
{

const int WIDTH = WorldFixture::WINDOW_WIDTH;
const int HEIGHT = WorldFixture::WINDOW_HEIGHT;

std::string LabelBuild(bool lists_font)
{
    return std::string("<Root>\n") +
           (lists_font ? "\t<Resource name=\"fonts\\Velmoth.efo\" type=\"efo\"/>\n" : "") +
           "\t<Entity name=\"Scene\">" + SCENE_CAMERA_AND_VIEW + R"(
		<Entity name="Title">
			<Component name="Node2D" position="20 40"/>
			<Component name="Label2D" caption="HHHH" font="fonts\Velmoth.efo" font_size="40" color="1 1 1"/>
		</Entity>
	</Entity>
</Root>
)";
}

class CoreFontLabelTest : public WorldFixture
{
  protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        if (world_ == nullptr)
        {
            return;
        }
        ReopenOnCorePacks(VELMOTH_DEMO_FOLDER);
    }

    // Bright pixels of the window rectangle (x, y from the top left) after three played frames.
    int BrightPixelsAfterPlaying(int x0, int y0, int x1, int y1)
    {
        PlayFrames(3);
        const std::vector<uint8_t> pixels = ReadFrame();
        world_->Stop(false);
        return CountPixels(pixels, x0, y0, x1, y1,
                           [](int r, int g, int b) { return r > 160 && g > 160 && b > 160; });
    }
};

TEST_F(CoreFontLabelTest, ALabelInTheCoreFontIsDrawnInEveryBuild)
{
    for (bool lists_font : {false, true})
    {
        SCOPED_TRACE(lists_font ? "the build lists the font" : "the build does not list the font");
        Write("Test.eb5", LabelBuild(lists_font));
        // The second load empties the lookup table of the first build's resources.
        for (int load = 0; load < 2; ++load)
        {
            SCOPED_TRACE(load == 0 ? "first load" : "second load");
            ASSERT_TRUE(world_->LoadBuild((folder_.Path() + "\\Test.eb5").c_str()));
            // Four capital letters 40 pixels high from (20, 40): their strokes, and nothing far below them.
            EXPECT_GT(BrightPixelsAfterPlaying(20, 40, 200, 90), 300);
            EXPECT_EQ(BrightPixelsAfterPlaying(0, 140, WIDTH, HEIGHT), 0);
        }
    }
}

} // namespace
