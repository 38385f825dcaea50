#pragma once

// A case-sensitive 32-bit key of a name, so that look-ups among a kind's variables and among the kinds
// compare one word before they compare the text: a build names a kind and a variable for every component and
// value it holds. Equal names have equal keys; equal keys still need the text compared.

#include <cstddef>
#include <cstdint>

inline uint32_t NameKey(const char* name, size_t* length)
{
    uint32_t key = 2166136261u;
    const char* c = name;
    for (; c != nullptr && *c != '\0'; ++c)
    {
        key = (key ^ static_cast<uint8_t>(*c)) * 16777619u;
    }
    *length = name != nullptr ? static_cast<size_t>(c - name) : 0;
    return key;
}

inline uint32_t NameKey(const char* name)
{
    size_t length = 0;
    return NameKey(name, &length);
}
