#include "platform/replace_file.h"

#include "platform/path.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{

bool WriteAll(int fd, const char* bytes, size_t size)
{
    while (size > 0)
    {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            return false;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

mode_t PlainFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

// Overwrites the file's bytes and then cuts it to the new size, so that a full disk stops the write only
// where the new text is longer than the old.
ReplaceFileResult WriteInPlace(const std::string& path, const void* bytes, size_t size)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
    {
        return ReplaceFileResult::kCannotCreate;
    }
    bool written = WriteAll(fd, static_cast<const char*>(bytes), size) &&
                   ftruncate(fd, static_cast<off_t>(size)) == 0 && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    return written ? ReplaceFileResult::kDone : ReplaceFileResult::kWriteFailed;
}

} // namespace

ReplaceFileResult ReplaceFile(const char* name, const void* bytes, size_t size)
{
    return ReplaceFile(name, bytes, size, std::function<bool()>());
}

ReplaceFileResult ReplaceFile(const char* name, const void* bytes, size_t size,
                              const std::function<bool()>& before_rename)
{
    const std::string path = ResolvePath(name);
    if (path.empty())
    {
        return ReplaceFileResult::kCannotCreate;
    }
    mode_t mode = PlainFileMode();
    struct stat existing;
    const bool exists = stat(path.c_str(), &existing) == 0;
    if (exists)
    {
        // Renaming would replace even a file that the user made read-only; writing in place would not.
        if (!S_ISREG(existing.st_mode) || access(path.c_str(), W_OK) != 0)
        {
            return ReplaceFileResult::kCannotCreate;
        }
        mode = existing.st_mode & 07777;
    }
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(&temporary[0]);
    if (fd < 0)
    {
        // A folder that takes no new file may still hold a writable file of that name: losing the bytes
        // would be worse than the half-written file that a failure in the middle can leave.
        return exists ? WriteInPlace(path, bytes, size) : ReplaceFileResult::kCannotCreate;
    }
    bool written =
        fchmod(fd, mode) == 0 && WriteAll(fd, static_cast<const char*>(bytes), size) && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    if (written && before_rename && !before_rename())
    {
        return ReplaceFileResult::kWriteFailed;
    }
    if (!written || rename(temporary.c_str(), path.c_str()) != 0)
    {
        unlink(temporary.c_str());
        return ReplaceFileResult::kWriteFailed;
    }
    return ReplaceFileResult::kDone;
}

} // namespace platform
