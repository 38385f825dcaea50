// The developer's debug lines (Ctrl+F5) over a finished frame: nothing without a game camera, lines with one,
// nothing for a hidden entity, and the view edges where the viewport puts its target in the window.

#include "engine/host/services/core_render.h"
#include "engine/world/entity.h"
#include "world/scene_camera_build.h"
#include "world/world_fixture.h"

#include <GL/gl.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{

const std::string BUILD = std::string(R"(<Root>
  <Entity name="Scene">)") +
                          SCENE_CAMERA_AND_VIEW + R"(
    <Entity name="Zone">
      <Component name="Node3D" scale="0 1 1"/>
      <Component name="Region3D"/>
      <Array name="points" size="3" m0="-1 0 -1" m1="1 0 -1" m2="0 0 1"/>
      <Component name="GeometryGrid"/>
      <Component name="GeometryShape"/>
    </Entity>
    <Entity name="Marker">
      <Component name="Node2D" position="100 100"/>
    </Entity>
  </Entity>
</Root>
)";

bool IsEdgeBlue(int r, int g, int b)
{
    return r < 30 && g < 30 && b > 200;
}

bool IsMarginTeal(int r, int g, int b)
{
    return r < 30 && g > 100 && g < 160 && b > 100 && b < 160;
}

class DebugLinesTest : public WorldFixture
{
  protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        if (world_ == nullptr)
        {
            return;
        }
        Write("Lines.eb5", BUILD);
        std::string path = folder_ / "Lines.eb5";
        for (char& c : path)
        {
            c = c == '/' ? '\\' : c;
        }
        ASSERT_TRUE(world_->LoadBuild(path.c_str()));
        world_->Play(false);
        world_->Frame(true);
        world_->Frame(true);
        while (glGetError() != GL_NO_ERROR)
        {
        }
    }

    // The frame without and then with the debug lines.
    std::vector<uint8_t> FrameAndLines(std::vector<uint8_t>* without)
    {
        clearOverlays();
        world_->GetCore()->Render();
        *without = ReadFrame();
        world_->DrawDebugOverlay();
        return ReadFrame();
    }

    // The window columns (with rows: the rows) where at least `least` pixels of the frame pass the test, each
    // run of neighbours given once, by its middle.
    static std::vector<int> LinesOf(const std::vector<uint8_t>& frame, bool rows, int least,
                                    const std::function<bool(int, int, int)>& test)
    {
        const int count = rows ? WINDOW_HEIGHT : WINDOW_WIDTH;
        std::vector<int> lines;
        int run_start = -1;
        for (int i = 0; i <= count; ++i)
        {
            const bool hit =
                i < count && (rows ? CountPixels(frame, 0, i, WINDOW_WIDTH, i + 1, test)
                                   : CountPixels(frame, i, 0, i + 1, WINDOW_HEIGHT, test)) >= least;
            if (hit && run_start < 0)
                run_start = i;
            if (!hit && run_start >= 0)
            {
                lines.push_back((run_start + i - 1) / 2);
                run_start = -1;
            }
        }
        return lines;
    }
};

TEST_F(DebugLinesTest, TheDefaultCameraDrawsNothing)
{
    CoreRender* core = world_->GetCore();
    core->SetActiveCamera(core->GetDefaultCamera());
    std::vector<uint8_t> without;
    EXPECT_EQ(FrameAndLines(&without), without);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DebugLinesTest, AGameCameraShowsLinesAndAHiddenEntityNone)
{
    CoreRender* core = world_->GetCore();
    ASSERT_NE(core->GetActiveCamera(), core->GetDefaultCamera()) << "the viewport's camera is active";
    core->SetDebugLines(true, true);
    std::vector<uint8_t> without;
    const std::vector<uint8_t> shown = FrameAndLines(&without);
    EXPECT_NE(shown, without);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Hidden, the marker is no longer drawn (it is still present).
    world_->FindEntityByPath("Scene.Marker")->SetFlag(FLAG_SHOW, false);
    world_->Frame(true);
    const std::vector<uint8_t> hidden = FrameAndLines(&without);
    EXPECT_NE(hidden, shown);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The frame draws them itself while the switch is on.
    world_->Frame(false);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DebugLinesTest, TheViewEdgesLieWhereTheViewportPutsTheTargetInAWindowOfAnotherSize)
{
    CoreRender* core = world_->GetCore();
    core->SetDebugLines(true, false);
    for (const char* path : {"Scene.Zone", "Scene.Marker"})
        world_->FindEntityByPath(path)->SetFlag(FLAG_SHOW, false);
    const EntityHandle view = world_->FindEntityByPath("Scene.View")->GetHandle();
    struct Case
    {
        const char* what;
        float target[2];
        bool fit_vertically;
        // Where the lines fall in the 320 x 240 window (x from the left, y from the top).
        std::vector<int> blue_columns, blue_rows, teal_columns;
    };
    // Keeping the width, a target of 1024 x 512 fills the window's width and 160 of its rows (40 to 200):
    // the edges run along its top and bottom, the margin 70 units (22 pixels) inside its sides. Keeping the
    // height, a target of 1024 x 1024 fills the window's height and 240 of its columns (40 to 280): the edges
    // run down its sides.
    const Case cases[] = {
        {"keeping the width", {1024, 512}, false, {}, {40, 200}, {21, 298}},
        {"keeping the height", {1024, 1024}, true, {40, 280}, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(world_->SetVariable(view, "target_resolution", c.target), 0);
        const uint8_t fit = c.fit_vertically ? 1 : 0;
        ASSERT_EQ(world_->SetVariable(view, "fit_vertically", &fit), 0);
        world_->Frame(true);
        std::vector<uint8_t> without;
        const std::vector<uint8_t> shown = FrameAndLines(&without);
        const auto near = [](const std::vector<int>& found, const std::vector<int>& expected)
        {
            if (found.size() != expected.size())
                return false;
            for (size_t i = 0; i < found.size(); ++i)
                if (std::abs(found[i] - expected[i]) > 1)
                    return false;
            return true;
        };
        const std::vector<int> blue_columns = LinesOf(shown, false, 100, IsEdgeBlue);
        const std::vector<int> blue_rows = LinesOf(shown, true, 100, IsEdgeBlue);
        const std::vector<int> teal_columns = LinesOf(shown, false, 100, IsMarginTeal);
        EXPECT_TRUE(near(blue_columns, c.blue_columns)) << ::testing::PrintToString(blue_columns);
        EXPECT_TRUE(near(blue_rows, c.blue_rows)) << ::testing::PrintToString(blue_rows);
        EXPECT_TRUE(near(teal_columns, c.teal_columns)) << ::testing::PrintToString(teal_columns);
    }
}

} // namespace
