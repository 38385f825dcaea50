/*
 * Stores names in a ResourceName and searches, compares, joins and prints them by their stored
 * size. The assignments all go through assign, which picks the inline bytes or a heap block. The
 * other functions read through data(), which prefers the heap block whenever one is set.
 */
#include "engine/render/resource/resource_name.h"

#include <cstdint>
#include <cstring>
#include <ostream>

ResourceName& ResourceName::operator=(const ResourceName& other)
{
    if (this != &other)
        assign(other.data(), other.size());
    return *this;
}

ResourceName& ResourceName::operator=(const char* text)
{
    // A null text gives the empty name.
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
    // A 63-byte name still fits, with its NUL at index 63; one of 64 bytes takes a heap block of
    // 65.
    if (n < kInline)
    {
        // memmove: the text may be this name's own inline bytes; heap bytes are let go only afterwards.
        if (n != 0)
            std::memmove(inline_, text, n);
        inline_[n] = '\0';
        // A heap block left here would hide the new short name from data().
        heap_.reset();
    }
    else
    {
        // Filled before the old block is freed, since text may point into that one; if new throws,
        // the name is unchanged.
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
    // Sizes are compared first, so memcmp stays within both names.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

bool operator==(const ResourceName& a, const char* b)
{
    // Null compares equal to an empty name.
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
