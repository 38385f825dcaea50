#pragma once

// Reading a whole settings or text file the way the game's Windows code did with a file opened "rt".

#include <cstddef>
#include <memory>

namespace platform
{

// The whole file named name (resolved as OpenFile does), each CR LF pair read as one LF, NUL-terminated.
// Null when the file does not open, is a folder, is empty, cannot be sized, is larger than largest bytes or
// does not fit in memory. When length is given it receives the text's length without the NUL.
std::unique_ptr<char[]> ReadTextModeFile(const char* name, long largest, size_t* length = nullptr);

} // namespace platform
