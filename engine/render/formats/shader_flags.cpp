/*
 * Translates between flag names and a 32-bit key: tokens at the start of names are merged into a
 * mask, and a key is expanded into preprocessor defines.
 */
#include "engine/render/formats/shader_flags.h"

#include <cstdio>

namespace formats
{

namespace
{

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool readShaderFlagToken(const char* text, uint64_t length, uint32_t& bit)
{
    // The length test comes first, so that a shorter text is never indexed.
    if (length < kShaderFlagTokenLength || text[0] != '_' || text[1] != 'F' || !isDigit(text[2]) ||
        !isDigit(text[3]) || text[4] != '_')
        return false;
    const uint32_t number = static_cast<uint32_t>((text[2] - '0') * 10 + (text[3] - '0'));
    // Adding 31 stands for subtracting 1 without going below zero: 01 gives 32 % 32 = 0, 00 gives
    // 31, and 33 gives 0 again, sharing its bit with 01.
    bit = (number + 31) % 32;
    return true;
}

uint32_t getShaderFlagMask(const std::vector<std::string>& names)
{
    uint32_t mask = 0;
    for (const std::string& name : names)
    {
        uint32_t bit = 0;
        if (readShaderFlagToken(name.c_str(), name.size(), bit))
            mask |= 1u << bit;
    }
    return mask;
}

std::string shaderFlagBlock(uint32_t key)
{
    if (key == 0)
        return std::string();
    std::string block = "\r\n// ---- Flags ----\r\n";
    for (uint32_t bit = 0; bit < 32; ++bit)
    {
        if (!(key & (1u << bit)))
            continue;
        char line[24];
        std::snprintf(line, sizeof(line), "#define _F%02u_\r\n", bit + 1);
        block += line;
    }
    block += "// ---------------\r\n";
    return block;
}

} // namespace formats
