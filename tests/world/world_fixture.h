#pragma once

// A World on a hidden window's GL context, in a scratch folder of its own (logs, builds, screenshots),
// without input devices: tests drive its keyboard through KeyboardInput::Apply.

#include "engine/world/world.h"

#include <gtest/gtest.h>

#include <string>

struct GLFWwindow;

class WorldFixture : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file below the scratch folder (the working directory while the test runs).
    void Write(const std::string& name, const std::string& text);
    std::string Read(const std::string& name) const;

    // One keyboard update with these scan codes down, at now_ms.
    void Keys(std::initializer_list<int> down, int32_t now_ms);

    GLFWwindow* window_ = nullptr;
    World* world_ = nullptr;
    std::string folder_;
    std::string previous_folder_;
};
