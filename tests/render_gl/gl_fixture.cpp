#include "gl_fixture.h"

#include "engine/render/gl/gl_proc_lookup.h"

void RenderCoreGlTest::SetUp()
{
    ASSERT_TRUE(window.ok()) << window.error();
}

void RenderCoreGlTest::TearDown()
{
    releaseRenderCore();
    setGlProcLookup(nullptr);
}

bool RenderCoreGlTest::startRenderCore(int shaderLevel)
{
    const bool started = initRenderCore(shaderLevel);
    drainMessages();
    return started;
}

void RenderCoreGlTest::drainMessages()
{
    for (;;)
    {
        int level = 0;
        const char* text = popMessage(&level, nullptr);
        if (text == nullptr || text[0] == '\0')
            return;
        messages.push_back({level, text});
    }
}

bool RenderCoreGlTest::hasMessage(int level, const std::string& text) const
{
    for (const QueuedMessage& message : messages)
    {
        if (message.level == level && message.text == text)
            return true;
    }
    return false;
}

int RenderCoreGlTest::countMessages(int level) const
{
    int count = 0;
    for (const QueuedMessage& message : messages)
        count += message.level == level ? 1 : 0;
    return count;
}

std::string RenderCoreGlTest::allMessages() const
{
    std::string all;
    for (const QueuedMessage& message : messages)
        all += std::to_string(message.level) + ": " + message.text + "\n";
    return all;
}
