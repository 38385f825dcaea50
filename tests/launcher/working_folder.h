#pragma once

// The launcher reads and writes its files relative to the current folder: a test runs it inside a fresh
// folder and goes back afterwards.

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
