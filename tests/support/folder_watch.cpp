/*
 * Sleeps in poll() on an inotify descriptor until the folder changes, then asks the caller's
 * condition again.
 */
#include "support/folder_watch.h"

#include "support/deadline.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

FolderWatch::FolderWatch(const std::string& folder)
{
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0 &&
        inotify_add_watch(fd_, folder.c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO) < 0)
    {
        close(fd_);
        // Marks that there is no watch: waitUntil then gives up after one check and the destructor
        // closes nothing.
        fd_ = -1;
    }
}

FolderWatch::~FolderWatch()
{
    if (fd_ >= 0)
        close(fd_);
}

bool FolderWatch::waitUntil(const std::function<bool()>& ready, int timeoutMs) const
{
    const Deadline deadline(timeoutMs);
    while (!ready())
    {
        if (fd_ < 0 || deadline.passed())
            return false;
        pollfd watched = {fd_, POLLIN, 0};
        if (poll(&watched, 1, deadline.remainingMs()) > 0)
        {
            // The events only say that something changed; the condition reads what.
            char events[4096];
            // Emptied until the non-blocking read fails; events left behind would wake the next
            // poll() at once.
            while (read(fd_, events, sizeof(events)) > 0)
            {
            }
        }
    }
    return true;
}
