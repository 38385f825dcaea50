#pragma once

// The file search of a folder: the names of the entries of a folder given by a game-side name.

#include <string>
#include <vector>

namespace platform
{

// The names of the entries of the folder (resolved with ResolvePath), "." and ".." left out, in byte order
// of their names so that every run lists them alike. Empty when the folder does not exist.
std::vector<std::string> ListFolder(const char* folder);

} // namespace platform
