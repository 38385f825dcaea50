#pragma once

// The number a save file is listed under, read from its name.

#include <cstdint>

// The number of a save file's name (after the last "\" or "/"): "Save" and a decimal number of at most four
// characters; -1 when the name is not of that form.
int32_t SaveNumberOfPath(const char* path);
