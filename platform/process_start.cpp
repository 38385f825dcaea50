#include "platform/process_start.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform
{
namespace
{

// Writes the error number whole, or not at all when the pipe is gone (the parent then sees no error).
void WriteError(int fd, int error)
{
    const char* bytes = reinterpret_cast<const char*>(&error);
    size_t left = sizeof error;
    while (left > 0)
    {
        const ssize_t written = write(fd, bytes, left);
        if (written <= 0)
        {
            if (written < 0 && errno == EINTR)
                continue;
            return;
        }
        bytes += written;
        left -= static_cast<size_t>(written);
    }
}

// The error number the start reported, or 0 once every writer has closed the pipe without one (the program
// runs: its end of the pipe closed at the exec).
int ReadError(int fd)
{
    int error = 0;
    char* bytes = reinterpret_cast<char*>(&error);
    size_t got = 0;
    while (got < sizeof error)
    {
        const ssize_t n = read(fd, bytes + got, sizeof error - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    return got == sizeof error ? error : 0;
}

} // namespace

bool StartProgram(const std::vector<std::string>& words, std::string* failure, bool* missing)
{
    if (missing != nullptr)
        *missing = false;
    if (words.empty() || words[0].empty())
    {
        *failure = "no program named";
        return false;
    }
    std::vector<char*> argv;
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);

    // The program's exec error comes back through a pipe that the exec itself closes: an empty read means it
    // runs. The start goes through a middle process that ends at once, so that the program is the init
    // process's to collect and no finished child is left behind in this one.
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0)
    {
        *failure = std::strerror(errno);
        return false;
    }
    const pid_t middle = fork();
    if (middle < 0)
    {
        const int error = errno;
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        *failure = std::strerror(error);
        return false;
    }
    if (middle == 0)
    {
        close(pipe_fds[0]);
        const pid_t program = fork();
        if (program == 0)
        {
            execvp(argv[0], argv.data());
            WriteError(pipe_fds[1], errno);
            _exit(127);
        }
        if (program < 0)
            WriteError(pipe_fds[1], errno);
        _exit(0);
    }
    close(pipe_fds[1]);
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR)
    {
    }
    const int error = ReadError(pipe_fds[0]);
    close(pipe_fds[0]);
    if (error != 0)
    {
        if (missing != nullptr)
            *missing = error == ENOENT;
        *failure = std::strerror(error);
        return false;
    }
    return true;
}

} // namespace platform
