#pragma once

// Shader flags: a flag token is "_F", two decimal digits nn and "_", and stands for bit (nn - 1) modulo 32 of
// a 32-bit mask, so 01 to 32 name bits 0 to 31 and 00 names bit 31 as well.

#include <cstdint>
#include <string>
#include <vector>

namespace formats
{

const uint32_t kShaderFlagTokenLength = 5;

// True when the length bytes at text begin with a flag token; bit receives its bit number.
bool readShaderFlagToken(const char* text, uint64_t length, uint32_t& bit);

// The mask of every name that begins with a flag token; other names are ignored.
uint32_t getShaderFlagMask(const std::vector<std::string>& names);

// The define block put in front of both sources of a combination: empty for key 0, else the flag header, one
// "#define _Fnn_" line per set bit from bit 0 up, and the closing line, all with CR LF line ends.
std::string shaderFlagBlock(uint32_t key);

} // namespace formats
