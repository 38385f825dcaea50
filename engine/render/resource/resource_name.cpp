#include "engine/render/resource/resource_name.h"

#include <cstdint>
#include <cstring>
#include <ostream>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The loads read past the name's end, inside its first page, on purpose: AddressSanitizer is not to check
// them (it still checks everything this function's callers do with the name).
#if defined(__clang__) || defined(__GNUC__)
__attribute__((no_sanitize("address")))
#endif
bool ResourceName::copyShort(const char* text)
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

ResourceName::ResourceName(const char* text)
{
    // A resource is made by name for every entry of a pack, and the names are short: measured and copied in
    // one pass of wide loads rather than by a length and then a copy.
    if (text != nullptr && copyShort(text))
        return;
    assign(text, text != nullptr ? std::strlen(text) : 0);
}

ResourceName& ResourceName::operator=(const ResourceName& other)
{
    if (this != &other)
        assign(other.data(), other.size());
    return *this;
}

ResourceName& ResourceName::operator=(const char* text)
{
    assign(text, text != nullptr ? std::strlen(text) : 0);
    return *this;
}

ResourceName& ResourceName::operator=(const std::string& text)
{
    assign(text.data(), text.size());
    return *this;
}

void ResourceName::assign(const char* text, size_t n)
{
    if (n < kInline)
    {
        // memmove: the text may be this name's own inline bytes; heap bytes are let go only afterwards.
        if (n != 0)
            std::memmove(inline_, text, n);
        inline_[n] = '\0';
        heap_.reset();
    }
    else
    {
        std::unique_ptr<char[]> bytes(new char[n + 1]);
        std::memcpy(bytes.get(), text, n);
        bytes[n] = '\0';
        heap_ = std::move(bytes);
    }
    size_ = n;
}

size_t ResourceName::find(char c) const
{
    const void* at = size_ != 0 ? std::memchr(data(), c, size_) : nullptr;
    return at != nullptr ? static_cast<size_t>(static_cast<const char*>(at) - data()) : npos;
}

bool operator==(const ResourceName& a, const ResourceName& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

bool operator==(const ResourceName& a, const char* b)
{
    const char* text = b != nullptr ? b : "";
    return std::strlen(text) == a.size() && std::memcmp(a.data(), text, a.size()) == 0;
}

bool operator==(const ResourceName& a, const std::string& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string operator+(const ResourceName& a, const char* b)
{
    return std::string(a.data(), a.size()) + (b != nullptr ? b : "");
}

std::string operator+(const ResourceName& a, const std::string& b)
{
    return std::string(a.data(), a.size()) + b;
}

std::string operator+(const char* a, const ResourceName& b)
{
    return (a != nullptr ? std::string(a) : std::string()) + std::string(b.data(), b.size());
}

std::string operator+(const std::string& a, const ResourceName& b)
{
    return a + std::string(b.data(), b.size());
}

std::ostream& operator<<(std::ostream& out, const ResourceName& name)
{
    return out.write(name.data(), static_cast<std::streamsize>(name.size()));
}
