#pragma once

// A fresh temporary folder that is the working folder while it lives, for code that reads and writes its
// files relative to the current folder; the previous working folder comes back before the folder is removed.

#include "platform/temp_folder.h"

#include <filesystem>

class WorkingFolder : public TempFolder
{
  public:
    WorkingFolder() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(Path()); }
    ~WorkingFolder() { std::filesystem::current_path(previous_); }

  private:
    std::filesystem::path previous_;
};
