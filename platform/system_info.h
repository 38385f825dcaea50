#pragma once

// Facts about the machine for the engine's system report, each with the neutral value of a source that fails.

#include <cstdint>
#include <string>

namespace platform
{

// The first "model name" of /proc/cpuinfo without leading blanks; "" when there is none.
std::string GetProcessorName();
// The same over the text of such a file.
std::string ParseProcessorName(const char* cpuinfo);

// Total physical memory in bytes, held at the 32-bit maximum as a 32-bit program was told it; 0 on failure.
uint32_t GetTotalMemory();
// A byte count in the 32-bit form above.
uint32_t ClampMemory(uint64_t bytes);

// The system's name, release and word size ("Linux 6.1.0-18-amd64 64bit"); "<unknown>" when uname fails.
std::string GetSystemName();
// The same from uname's fields: " 64bit" for x86_64, " 32bit" for the x86 machines, nothing for others.
std::string FormatSystemName(const char* sysname, const char* release, const char* machine);

// The pointer's buttons without the wheel's and whether a wheel is there (buttons 4 and 5 of X); 0 and false
// without a display.
void GetMouseButtons(int* buttons, bool* wheel);
// The same from the number of buttons X reports.
void CountMouseButtons(int x_buttons, int* buttons, bool* wheel);

// The number of monitors GLFW knows (needs glfwInit); 0 when none.
int GetMonitorCount();

} // namespace platform
