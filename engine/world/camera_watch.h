#pragma once

// A running world that shows no camera of its own draws only the core's empty no-camera view: a black window
// that says nothing. The watch decides when that has lasted long enough to be a fault rather than the frame
// or two before a scene's camera takes over, so that the world tells it once.

#include <cstdint>

class CameraWatch
{
  public:
    // Frames in a row, and game time, without a camera before it is told: a scene switch or a film played
    // inside one frame (the game clock then jumps by the film's length) stays below both.
    static const int FRAMES_BEFORE_TELLING = 30;
    static const uint32_t MS_BEFORE_TELLING = 1000;

    // One drawn frame. True exactly once for each stretch of running frames without a camera that reaches
    // both limits; a frame with a camera ends the stretch, a stopped or paused one only holds the count back.
    bool Frame(bool running, bool has_camera, uint32_t game_time_ms);

  private:
    int frames_ = 0;
    uint32_t since_ = 0;
    bool told_ = false;
};
