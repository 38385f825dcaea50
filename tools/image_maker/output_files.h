#pragma once

// Output of the content tools: the data folder with its sub-folders, and whole files written into it.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace image_maker
{

// Makes the folder and the named folders below it (those that exist are kept).
void makeFolders(const std::string& folder, std::initializer_list<const char*> below);

// Writes the file whole; on failure says so on standard error, naming the tool, and gives false.
bool writeOutput(const char* tool, const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace image_maker
