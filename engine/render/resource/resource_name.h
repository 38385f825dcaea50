#pragma once

// The name of a resource. Names of up to 63 bytes, which every pack entry's name is, are kept in the resource
// itself: reading a pack of thousands of small entries would otherwise cost an allocation per entry for its
// name alone. Longer names go to the heap. It reads like the standard string it stands in for.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

class ResourceName
{
  public:
    static constexpr size_t npos = std::string::npos;

    ResourceName() { inline_[0] = '\0'; }
    ResourceName(const char* text);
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
    // Takes text into the inline bytes when it is shorter than them and can be read a block at a time;
    // false (nothing taken) otherwise. Only for a name that holds nothing yet.
    bool copyShort(const char* text);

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
