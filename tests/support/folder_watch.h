#pragma once

// Waits for what a program writes below a folder (a log line, a file made) without polling: inotify tells
// of every write, and the condition is checked again after each.
//
//   FolderWatch watch(folder);
//   ASSERT_TRUE(watch.waitUntil([&] { return FileExists(folder + "/Shot.tga"); }, 10000));

#include <functional>
#include <string>

class FolderWatch
{
  public:
    explicit FolderWatch(const std::string& folder);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Whether ready() held, now or after a change below the folder, before timeoutMs passed. Without a watch
    // (a folder that is not there) it only checks now.
    bool waitUntil(const std::function<bool()>& ready, int timeoutMs) const;

  private:
    int fd_ = -1;
};
