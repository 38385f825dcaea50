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
// The same with zeroed_tail zero bytes more after the NUL, for a reader that looks ahead a word at a time.
std::unique_ptr<char[]> ReadWholeFile(const char* name, size_t* size, size_t zeroed_tail);

} // namespace platform
