// The developer's debug lines (Ctrl+F5) over a finished frame: nothing without a game camera, lines with one,
// and nothing for a hidden entity.

#include "engine/host/core_render.h"
#include "engine/world/entity.h"
#include "world/scene_camera_build.h"
#include "world/world_fixture.h"

#include <GL/gl.h>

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

} // namespace
