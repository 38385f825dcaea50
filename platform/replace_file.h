#pragma once

// Writing a settings file so that a reader never sees half of it: the bytes go to a temporary file in the
// same folder, which is flushed and then renamed over the old file in one step.

#include <cstddef>
#include <functional>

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
// The same; before_rename runs when the temporary file is on the disk. When it returns false the writer stops
// there, leaving the temporary file as a process killed at that moment would (kWriteFailed).
ReplaceFileResult ReplaceFile(const char* name, const void* bytes, size_t size,
                              const std::function<bool()>& before_rename);

} // namespace platform
