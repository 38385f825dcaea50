#pragma once

// The render core's messages, oldest first, with their level and the seconds since the queue was made.

#include "engine/host/base/printf_check.h"

#include <cstdarg>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>

enum MessageLevel
{
    MessageError = 1,
    MessageWarning = 2,
    MessageInfo = 3,
    MessageDebug = 4,
};

struct CoreMessage
{
    std::string text;
    int level = 0;
    float time = 0.0f;
};

class MessageQueue
{
  public:
    using ClockFunction = uint32_t (*)();

    static const int kDefaultCapacity = 512;
    static const int kFormatBufferSize = 2048; // text beyond 2047 bytes is cut

    // The clock defaults to the monotonic millisecond tick count (tests pass their own).
    MessageQueue();
    explicit MessageQueue(ClockFunction clockMs);

    // Appends a message without looking at the level limit. The slot before the last takes "Message queue is
    // full" at level 1 instead, and further messages are dropped, until the queue is drained.
    void add(int level, const char* format, ...) VELMOTH_PRINTF_FORMAT(3, 4);
    void addV(int level, const char* format, va_list args) VELMOTH_PRINTF_FORMAT(3, 0);
    // add of the text the pieces make one after the other, as a format of one "%s" for each piece gives it
    // (cut alike), without the formatting: every resource a pack adds and loads sends one such message.
    void addJoined(int level, std::initializer_list<const char*> pieces);

    // Moves the oldest message out and returns its text, valid until the next call; writes level and time
    // where the pointers are not null. An empty queue gives "" and leaves the outputs untouched.
    const char* pop(int* level, float* time);

    void setCapacity(int capacity) { capacity_ = capacity; }
    int getCapacity() const { return capacity_; }
    size_t size() const { return count_; }

  private:
    // Appends a message whose text write(std::string&) puts in, with the checks and the full marker of add.
    template <typename Write> void addWith(int level, Write write);

    ClockFunction clockMs_;
    uint32_t creationTime_;
    int capacity_ = kDefaultCapacity;
    std::deque<CoreMessage> messages_;
    // messages_.size(), which the queue's users ask before every message they might send, kept at hand: the
    // deque works it out from its blocks each time.
    size_t count_ = 0;
    CoreMessage popped_;
};
