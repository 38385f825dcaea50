/*
 * Waits on a pidfd, which poll() can watch with a time limit, and reaps the child with waitpid.
 */
#include "support/child_exit.h"

#include "support/deadline.h"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

bool waitForChildExit(pid_t pid, int timeoutMs, int* status)
{
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        return false;
    const Deadline deadline(timeoutMs);
    bool ended = false;
    while (!ended)
    {
        // Tried before the deadline is looked at, so even a timeout of 0 reaps an ended child.
        ended = waitpid(pid, status, WNOHANG) == pid;
        if (ended || deadline.passed())
            break;
        // Readable once the process has ended.
        pollfd watched = {fd, POLLIN, 0};
        poll(&watched, 1, deadline.remainingMs());
    }
    close(fd);
    return ended;
}
