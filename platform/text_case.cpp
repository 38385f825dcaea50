/*
 * Compares two strings in step, folding 'A' to 'Z' on both sides, and stops at the first
 * difference or NUL.
 */
#include "platform/text_case.h"

namespace platform
{
namespace
{

char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool EqualsIgnoringAsciiCase(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
    {
        if (FoldAscii(*a) != FoldAscii(*b))
            return false;
    }
    // At least one side is at its NUL here, so "ab" against "abc" compares NUL with 'c' and fails.
    return *a == *b;
}

} // namespace platform
