/*
 * Scans the last component of a path for its number: "a/Save0012.x" gives 12, "a/b" gives -1.
 */
#include "engine/script/commands/save_number.h"

#include <cstdio>

int32_t SaveNumberOfPath(const char* path)
{
    if (path == nullptr)
        return -1;
    const char* name = path;
    for (const char* c = path; *c != '\0'; ++c)
        if (*c == '\\' || *c == '/')
            name = c + 1;
    int number = 0;
    return std::sscanf(name, "Save%4d", &number) == 1 ? number : -1;
}
