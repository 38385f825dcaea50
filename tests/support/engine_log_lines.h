#pragma once

// The lines of an "Engine.log" without their "[hh:mm:ss] " stamps, for tests that look for what was logged.

#include <fstream>
#include <string>
#include <vector>

inline std::vector<std::string> EngineLogLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
    {
        const size_t stamp = line.find("] ");
        lines.push_back(stamp != std::string::npos && line[0] == '[' ? line.substr(stamp + 2) : line);
    }
    return lines;
}

inline bool EngineLogHas(const std::string& path, const std::string& line)
{
    for (const std::string& logged : EngineLogLines(path))
    {
        if (logged == line)
        {
            return true;
        }
    }
    return false;
}
