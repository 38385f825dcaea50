#pragma once

// Memory for a large buffer that is filled again and again by reads from files (a pack's entry block). Such a
// buffer is backed by large pages where the system allows it: filling many megabytes through ordinary 4 KB
// pages spends more time on the address translation of each page than on the bytes.

#include <cstddef>

namespace platform
{

// size bytes, not cleared; null when there is not the memory for them. Free with FreeLargeBlock.
char* AllocateLargeBlock(size_t size);
void FreeLargeBlock(char* block);

} // namespace platform
