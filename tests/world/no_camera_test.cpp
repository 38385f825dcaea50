// A running world that shows no camera of its own draws a black window: it says once, in the engine log, what
// is missing, instead of every frame or never.

#include "engine/host/base/engine_log.h"
#include "engine/world/camera_watch.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Checks when a world without a camera is reported, and in what words. The first test drives a
// CameraWatch by hand with a made-up clock and counts the frames for which it returns true. The
// second plays small builds in a real world and reads the engine log, where a stretch without a
// camera must leave a single line naming the first thing that is lacking. Both take their frame
// counts from FRAMES_BEFORE_TELLING, so they follow a change of that limit.
TEST(CameraWatch, TellsOnceAStretchWithoutACameraOutlastsBothLimits)
{
    struct Step
    {
        int frames;
        bool running;
        bool has_camera;
        // Added to the clock before each frame of the step, the first one included.
        uint32_t ms_apart;
        int told; // frames of these that tell
    };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
    };
    const int limit = CameraWatch::FRAMES_BEFORE_TELLING;
    // The telling frame is the one that reaches the limit: limit - 1 frames tell nothing, and
    // limit frames 50 ms apart tell once. A frame with a camera, or one that is not running,
    // starts the count again. In the paused case limit - 1 frames after the pause are therefore
    // still silent, and one more tells.
    const Case cases[] = {
        {"a long stretch tells once", {{limit + 100, true, false, 33, 1}}},
        {"frames enough but a film-like jump only",
         {{1, true, false, 5000, 0}, {limit - 2, true, false, 1, 0}}},
        {"time enough but too few frames", {{limit - 1, true, false, 100, 0}}},
        {"a camera before the limit",
         {{limit - 1, true, false, 100, 0}, {1, true, true, 33, 0}, {limit - 1, true, false, 100, 0}}},
        {"a camera after telling: the next stretch tells again",
         {{limit, true, false, 50, 1}, {1, true, true, 33, 0}, {limit, true, false, 50, 1}}},
        {"paused frames hold the count back",
         {{limit - 1, true, false, 50, 0},
          {50, false, false, 50, 0},
          {limit - 1, true, false, 50, 0},
          {1, true, false, 50, 1}}},
        {"a stopped world never tells", {{limit * 4, false, false, 50, 0}}},
        {"a camera throughout", {{limit * 4, true, true, 50, 0}}},
    };
    for (const Case& c : cases)
    {
        // A new watch for each case, since it carries its count and what it has told from frame to
        // frame.
        CameraWatch watch;
        uint32_t now = 1000;
        int step_index = 0;
        for (const Step& step : c.steps)
        {
            int told = 0;
            for (int i = 0; i < step.frames; ++i)
            {
                now += step.ms_apart;
                told += watch.Frame(step.running, step.has_camera, now) ? 1 : 0;
            }
            EXPECT_EQ(told, step.told) << c.what << ", step " << step_index;
            ++step_index;
        }
    }
}

class NoCamera : public WorldFixture
{
  protected:
    // The build played for a second and a half of frames; the engine log's lines that tell of no camera.
    std::vector<std::string> PlayAndTell(const std::string& build)
    {
        Write("Game.eb5", build);
        SetLogLevel(LOG_CHANNEL_ENGINE, -1);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(world_->LoadBuild("Game.eb5"));
        PresentRoot();
        // Goes 20 frames past the limit, so a message repeated on each frame would show up as more
        // than one line.
        PlayFrames(CameraWatch::FRAMES_BEFORE_TELLING + 20);
        std::vector<std::string> told;
        for (const std::string& line : LogLines("Engine.log"))
        {
            // The prefix is 29 characters long; both 29s have to change with the text, or no line
            // matches.
            if (line.compare(0, 29, "World: no camera to present: ") == 0)
            {
                told.push_back(line.substr(29));
            }
        }
        return told;
    }
};

const char* const CAMERA =
    "<Component name=\"Node3D\"/><Component name=\"Camera\" angle=\"45\" near=\"0.1\" far=\"100\"/>";

TEST_F(NoCamera, TheEngineLogSaysOnceWhatTheViewLacks)
{
    struct Case
    {
        std::string build;
        const char* told; // null: nothing
    };
    // Each build gets one step further than the one before: no viewport, a viewport without a
    // camera, a path that finds nothing, an entity without the component, and last a complete
    // camera.
    const Case cases[] = {
        {"<Root><Entity name=\"Scene\"/></Root>", "no Viewport shows VIEWPORT_PRIMARY"},
        {"<Root><Component name=\"Viewport\" viewport=\"VIEWPORT_PRIMARY\"/><Entity name=\"Scene\"/></Root>",
         "the primary Viewport of 'Root' names no camera"},
        // A name with a damaged byte names nothing.
        {std::string(
             "<Root><Component name=\"Viewport\" camera=\"Scene.Camerb\" viewport=\"VIEWPORT_PRIMARY\"/>"
             "<Entity name=\"Scene\"><Entity name=\"Camera\">") +
             CAMERA + "</Entity></Entity></Root>",
         "the primary Viewport of 'Root' names the camera 'Scene.Camerb', which is not there"},
        {"<Root><Component name=\"Viewport\" camera=\"Scene.Camera\" viewport=\"VIEWPORT_PRIMARY\"/>"
         "<Entity name=\"Scene\"><Entity name=\"Camera\"><Component "
         "name=\"Node3D\"/></Entity></Entity></Root>",
         "the camera 'Scene.Camera' of the primary Viewport has no Camera component"},
        {std::string(
             "<Root><Component name=\"Viewport\" camera=\"Scene.Camera\" viewport=\"VIEWPORT_PRIMARY\"/>"
             "<Entity name=\"Scene\"><Entity name=\"Camera\">") +
             CAMERA + "</Entity></Entity></Root>",
         nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.build);
        ReopenWorld("");
        const std::vector<std::string> told = PlayAndTell(c.build);
        if (c.told == nullptr)
        {
            // The message is evaluated only when the expectation fails, so told[0] is not read
            // from an empty list.
            EXPECT_TRUE(told.empty()) << told[0];
        }
        else
        {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0], c.told);
        }
        // Keeps this case's lines from being counted in the next.
        ResetLogs();
    }
}

} // namespace
