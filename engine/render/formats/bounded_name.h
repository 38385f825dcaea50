#pragma once

// Sampler names are kept in fixed fields of 64 bytes (the renderer's buffer bindings hold names of up to 63
// characters); a longer name is cut, never written past the field.

#include <cstddef>
#include <cstring>

namespace formats
{

const size_t kSamplerNameCapacity = 64;

template <size_t N> void copyBoundedName(char (&field)[N], const char* name)
{
    static_assert(N > 0, "a name field holds at least its NUL");
    size_t length = name ? std::strlen(name) : 0;
    if (length > N - 1)
        length = N - 1;
    if (length)
        std::memcpy(field, name, length);
    field[length] = '\0';
}

} // namespace formats
