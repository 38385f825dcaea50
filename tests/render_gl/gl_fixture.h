#pragma once

// A hidden GL window for each test and the render core started on it; the core is released before the window
// goes. Messages are drained from the core's queue into a list that the checks search.

#include "engine/render/api/render_api.h"
#include "support/gl_test_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class RenderDevice;
class Renderer;

struct QueuedMessage
{
    int level;
    std::string text;
};

// The render core's messages as a test sees them.
struct MessageLog
{
    // Takes every queued message.
    void drain();
    bool has(int level, const std::string& text) const;
    int count(int level) const;
    std::string all() const;

    std::vector<QueuedMessage> messages;
};

class RenderCoreGlTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // initRenderCore, then every message it queued into log.
    bool startRenderCore(int shaderLevel);

    GlTestWindow window;
    MessageLog log;
};

// Clip space's whole square, texture coordinates 0 to 1 across it: under identity matrices it covers the
// viewport, so whatever texture or material is bound decides every pixel read back.
void drawFullViewQuad();

// The render core already started at shader level 2, with its renderer and its device at hand.
class StartedRenderCoreTest : public RenderCoreGlTest
{
  protected:
    void SetUp() override;

    Renderer* renderer = nullptr;
    RenderDevice* device = nullptr;
};
