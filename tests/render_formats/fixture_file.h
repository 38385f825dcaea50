#pragma once

// The small hand-written GPU files of tests/fixtures/gpu, read whole as the resource loaders hand them over.

#include <fstream>
#include <sstream>
#include <string>

// The file's bytes; the block a loader passes is text.c_str() with text.size() + 1 bytes (its appended NUL).
inline std::string readGpuFixture(const char* name)
{
    std::ifstream file(std::string(VELMOTH_SOURCE_DIR) + "/tests/fixtures/gpu/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
