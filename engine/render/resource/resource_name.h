#pragma once

// The name of a resource. Names of up to 63 bytes, which every pack entry's name is, are kept in the resource
// itself: reading a pack of thousands of small entries would otherwise cost an allocation per entry for its
// name alone. Longer names go to the heap. It reads like the standard string it stands in for.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <string>

class ResourceName
{
  public:
    static constexpr size_t npos = std::string::npos;

    ResourceName() { inline_[0] = '\0'; }
    // Inline, as the copy is: a pack makes a resource by name for every entry, and a call with its saved
    // registers would cost a good part of what the copy itself does. The name is measured, then copied: no
    // byte past its NUL is read, wherever it lies.
    ResourceName(const char* text)
    {
        const size_t n = text != nullptr ? std::strlen(text) : 0;
        if (n >= kInline)
            assign(text, n);
        else if (text != nullptr)
            copyShort(text, n + 1);
        else
            inline_[0] = '\0';
        size_ = n;
    }
    ResourceName(const std::string& text) { assign(text.data(), text.size()); }
    ResourceName(const ResourceName& other) { assign(other.data(), other.size()); }
    ResourceName& operator=(const ResourceName& other);
    ResourceName& operator=(const char* text);
    ResourceName& operator=(const std::string& text);

    const char* c_str() const { return heap_ != nullptr ? heap_.get() : inline_; }
    const char* data() const { return c_str(); }
    size_t size() const { return size_; }
    size_t length() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The first position of c, or npos.
    size_t find(char c) const;
    operator std::string() const { return std::string(data(), size_); }

  private:
    static constexpr size_t kInline = 64;

    // text may lie inside this name's own bytes.
    void assign(const char* text, size_t n);
    // The count bytes of text (at most kInline, its NUL among them) into the inline bytes, as two moves of
    // the widest block that fits, which overlap in the middle: a call to the C library's copy costs more than
    // the copy of a name does, and a byte loop as much again.
    void copyShort(const char* text, size_t count)
    {
        if (count >= 32)
            moveEnds<32>(text, count);
        else if (count >= 16)
            moveEnds<16>(text, count);
        else if (count >= 8)
            moveEnds<8>(text, count);
        else if (count >= 4)
            moveEnds<4>(text, count);
        else
        {
            // 1 to 3 bytes: the first, the middle and the last cover them all.
            inline_[0] = text[0];
            inline_[count / 2] = text[count / 2];
            inline_[count - 1] = text[count - 1];
        }
    }
    // The first and the last block of count bytes, count being from block to 2 * block.
    template <size_t block> void moveEnds(const char* text, size_t count)
    {
        char first[block];
        char last[block];
        std::memcpy(first, text, block);
        std::memcpy(last, text + count - block, block);
        std::memcpy(inline_, first, block);
        std::memcpy(inline_ + count - block, last, block);
    }

    char inline_[kInline];
    size_t size_ = 0;
    std::unique_ptr<char[]> heap_; // set for names of kInline bytes or more
};

bool operator==(const ResourceName& a, const ResourceName& b);
bool operator==(const ResourceName& a, const char* b);
bool operator==(const ResourceName& a, const std::string& b);
inline bool operator==(const char* a, const ResourceName& b)
{
    return b == a;
}
inline bool operator==(const std::string& a, const ResourceName& b)
{
    return b == a;
}
template <typename T> bool operator!=(const ResourceName& a, const T& b)
{
    return !(a == b);
}
inline bool operator!=(const char* a, const ResourceName& b)
{
    return !(b == a);
}
inline bool operator!=(const std::string& a, const ResourceName& b)
{
    return !(b == a);
}

std::string operator+(const ResourceName& a, const char* b);
std::string operator+(const ResourceName& a, const std::string& b);
std::string operator+(const char* a, const ResourceName& b);
std::string operator+(const std::string& a, const ResourceName& b);

std::ostream& operator<<(std::ostream& out, const ResourceName& name);
