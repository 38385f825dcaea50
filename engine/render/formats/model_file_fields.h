#pragma once

// Fields that the geometry and animation files share: 32-bit floats and the 256-byte name fields of morph
// targets and animated entities.

#include "engine/host/base/byte_cursor.h"

#include <cstdint>
#include <string>

namespace formats
{

const uint32_t kModelNameFieldBytes = 256;

// The next four bytes as a little-endian IEEE float; 0 once the cursor has failed.
float readF32(ByteCursor& cursor);

// A 256-byte name field: the text up to its first NUL, or all 256 bytes when it has none.
std::string readNameField(ByteCursor& cursor);

} // namespace formats
