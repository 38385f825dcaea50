#pragma once

// A World on a hidden window's GL context, in a scratch folder of its own that is the working folder (logs,
// builds, screenshots), without input devices, on a clock the test steps: tests drive its keyboard through KeyboardInput::Apply.

#include "engine/world/world.h"
#include "support/gl_test_window.h"
#include "support/working_folder.h"
#include "world/fake_clock.h"

#include <gtest/gtest.h>

#include <string>

class WorldFixture : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file below the scratch folder.
    void Write(const std::string& name, const std::string& text);
    std::string Read(const std::string& name) const;

    // One keyboard update with these scan codes down, at now_ms.
    void Keys(std::initializer_list<int> down, int32_t now_ms);

    GlTestWindow window_{320, 240};
    WorkingFolder folder_;
    World* world_ = nullptr;
    // The world's clock, owned by the world.
    FakeClock* clock_ = nullptr;
};
