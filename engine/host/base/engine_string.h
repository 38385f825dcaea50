#pragma once

// The engine's string type: one exact-size heap buffer holding a NUL-terminated byte string, never null while
// the string lives. No small-string buffer, no spare capacity: every assignment of text allocates once.

#include "engine/host/base/printf_check.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>

class EngineString
{
  public:
    // Longest text Format produces; longer output is cut.
    static const size_t FORMAT_LIMIT = 1023;

    EngineString();
    EngineString(const char* text); // null or "" gives the empty string
    EngineString(const EngineString& other);
    ~EngineString();

    EngineString& operator=(const EngineString& other);
    EngineString& operator=(const char* text);

    // Copies text in; null or "" installs a fresh empty buffer. A pointer into this string's own buffer is
    // safe: the new buffer is filled before the old one is freed.
    void Assign(const char* text);

    // Replaces the buffer by an empty one of max(n, 4) + 1 bytes, to be filled through Data().
    void Reserve(size_t n);

    // printf-style text, cut at FORMAT_LIMIT bytes; a null format gives "".
    static EngineString Format(const char* format, ...) VELMOTH_PRINTF_FORMAT(1, 2);
    static EngineString FormatV(const char* format, va_list args) VELMOTH_PRINTF_FORMAT(1, 0);

    // The text of MakeIdName(id): "@" and the id as a signed decimal.
    static EngineString FromId(uint32_t id);

    // Byte-wise, case-sensitive; a null pointer equals the empty string.
    bool operator==(const char* text) const;
    bool operator!=(const char* text) const { return !(*this == text); }
    bool operator==(const EngineString& other) const { return *this == other.buffer_; }
    bool operator!=(const EngineString& other) const { return !(*this == other.buffer_); }

    size_t Length() const;
    bool IsEmpty() const { return buffer_ == nullptr || buffer_[0] == '\0'; }
    const char* CStr() const { return buffer_; }
    char* Data() { return buffer_; }
    // Bytes allocated, terminator included.
    size_t Capacity() const { return capacity_; }

  private:
    void Install(char* buffer, size_t capacity);

    char* buffer_;
    size_t capacity_;
};

// Both helper families work on EngineString; including this header gives them all.
#include "engine/host/base/name_id.h"
#include "engine/host/base/path_helpers.h"
#include "engine/host/base/text_helpers.h"
