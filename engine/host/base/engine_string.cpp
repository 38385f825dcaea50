/*
 * Keeps a text in one heap buffer that is replaced whole on each change. The text and copy
 * constructors and both assignments go through Assign, which fills a new buffer and passes it to
 * Install; Reserve installs an empty one. Copies end at the first NUL, whatever was written behind
 * it through Data().
 */
#include "engine/host/base/engine_string.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

const size_t MIN_TEXT_BYTES = 4;

// At least 4 text bytes plus the terminator: lengths 0 and 4 both give 5, length 10 gives 11.
size_t CapacityFor(size_t length)
{
    return (length > MIN_TEXT_BYTES ? length : MIN_TEXT_BYTES) + 1;
}

char* AllocateEmpty(size_t capacity)
{
    char* buffer = static_cast<char*>(std::malloc(capacity));
    if (buffer == nullptr)
        std::abort();
    buffer[0] = '\0';
    return buffer;
}

} // namespace

EngineString::EngineString() : buffer_(AllocateEmpty(CapacityFor(0))), capacity_(CapacityFor(0)) {}

// The null buffer makes Install's first free harmless.
EngineString::EngineString(const char* text) : buffer_(nullptr), capacity_(0)
{
    Assign(text);
}

EngineString::EngineString(const EngineString& other) : buffer_(nullptr), capacity_(0)
{
    Assign(other.buffer_);
}

EngineString::~EngineString()
{
    std::free(buffer_);
    buffer_ = nullptr;
    capacity_ = 0;
}

EngineString& EngineString::operator=(const EngineString& other)
{
    Assign(other.buffer_);
    return *this;
}

EngineString& EngineString::operator=(const char* text)
{
    Assign(text);
    return *this;
}

// Takes ownership of buffer and frees the old one, so the old text must have been read by then.
void EngineString::Install(char* buffer, size_t capacity)
{
    std::free(buffer_);
    buffer_ = buffer;
    capacity_ = capacity;
}

void EngineString::Assign(const char* text)
{
    // The null test matters during construction, when buffer_ is null too: a null text would
    // otherwise return here and leave the string without a buffer.
    if (text != nullptr && text == buffer_)
        return;
    const size_t length = text == nullptr ? 0 : std::strlen(text);
    const size_t capacity = CapacityFor(length);
    // The text may lie inside the old buffer: fill the new one before the old one goes.
    char* buffer = AllocateEmpty(capacity);
    if (length > 0)
        std::memcpy(buffer, text, length + 1);
    Install(buffer, capacity);
}

void EngineString::Reserve(size_t n)
{
    const size_t capacity = CapacityFor(n);
    Install(AllocateEmpty(capacity), capacity);
}

EngineString EngineString::FormatV(const char* format, va_list args)
{
    if (format == nullptr)
        return EngineString();
    char work[FORMAT_LIMIT + 1];
    const int written = std::vsnprintf(work, sizeof(work), format, args);
    if (written < 0)
        work[0] = '\0';
    return EngineString(work);
}

EngineString EngineString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    EngineString result = FormatV(format, args);
    va_end(args);
    return result;
}

// The signed cast prints 4294967295 as "@-1", which HashName reads back as the same id.
EngineString EngineString::FromId(uint32_t id)
{
    return Format("@%d", static_cast<int32_t>(id));
}

bool EngineString::operator==(const char* text) const
{
    const char* mine = buffer_ == nullptr ? "" : buffer_;
    return std::strcmp(mine, text == nullptr ? "" : text) == 0;
}

size_t EngineString::Length() const
{
    return buffer_ == nullptr ? 0 : std::strlen(buffer_);
}
