#pragma once

// The current folder and full path names.

#include <string>

namespace platform
{

// The working directory; "" when it cannot be read.
std::string GetCurrentFolder();

// Changes the working directory; false when that fails.
bool SetCurrentFolder(const char* folder);

// Makes the folder of that game-side name (its parent must exist); true when it exists afterwards.
bool CreateFolder(const char* name);

// The absolute, resolved path of an existing file named game-side ("\" or "/", any letter case); "" when the
// file does not exist.
std::string GetFullPathName(const char* name);

} // namespace platform
