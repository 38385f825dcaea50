// The engine's own font, "fonts\Velmoth.efo" of the core packs, draws a build's labels whether or not the
// build lists it as a resource, and still after a second build has replaced the first.

#include "engine/host/core_render.h"
#include "world/world_fixture.h"

#include <GL/gl.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

const int WIDTH = 320;
const int HEIGHT = 240;

std::string LabelBuild(bool lists_font)
{
    return std::string("<Root>\n") +
           (lists_font ? "\t<Resource name=\"fonts\\Velmoth.efo\" type=\"efo\"/>\n" : "") +
           R"(	<Entity name="Scene">
		<Entity name="Camera">
			<Component name="Node3D" position="0 0 5"/>
			<Component name="Camera"/>
		</Entity>
		<Entity name="View">
			<Component name="Viewport" camera="Scene.Camera" viewport="VIEWPORT_PRIMARY"
				target_resolution="320 240"/>
		</Entity>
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
        const std::string prepare = "cd '" + folder_.Path() +
                                    "' && mkdir -p DataPC/packs && cp '" VELMOTH_DEMO_FOLDER
                                    "'/DataPC/packs/* DataPC/packs/";
        ASSERT_EQ(std::system(prepare.c_str()), 0);
        delete world_;
        clock_ = new FakeClock();
        world_ = new World(nullptr, WIDTH, HEIGHT, 2, folder_.Path().c_str(), "DataPC", 1,
                           "packs/Loading.eim", std::unique_ptr<WorldClock>(clock_));
        world_->GetCore()->LoadCoreResources(true);
    }

    // Bright pixels of the window rectangle (x, y from the top left) after three played frames.
    int BrightPixelsAfterPlaying(int x0, int y0, int x1, int y1)
    {
        world_->Play(false);
        for (int i = 0; i < 3; ++i)
        {
            clock_->Advance(33000);
            world_->Frame(false);
        }
        std::vector<uint8_t> pixels(WIDTH * HEIGHT * 4, 0);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        world_->Stop(false);
        int count = 0;
        for (int y = y0; y < y1; ++y)
        {
            for (int x = x0; x < x1; ++x)
            {
                const uint8_t* p = &pixels[((HEIGHT - 1 - y) * WIDTH + x) * 4];
                count += p[0] > 160 && p[1] > 160 && p[2] > 160 ? 1 : 0;
            }
        }
        return count;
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
