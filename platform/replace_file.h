#pragma once

// Writing a settings file so that a reader never sees half of it: the bytes go to a temporary file in the
// same folder, which is flushed and then renamed over the old file in one step. A folder that takes no new
// file but holds a writable file of that name has the file written in place instead, so the bytes are kept
// at the cost of that guarantee.

#include <cstddef>
#include <functional>

namespace platform
{

enum class ReplaceFileResult
{
    kDone,
    kCannotCreate, // the folder takes no new file and holds no writable one of that name, or the file is
                   // read-only
    kWriteFailed,  // writing, flushing or renaming failed; the old file is untouched unless it was being
                   // written in place
};

// Replaces the file of that name (resolved with ResolvePath) with the given bytes. An existing file keeps its
// permission bits; a new one gets those of a plain fopen.
ReplaceFileResult ReplaceFile(const char* name, const void* bytes, size_t size);
// The same; before_rename runs when the temporary file is on the disk (never for a write in place). When it
// returns false the writer stops there, leaving the temporary file as a process killed at that moment would
// (kWriteFailed).
ReplaceFileResult ReplaceFile(const char* name, const void* bytes, size_t size,
                              const std::function<bool()>& before_rename);

} // namespace platform
