#pragma once

// A hidden GL window for each test and the render core started on it; the core is released before the window
// goes. Messages are drained from the core's queue into a list that the checks below search.

#include "engine/render/api/render_api.h"
#include "support/gl_test_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct QueuedMessage
{
    int level;
    std::string text;
};

class RenderCoreGlTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // initRenderCore, then every message it queued into messages.
    bool startRenderCore(int shaderLevel);
    void drainMessages();
    bool hasMessage(int level, const std::string& text) const;
    int countMessages(int level) const;
    std::string allMessages() const;

    GlTestWindow window;
    std::vector<QueuedMessage> messages;
};
