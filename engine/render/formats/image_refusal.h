#pragma once

// Images that the decoder must not be handed. It trusts the sizes a header names: it allocates them, makes
// texels for them from past the end of the data, and adds up header digits without a bound. Each such image
// is judged from its bytes before the decoder reads it.

#include <cstdint>

namespace formats
{

// Why the image is refused (the reason for "Invalid image format (...)"), or null when the decoder may read
// it.
const char* imageRefusal(const uint8_t* data, uint64_t size);

} // namespace formats
