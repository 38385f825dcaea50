// A small XML build with an image and a label under a camera and a viewport: loaded, played and framed as the
// engine does, the image's and the label's pixels reach the screen.

#include "engine/host/services/core_render.h"
#include "tools/media_writer/efo_writer.h"
#include "tools/texture_writer/texture_writer.h"
#include "world/handlers_b_font.h"
#include "world/scene_camera_build.h"
#include "world/world_fixture.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

const int HEIGHT = WorldFixture::WINDOW_HEIGHT;

const std::string BUILD = std::string(R"(<Root>
	<IgnorePackFiles value="true"/>
	<Pack name="Main" use_pack="false"/>
	<Resource name="red.png" type="eim" packs="Main"/>
	<Resource name="blocks.efo" type="efo" packs="Main"/>
	<Entity name="Scene" packs="Main">)") +
                          SCENE_CAMERA_AND_VIEW + R"(
		<Entity name="Photo">
			<Component name="Node2D" position="200 140"/>
			<Component name="Billboard2D" image="red.png"/>
		</Entity>
		<Entity name="Title">
			<Component name="Node2D" position="10 10"/>
			<Component name="Label2D" caption="AB" font="blocks.efo" font_size="20" space_width="4"/>
		</Entity>
	</Entity>
</Root>
)";

std::vector<uint8_t> Solid(int size, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < size * size; ++i)
    {
        pixels.insert(pixels.end(), {r, g, b, 255});
    }
    return pixels;
}

class HandlersInBuildTest : public WorldFixture
{
  protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        if (world_ == nullptr)
        {
            return;
        }
        const std::string folders = "cd '" + folder_.Path() + "' && mkdir -p DataPC/images DataPC/fonts";
        ASSERT_EQ(std::system(folders.c_str()), 0);
        ASSERT_TRUE(texture_writer::saveBytes((folder_ / "DataPC/images/red.png").c_str(),
                                              texture_writer::writePng(64, 64, Solid(64, 255, 0, 0))));
        // The test font's glyphs on a white picture: each glyph draws as a white block.
        media_writer::EfoSpec spec = handlers_b::TestFontSpec();
        spec.image = texture_writer::writePng(16, 16, Solid(16, 255, 255, 255));
        const media_writer::Bytes font = media_writer::writeEfo(spec);
        ASSERT_TRUE(texture_writer::saveBytes((folder_ / "DataPC/fonts/blocks.efo").c_str(), font));
        Write("Test.eb5", BUILD);
        // The core packs beside the game's loose files, all below the scratch folder.
        ReopenOnCorePacks(VELMOTH_DEMO_FOLDER);
        PresentRoot();
    }

    // Pixels of the window rectangle (x, y from the top left) of that colour.
    static int Count(const std::vector<uint8_t>& pixels, int x0, int y0, int x1, int y1, int r, int g, int b)
    {
        return CountPixels(pixels, x0, y0, x1, y1,
                           [=](int pr, int pg, int pb) {
                               return std::abs(pr - r) < 40 && std::abs(pg - g) < 40 && std::abs(pb - b) < 40;
                           });
    }
};

TEST_F(HandlersInBuildTest, ThePlayedBuildShowsItsImageAndItsLabel)
{
    ASSERT_TRUE(world_->LoadBuild((folder_.Path() + "\\Test.eb5").c_str()));
    PlayFrames(3);
    const std::vector<uint8_t> pixels = ReadFrame();
    // The 64 x 64 image from (200, 140); the label's two glyph blocks, 20 x 40 each and 4 apart, from (10,
    // 10).
    EXPECT_EQ(Count(pixels, 204, 144, 260, 200, 255, 0, 0), 56 * 56);
    EXPECT_EQ(Count(pixels, 0, 0, 190, HEIGHT, 255, 0, 0), 0);
    EXPECT_EQ(Count(pixels, 12, 12, 28, 48, 255, 255, 255), 16 * 36);
    EXPECT_EQ(Count(pixels, 36, 12, 52, 48, 255, 255, 255), 16 * 36);
    EXPECT_EQ(Count(pixels, 0, 60, 190, HEIGHT, 255, 255, 255), 0);
}

} // namespace
