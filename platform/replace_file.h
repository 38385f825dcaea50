#pragma once

// Writing a settings file so that a reader never sees half of it: the bytes go to a temporary file in the
// same folder, which is flushed and then renamed over the old file in one step.

#include <cstddef>

namespace platform
{

enum class ReplaceFileResult
{
    kDone,
    kCannotCreate, // the folder takes no new file, or the existing file is read-only
    kWriteFailed,  // writing, flushing or renaming failed; the old file is untouched
};

// Replaces the file of that name (resolved with ResolvePath) with the given bytes. An existing file keeps its
// permission bits; a new one gets those of a plain fopen.
ReplaceFileResult ReplaceFile(const char* name, const void* bytes, size_t size);

} // namespace platform
