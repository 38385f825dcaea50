/*
 * Searches text without regard to case by trying each start position in turn and comparing
 * upper-cased bytes.
 */
#include "engine/host/base/text_helpers.h"

#include <cctype>

const char* StrStrNoCase(const char* haystack, const char* needle)
{
    if (haystack == nullptr || needle == nullptr || needle[0] == '\0')
        return nullptr;
    for (const char* start = haystack; *start != '\0'; ++start)
    {
        const char* h = start;
        const char* n = needle;
        while (*h != '\0' && *n != '\0' &&
               std::toupper(static_cast<unsigned char>(*h)) == std::toupper(static_cast<unsigned char>(*n)))
        {
            ++h;
            ++n;
        }
        // Testing the needle's end, not the haystack's, also accepts a match that finishes exactly
        // where the haystack does.
        if (*n == '\0')
            return start;
    }
    return nullptr;
}
