#pragma once

// "CoreLog.html": the page of the render core's messages, one table row per message, appended every frame.

#include "engine/render/core/message_queue.h"

#include <cstdio>
#include <string>

// The render core's banner, shown at the top of the page.
#define VELMOTH_CORE_BANNER "Vantor 1.0.0 Beta3"

class CoreLogFile
{
  public:
    explicit CoreLogFile(const char* path = "CoreLog.html");
    ~CoreLogFile();
    CoreLogFile(const CoreLogFile&) = delete;
    CoreLogFile& operator=(const CoreLogFile&) = delete;

    // With coreLogLevel below 0 nothing happens (true). Otherwise opens the page on first use (emptying an
    // old one, writing the header), then drains the queue into it until an empty text; false when the page
    // cannot be opened, and the messages stay queued.
    bool write(MessageQueue& queue, int coreLogLevel);

    bool isOpen() const { return file_ != nullptr; }

  private:
    std::string path_;
    FILE* file_ = nullptr;
};

// VELMOTH_CORE_BANNER (what getVersionString returns).
const char* CoreVersionString();

// The header of the page up to the opening of the message table.
const char* CoreLogHeader();
