#pragma once

// Numbers in build texts, read exactly as the C library's decimal conversions read them (strtol, strtof and
// sscanf's "%f %f ..."), but without their cost for the plain decimals that builds are made of: a build of
// ten thousand entities carries some fifty thousand of them, and the library's scanner spent more time on
// them than applying the entities did. Anything that is not a plain decimal (a sign "+", an exponent, hex,
// "inf", a lone "." and the like) goes to the library itself, so both read every text alike.

#include <cstdint>

// strtol(text, nullptr, 10) cut to 32 bits; 0 for null.
int32_t DecimalInteger(const char* text);

// strtof(text, nullptr); 0 for null.
float DecimalFloat(const char* text);

// sscanf(text, "%f %f ...") with count (1 to 4) conversions: floats separated by blanks; the ones that are
// missing or do not read keep the value they had.
void DecimalFloats(const char* text, float* values, int count);
