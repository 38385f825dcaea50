#pragma once

// Comparing names the way the game's Windows code did with its case-insensitive string compare: ASCII
// letters without regard to case, every other byte as it stands (no locale is consulted).

namespace platform
{

// Whether a and b hold the same text when 'A'-'Z' count as 'a'-'z'. Two nulls are equal; a null never
// equals a text.
bool EqualsIgnoringAsciiCase(const char* a, const char* b);

} // namespace platform
