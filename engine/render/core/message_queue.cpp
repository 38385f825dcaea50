/*
 * Stamps, bounds and stores messages. addV formats its text and addJoined concatenates it, but
 * both go through addWith, which checks the room and reads the clock before it lets their lambda
 * build the text, so a dropped message costs no formatting. pop takes from the other end and keeps
 * the text it returns alive in popped_.
 */
#include "engine/render/core/message_queue.h"

#include "platform/clock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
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

template <typename Write> void MessageQueue::addWith(int level, Write write)
{
    // A full queue takes nothing more: it is asked before the clock, which costs a call into the system.
    const long long count = static_cast<long long>(count_);
    // With capacity 512 this is 511: counts 0 to 510 store the message, 511 stores the marker and
    // 512 drops. Signed, so that capacity 0 gives -1 and drops everything.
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
        write(message.text);
        message.level = level;
    }
    messages_.push_back(std::move(message));
    // Must change together with messages_, since the room check and size() read count_ alone.
    ++count_;
}

void MessageQueue::addV(int level, const char* format, va_list args)
{
    if (format == nullptr)
        return;
    addWith(level,
            [&](std::string& text)
            {
                char buffer[kFormatBufferSize];
                // args can be walked only once; addWith runs the lambda at most once.
                vsnprintf(buffer, sizeof(buffer), format, args);
                text = buffer;
            });
}

void MessageQueue::addJoined(int level, std::initializer_list<const char*> pieces)
{
    addWith(level,
            [&](std::string& text)
            {
                // Where the formatting cuts, and what it writes for a null text.
                const size_t longest = kFormatBufferSize - 1;
                auto bytesOf = [](const char* piece) { return piece != nullptr ? piece : "(null)"; };
                size_t total = 0;
                for (const char* piece : pieces)
                    total += std::strlen(bytesOf(piece));
                text.reserve(std::min(total, longest));
                for (const char* piece : pieces)
                {
                    const char* bytes = bytesOf(piece);
                    // The text never grows past longest, so the subtraction cannot wrap; at 2047
                    // bytes later pieces append nothing.
                    text.append(bytes, std::min(std::strlen(bytes), longest - text.size()));
                }
            });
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
