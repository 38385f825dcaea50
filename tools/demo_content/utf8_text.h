#pragma once

// The demo's texts are UTF-8 (the German lines write their umlauts and ß): what draws or babbles a text takes
// it a character at a time.

#include <cstdint>
#include <string>
#include <vector>

namespace demo_content
{

// The characters of a UTF-8 text, each one 16-bit unit (the demo's texts lie in the Basic Multilingual
// Plane); a value that is no character becomes U+FFFD, and a sequence cut off by the text's end ends it.
std::vector<uint32_t> characters_of(const std::string& text);

} // namespace demo_content
