#pragma once

// A World on a hidden window's GL context, in a scratch folder of its own that is the working folder (logs,
// builds, screenshots), without input devices, on a clock the test steps: tests drive its keyboard through KeyboardInput::Apply.

#include "engine/world/variable_value.h"
#include "engine/world/world.h"
#include "support/gl_test_window.h"
#include "support/working_folder.h"
#include "world/fake_clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class WorldFixture : public ::testing::Test
{
  public:
    // The window's size: the World's frames cover all of it.
    static constexpr int WINDOW_WIDTH = 320;
    static constexpr int WINDOW_HEIGHT = 240;

  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file below the scratch folder.
    void Write(const std::string& name, const std::string& text);
    std::string Read(const std::string& name) const;

    // One keyboard update with these scan codes down, at now_ms.
    void Keys(std::initializer_list<int> down, int32_t now_ms);

    // A script-code value holding an assembled script object, in a new block of the World's value pool.
    ScriptCodeValue StoreScriptCode(const std::vector<uint8_t>& object);
    // The entity's new script-code variable of that name, holding the object.
    void AddScriptCode(Entity* entity, const char* name, const std::vector<uint8_t>& object);
    // The non-empty lines of a log file in the scratch folder ("Script.log" ...).
    std::vector<std::string> LogLines(const std::string& name) const;

    // Replaces the World by one on a new stepped clock, on data_folder ("" for none), at this shader level.
    void ReopenWorld(const std::string& data_folder, int shader_level = 2);
    // The root present, as main makes it, so that entities added below it get their render nodes.
    void PresentRoot();
    // The core packs of a built demo folder copied to the scratch folder's "DataPC/packs", and the World
    // reopened on the scratch folder with them loaded: a game's loose files go beside them.
    void ReopenOnCorePacks(const std::string& demo_folder);

    // Plays the game for that many frames, 33 ms apart on the stepped clock.
    void PlayFrames(int count);

    // The window's back buffer, RGBA rows from the bottom as GL reads them.
    std::vector<uint8_t> ReadFrame() const;
    // The pixels of a read frame in the window rectangle [x0, x1) x [y0, y1), y from the top, whose colour
    // passes the test.
    static int CountPixels(const std::vector<uint8_t>& frame, int x0, int y0, int x1, int y1,
                           const std::function<bool(int r, int g, int b)>& test);

    GlTestWindow window_{WINDOW_WIDTH, WINDOW_HEIGHT};
    WorkingFolder folder_;
    World* world_ = nullptr;
    // The world's clock, owned by the world.
    FakeClock* clock_ = nullptr;
};
