#pragma once

// The render core's message queue as the content tests read it: every queued message is taken, and the errors
// among them kept, so that a test can say a step left no error behind.

#include "engine/render/api/render_api.h"

#include <string>

// Takes every queued message and appends each error (level 1) to errors as a line of its own.
inline void TakeRenderErrors(std::string& errors)
{
    for (;;)
    {
        int level = 0;
        const char* text = popMessage(&level, nullptr);
        if (text == nullptr || text[0] == '\0')
            return;
        if (level == 1)
            errors += std::string(text) + "\n";
    }
}
