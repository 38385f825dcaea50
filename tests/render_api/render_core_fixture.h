#pragma once

// A render core started without the OpenGL renderer, with its message queue drained before each test; tests
// read the messages their calls queued.

#include "engine/render/api/render_api.h"
#include "engine/render/api/render_core.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class RenderCoreTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(initRenderCoreWithoutRenderer());
        messages();
    }

    void TearDown() override { releaseRenderCore(); }

    // Every message queued since the last call, oldest first.
    static std::vector<std::string> messages()
    {
        std::vector<std::string> texts;
        for (const char* text = popMessage(nullptr, nullptr); text[0] != '\0';
             text = popMessage(nullptr, nullptr))
            texts.push_back(text);
        return texts;
    }

    // The messages of a given level only.
    static std::vector<std::string> messagesOfLevel(int wanted)
    {
        std::vector<std::string> texts;
        int level = 0;
        for (const char* text = popMessage(&level, nullptr); text[0] != '\0';
             text = popMessage(&level, nullptr))
            if (level == wanted)
                texts.push_back(text);
        return texts;
    }
};
