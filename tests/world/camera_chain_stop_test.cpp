// The scene shown after a stop: presence through the camera chain follows the camera that is primary after
// the stop, not the one whose chain the initial flag copies marked.

#include "engine/world/entity.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

namespace
{

class CameraChainStop : public WorldFixture
{
  protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        if (world_ == nullptr)
        {
            return;
        }
        PresentRoot();
        // Two scenes that are present only while their camera is primary, as a game's rooms are.
        for (const char* name : {"Intro", "Garden"})
        {
            Entity* scene = world_->GetRoot()->AddChild(name);
            scene->SetFlag(FLAG_PRESENT, false);
            scene->AddChild("EditorCamera");
        }
    }
    Entity* Find(const char* path) { return world_->FindEntityByPath(path); }
    void Show(const char* scene)
    {
        const std::string camera = std::string(scene) + ".EditorCamera";
        world_->SetViewport(VIEWPORT_PRIMARY, world_->GetRoot()->GetHandle(), Find(camera.c_str())->GetHandle());
        world_->Frame(true);
    }
    bool Present(const char* path) { return Find(path)->GetFlag(FLAG_PRESENT_INHERITED); }
};

TEST_F(CameraChainStop, TheSceneOfThePrimaryCameraAfterAStopIsTheOnePresent)
{
    Show("Intro");
    world_->Play(false); // the initial copies: the Intro's chain marked
    Show("Garden");
    ASSERT_TRUE(Present("Garden"));
    ASSERT_FALSE(Present("Intro"));

    // A loaded game stops the world keeping the scripts and restores the camera it was saved with: the
    // garden's camera is primary again when the next frame checks it.
    world_->Stop(true);
    Show("Garden");
    EXPECT_TRUE(Present("Garden.EditorCamera"));
    EXPECT_FALSE(Present("Intro"));
    EXPECT_FALSE(Present("Intro.EditorCamera"));

    // A plain stop and restart with the initial camera shows the intro again.
    world_->Play(true);
    world_->Stop(true);
    Show("Intro");
    EXPECT_TRUE(Present("Intro"));
    EXPECT_FALSE(Present("Garden"));
}

} // namespace
