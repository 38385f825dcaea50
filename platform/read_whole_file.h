#pragma once

// Reading a whole file as bytes, beside the text-mode reader of text_file.h.

#include <cstddef>
#include <memory>

namespace platform
{

// The whole file named name (resolved as OpenFile does) in binary mode in a new buffer with a NUL after the
// bytes; *size (optional) gets the byte count. Null when the file is missing, empty, a folder, or cannot be
// read whole.
std::unique_ptr<char[]> ReadWholeFile(const char* name, size_t* size);

} // namespace platform
