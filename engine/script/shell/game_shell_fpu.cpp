/*
 * Switches the x87 unit to extended precision and describes the resulting control word as text. On
 * other processors it only describes a fixed default word.
 */
#include "engine/script/shell/game_shell_fpu.h"

#include <cstdio>

namespace
{

// Extended precision is both bits of the field set, so an OR is enough to select it: 0x027F
// becomes 0x037F.
const uint16_t PRECISION_EXTENDED = 0x0300;

const char* const PRECISION_NAMES[4] = {"single(24bit)", "reserved", "double(53bit)", "extended(64bit)"};
const char* const ROUNDING_NAMES[4] = {"round to nearest (even)", "round down", "round up", "round toward zero"};

uint16_t SetExtendedPrecision()
{
#if defined(__i386__) || defined(__x86_64__)
    uint16_t word = 0;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    word = static_cast<uint16_t>(word | PRECISION_EXTENDED);
    __asm__ volatile("fldcw %0" : : "m"(word));
    return word;
#else
    // The x87 unit's word after its reset: extended precision, round to nearest, all exceptions masked.
    return 0x037F;
#endif
}

} // namespace

uint16_t ReportFpuControlWord(char* report, size_t size)
{
    const uint16_t word = SetExtendedPrecision();
    // The word is set and returned even without a report buffer.
    if (report != nullptr && size > 0)
    {
        // For 0x037F the fields are 3 (extended), 0 (nearest) and masks 3f.
        std::snprintf(report, size,
                      "FPU control word is set to: 0x%04x, that means:\nPrecision: %s\nRounding: %s\nException "
                      "masks: %02x\n",
                      word, PRECISION_NAMES[(word >> 8) & 3], ROUNDING_NAMES[(word >> 10) & 3], word & 0x3F);
    }
    return word;
}
