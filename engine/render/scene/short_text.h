#pragma once

// A text that is nearly always short, in half the room of a std::string: up to 15 bytes stay inside the
// object with their terminator, a longer text lives on the heap. A light's two shader context names are
// such texts ("LIGHTING", "SHADOWMAP"), and a presented build makes a light for every entity.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

class ShortText
{
  public:
    static constexpr size_t INLINE_MOST = 15;

    ShortText()
    {
        bytes_[0] = '\0';
        bytes_[SIZE - 1] = INLINE;
    }
    ShortText(const char* text, size_t length) { assign(text, length); }
    explicit ShortText(const std::string& text) { assign(text.data(), text.size()); }
    ShortText(const ShortText&) = delete;
    ShortText& operator=(const ShortText&) = delete;
    ~ShortText() { release(); }

    ShortText& operator=(const std::string& text)
    {
        release();
        assign(text.data(), text.size());
        return *this;
    }

    const char* c_str() const { return onHeap() ? heapText() : bytes_; }
    std::string str() const { return std::string(c_str()); }

    friend bool operator==(const ShortText& a, const char* b) { return std::strcmp(a.c_str(), b) == 0; }
    friend bool operator==(const ShortText& a, const std::string& b) { return a.c_str() == b; }
    friend bool operator!=(const ShortText& a, const char* b) { return !(a == b); }
    friend std::ostream& operator<<(std::ostream& out, const ShortText& text) { return out << text.c_str(); }

  private:
    static constexpr size_t SIZE = 16;
    // The last byte tells the forms apart: an inline text ends with a zero there (its terminator or the
    // padding after it), a heap text keeps its pointer in the first bytes and this mark in the last.
    static constexpr char INLINE = '\0';
    static constexpr char HEAP = '\1';

    bool onHeap() const { return bytes_[SIZE - 1] == HEAP; }
    char* heapText() const
    {
        char* text = nullptr;
        std::memcpy(&text, bytes_, sizeof text);
        return text;
    }
    void assign(const char* text, size_t length)
    {
        if (length <= INLINE_MOST)
        {
            std::memcpy(bytes_, text, length);
            std::memset(bytes_ + length, 0, SIZE - length);
            return;
        }
        char* copy = new char[length + 1];
        std::memcpy(copy, text, length);
        copy[length] = '\0';
        std::memcpy(bytes_, &copy, sizeof copy);
        bytes_[SIZE - 1] = HEAP;
    }
    void release()
    {
        if (onHeap())
            delete[] heapText();
        bytes_[0] = '\0';
        bytes_[SIZE - 1] = INLINE;
    }

    char bytes_[SIZE];
};
