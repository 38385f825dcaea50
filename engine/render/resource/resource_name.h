#pragma once

// The name of a resource. Names of up to 63 bytes, which every pack entry's name is, are kept in the resource
// itself: reading a pack of thousands of small entries would otherwise cost an allocation per entry for its
// name alone. Longer names go to the heap. It reads like the standard string it stands in for.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The loads of copyShort read past the name's end, inside its first page, on purpose: AddressSanitizer is not
// to check them (it still checks everything the callers do with the name). Elsewhere the copy is inlined into
// the constructor: a resource is made by name for every entry of a pack, and the call with its saved
// registers costs a good part of what the copy itself does. (The sanitizer's attribute would keep it from
// being inlined.)
#if defined(__SANITIZE_ADDRESS__)
#define VELMOTH_NAME_COPY_UNCHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMOTH_NAME_COPY_UNCHECKED 1
#endif
#endif
#if defined(VELMOTH_NAME_COPY_UNCHECKED)
#define VELMOTH_NAME_COPY_ATTRIBUTES __attribute__((no_sanitize("address")))
#elif defined(__GNUC__)
#define VELMOTH_NAME_COPY_ATTRIBUTES __attribute__((always_inline))
#else
#define VELMOTH_NAME_COPY_ATTRIBUTES
#endif

class ResourceName
{
  public:
    static constexpr size_t npos = std::string::npos;

    ResourceName() { inline_[0] = '\0'; }
    // Names are short: measured and copied in one pass of wide loads rather than by a length and then a
    // copy.
    ResourceName(const char* text)
    {
        if (text == nullptr || !copyShort(text))
            assignText(text);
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
    // Takes text into the inline bytes when it is shorter than them and can be read a block at a time;
    // false (nothing taken) otherwise. Only for a name that holds nothing yet.
    VELMOTH_NAME_COPY_ATTRIBUTES bool copyShort(const char* text);
    // assign of the text up to its NUL; null is the empty name.
    void assignText(const char* text);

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

inline bool ResourceName::copyShort(const char* text)
{
#if defined(__SSE2__)
    static_assert(kInline == 64, "a short name is copied as four 16-byte blocks");
    // The bytes read past the name's end lie in the page of its first byte, which is readable as a whole.
    const size_t kPage = 4096;
    if (reinterpret_cast<uintptr_t>(text) % kPage > kPage - kInline)
        return false;
    // Most names end in the first half: the second is read only for a longer one. The blocks up to the NUL's
    // go in whole: the bytes after the NUL are never read. (No helper function: this function's loads are
    // the ones AddressSanitizer leaves alone.)
    __m128i blocks[4];
    uint64_t nuls = 0;
    unsigned taken = 0;
    while (nuls == 0 && taken < 4)
    {
        for (unsigned b = taken; b < taken + 2; ++b)
        {
            blocks[b] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16 * b));
            const unsigned mask =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(blocks[b], _mm_setzero_si128())));
            nuls |= static_cast<uint64_t>(mask) << (16 * b);
        }
        taken += 2;
    }
    if (nuls == 0)
        return false;
    for (unsigned b = 0; b < taken; ++b)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(inline_ + 16 * b), blocks[b]);
    size_ = static_cast<size_t>(__builtin_ctzll(nuls));
    return true;
#else
    (void)text;
    return false;
#endif
}
