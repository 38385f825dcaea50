/*
 * Asks the system for processor, memory, name, pointer and monitor facts. Where a raw value needs
 * interpreting, the function that fetches it passes it to a second one that works on its arguments
 * alone, so the rules can be tried on made-up input. No state is kept between calls; each call
 * asks the system anew.
 */
#include "platform/system_info.h"

#include <GLFW/glfw3.h>
#include <X11/Xlib.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <cstdio>
#include <cstring>

namespace platform
{

std::string ParseProcessorName(const char* cpuinfo)
{
    static const char KEY[] = "model name";
    for (const char* line = cpuinfo; line != nullptr && *line != '\0';)
    {
        const char* end = std::strchr(line, '\n');
        const size_t length = end != nullptr ? static_cast<size_t>(end - line) : std::strlen(line);
        if (std::strncmp(line, KEY, sizeof KEY - 1) == 0)
        {
            // The search is held to this line's length, so a key line without a colon is passed
            // over instead of borrowing the colon of a later line.
            const char* colon = static_cast<const char*>(std::memchr(line, ':', length));
            if (colon != nullptr)
            {
                const char* value = colon + 1;
                while (value < line + length && (*value == ' ' || *value == '\t'))
                {
                    ++value;
                }
                return std::string(value, line + length);
            }
        }
        line = end != nullptr ? end + 1 : nullptr;
    }
    return "";
}

std::string GetProcessorName()
{
    FILE* file = std::fopen("/proc/cpuinfo", "r");
    if (file == nullptr)
    {
        return "";
    }
    // Files under /proc report no usable size, so the text is gathered in chunks until a read
    // returns nothing.
    std::string text;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
    {
        text.append(chunk, got);
    }
    std::fclose(file);
    return ParseProcessorName(text.c_str());
}

uint32_t ClampMemory(uint64_t bytes)
{
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

uint32_t GetTotalMemory()
{
    struct sysinfo info;
    if (sysinfo(&info) != 0)
    {
        return 0;
    }
    // totalram counts units of mem_unit bytes. Widening it before the product keeps the
    // multiplication from wrapping where unsigned long has 32 bits.
    return ClampMemory(static_cast<uint64_t>(info.totalram) * info.mem_unit);
}

std::string FormatSystemName(const char* sysname, const char* release, const char* machine)
{
    std::string name = std::string(sysname) + " " + release;
    const std::string arch = machine;
    if (arch == "x86_64")
    {
        name += " 64bit";
    }
    else if (arch == "i386" || arch == "i486" || arch == "i586" || arch == "i686")
    {
        name += " 32bit";
    }
    return name;
}

std::string GetSystemName()
{
    struct utsname names;
    if (uname(&names) != 0)
    {
        return "<unknown>";
    }
    return FormatSystemName(names.sysname, names.release, names.machine);
}

// A count of 3 gives 3 buttons and no wheel, 5 gives 3 and a wheel, and 9 gives 3 + 2 = 5 and a
// wheel. A count of 4 still gives 3 without a wheel, and a negative one gives 0.
void CountMouseButtons(int x_buttons, int* buttons, bool* wheel)
{
    // X numbers the wheel's four directions as buttons 4 to 7; further buttons follow them.
    *wheel = x_buttons >= 5;
    *buttons = x_buttons <= 3 ? (x_buttons > 0 ? x_buttons : 0) : 3 + (x_buttons > 7 ? x_buttons - 7 : 0);
}

void GetMouseButtons(int* buttons, bool* wheel)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        *buttons = 0;
        *wheel = false;
        return;
    }
    unsigned char map[256];
    // The result is the number of buttons the pointer has; the mapping itself is not used.
    const int count = XGetPointerMapping(display, map, sizeof map);
    XCloseDisplay(display);
    CountMouseButtons(count, buttons, wheel);
}

int GetMonitorCount()
{
    int count = 0;
    glfwGetMonitors(&count);
    return count;
}

} // namespace platform
