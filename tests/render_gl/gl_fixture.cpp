/*
 * Gives each test a GL window, a render core on it and a searchable log of the core's messages.
 * SetUp checks the window; the derived fixture then starts the core and takes pointers to its
 * renderer and device, which are valid only until the core is released. Starting drains the queue
 * into the log, but messages caused later need another drain.
 */
#include "gl_fixture.h"

#include "engine/render/api/render_core.h"
#include "engine/render/gl/gl_proc_lookup.h"
#include "engine/render/renderer/renderer.h"

#include <GL/gl.h>

void MessageLog::drain()
{
    // The queue counts as empty when popMessage returns null or an empty text.
    for (;;)
    {
        int level = 0;
        const char* text = popMessage(&level, nullptr);
        if (text == nullptr || text[0] == '\0')
            return;
        messages.push_back({level, text});
    }
}

bool MessageLog::has(int level, const std::string& text) const
{
    for (const QueuedMessage& message : messages)
    {
        if (message.level == level && message.text == text)
            return true;
    }
    return false;
}

int MessageLog::count(int level) const
{
    int total = 0;
    for (const QueuedMessage& message : messages)
        total += message.level == level ? 1 : 0;
    return total;
}

std::string MessageLog::all() const
{
    std::string text;
    for (const QueuedMessage& message : messages)
        text += std::to_string(message.level) + ": " + message.text + "\n";
    return text;
}

void RenderCoreGlTest::SetUp()
{
    ASSERT_TRUE(window.ok()) << window.error();
}

void RenderCoreGlTest::TearDown()
{
    // This runs before the window member is destroyed, so GL objects are still deleted in a live
    // context.
    releaseRenderCore();
    setGlProcLookup(nullptr);
}

bool RenderCoreGlTest::startRenderCore(int shaderLevel)
{
    const bool started = initRenderCore(shaderLevel);
    log.drain();
    return started;
}

void StartedRenderCoreTest::SetUp()
{
    RenderCoreGlTest::SetUp();
    ASSERT_TRUE(startRenderCore(2)) << log.all();
    renderer = coreRenderer();
    device = renderer != nullptr ? &renderer->device : nullptr;
}

void drawFullViewQuad()
{
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
}
