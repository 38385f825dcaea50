#include "engine/world/camera_watch.h"

bool CameraWatch::Frame(bool running, bool has_camera, uint32_t game_time_ms)
{
    if (has_camera)
    {
        frames_ = 0;
        told_ = false;
        return false;
    }
    if (!running)
    {
        // The scripts that would set a camera do not run: the stretch starts again once they do.
        frames_ = 0;
        return false;
    }
    if (frames_ == 0)
    {
        since_ = game_time_ms;
    }
    if (frames_ < FRAMES_BEFORE_TELLING)
    {
        ++frames_;
    }
    if (told_ || frames_ < FRAMES_BEFORE_TELLING || game_time_ms - since_ < MS_BEFORE_TELLING)
    {
        return false;
    }
    told_ = true;
    return true;
}
