#pragma once

// What the process tests on the demo's data share: the windowed settings they run with, and the lines of
// the logs they read.

#include <sstream>
#include <string>
#include <vector>

namespace engine_test
{

inline const char* const SETTINGS =
    "<EngineConfig version=\"1.0\">\n\t<Graphics ResolutionX=\"640\" ResolutionY=\"480\" "
    "ShaderLevel=\"2\" AntialiasingLevel=\"0\" Fullscreen=\"false\" "
    "VSync=\"true\"/>\n</EngineConfig>\n";

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        lines.push_back(line);
    }
    return lines;
}

} // namespace engine_test
