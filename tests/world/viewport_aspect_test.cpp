// The frame camera's "aspect" reaches the core's view settings with its angle and planes; a camera that is
// not the frame camera hands over nothing.

#include "world/handlers_a_scene.h"

#include <gtest/gtest.h>

namespace
{

class ViewportAspectTest : public HandlerScene
{
  protected:
    Entity* AddCamera(const char* name, float aspect)
    {
        Entity* camera = Add(name, {"Node3D", "Camera"});
        SetFloat(camera, "aspect", aspect);
        return camera;
    }
};

TEST_F(ViewportAspectTest, TheFrameCamerasAspectIsHandedToTheCore)
{
    Entity* camera = AddCamera("Cam", 1.6f);
    AddViewport("View", VIEWPORT_PRIMARY, camera);
    // The first frame registers the camera as the frame camera, the second hands its view over.
    world_->Frame(true);
    world_->Frame(true);
    EXPECT_FLOAT_EQ(core_->GetCameraAspect(), 1.6f);
    SetFloat(camera, "aspect", 2.0f);
    world_->Frame(true);
    EXPECT_FLOAT_EQ(core_->GetCameraAspect(), 2.0f);

    // A Viewport on another code with another camera does not take over the view settings.
    AddViewport("Mirror", VIEWPORT_PRIMARY + 1, AddCamera("MirrorCam", 0.5f));
    world_->Frame(true);
    world_->Frame(true);
    EXPECT_FLOAT_EQ(core_->GetCameraAspect(), 2.0f);
}

} // namespace
