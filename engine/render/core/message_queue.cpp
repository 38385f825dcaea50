#include "engine/render/core/message_queue.h"

#include "platform/clock.h"

#include <cstdio>
#include <utility>

MessageQueue::MessageQueue() : MessageQueue(platform::TickCountMs) {}

MessageQueue::MessageQueue(ClockFunction clockMs) : clockMs_(clockMs), creationTime_(clockMs()) {}

void MessageQueue::add(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    addV(level, format, args);
    va_end(args);
}

void MessageQueue::addV(int level, const char* format, va_list args)
{
    if (format == nullptr)
        return;
    // A full queue takes nothing more: it is asked before the clock, which costs a call into the system.
    const long long count = static_cast<long long>(count_);
    const long long lastFree = static_cast<long long>(capacity_) - 1;
    if (count > lastFree)
        return;
    // Unsigned difference: the tick count wraps after 49 days.
    const uint32_t sinceCreation = clockMs_() - creationTime_;
    const float time = static_cast<float>(sinceCreation) * 0.001f;

    CoreMessage message;
    message.time = time;
    if (count == lastFree)
    {
        message.text = "Message queue is full";
        message.level = MessageError;
    }
    else
    {
        char buffer[kFormatBufferSize];
        vsnprintf(buffer, sizeof(buffer), format, args);
        message.text = buffer;
        message.level = level;
    }
    messages_.push_back(std::move(message));
    ++count_;
}

const char* MessageQueue::pop(int* level, float* time)
{
    if (messages_.empty())
        return "";
    popped_ = std::move(messages_.front());
    messages_.pop_front();
    --count_;
    if (level != nullptr)
        *level = popped_.level;
    if (time != nullptr)
        *time = popped_.time;
    return popped_.text.c_str();
}
