/*
 * Prints a notice to stderr and exits with status 1.
 */
#include <cstdio>

int main()
{
    std::fprintf(stderr, "velmoth: the engine entry is not built yet\n");
    return 1;
}
