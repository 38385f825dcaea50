#pragma once

// Marking bytes that a reader must not touch, for AddressSanitizer: a pack's data is handed to the readers in
// blocks that are larger than the entry, and the bytes past the entry are marked unreadable meanwhile so
// that a reader that reads past its data is still caught. Without the sanitizer the marks cost nothing.

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMOTH_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(VELMOTH_ASAN)
#include <sanitizer/asan_interface.h>
#define VELMOTH_POISONING 1
#else
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif
