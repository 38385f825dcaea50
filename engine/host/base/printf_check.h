#pragma once

// Lets the compiler check the arguments of a printf-style function against its format (argument positions
// count from 1; for a non-static member function the object is position 1).
#if defined(__GNUC__) || defined(__clang__)
#define VELMOTH_PRINTF_FORMAT(format_index, first_arg)                                                       \
    __attribute__((format(printf, format_index, first_arg)))
#else
#define VELMOTH_PRINTF_FORMAT(format_index, first_arg)
#endif
