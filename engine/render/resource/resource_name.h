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
    // false otherwise (the size and the heap bytes untouched; the inline bytes may hold a part of the text,
    // which nothing reads). Only for a name that holds nothing yet.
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
    // go in whole, as four stores at most: the bytes after the NUL are never read. (No helper function and
    // no array of blocks: this function's loads are the ones AddressSanitizer leaves alone, and an array
    // indexed by a count goes through the stack and a string move.)
    const __m128i zero = _mm_setzero_si128();
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16));
    const uint64_t first_nuls = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(first, zero)));
    const uint64_t second_nuls = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(second, zero)));
    uint64_t nuls = first_nuls | (second_nuls << 16);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(inline_), first);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(inline_ + 16), second);
    if (nuls == 0)
    {
        const __m128i third = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 32));
        const __m128i fourth = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 48));
        const uint64_t third_nuls = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(third, zero)));
        const uint64_t fourth_nuls = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(fourth, zero)));
        nuls = (third_nuls << 32) | (fourth_nuls << 48);
        if (nuls == 0)
            return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(inline_ + 32), third);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(inline_ + 48), fourth);
    }
    size_ = static_cast<size_t>(__builtin_ctzll(nuls));
    return true;
#else
    (void)text;
    return false;
#endif
}
