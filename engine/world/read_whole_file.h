#pragma once

#include "engine/host/base/engine_string.h"

#include <cstddef>

// The whole file in binary mode in a new buffer with a NUL after the bytes; *size (optional) gets the byte
// count. Null when the file is missing, empty or cannot be read whole. The caller frees the buffer with
// free().
char* ReadWholeFile(const EngineString& path, size_t* size);
