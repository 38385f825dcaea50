#pragma once

// A test hook: with VELMOTH_TRACE=1 in the environment the engine writes lines "trace: ..." to standard error
// about what a test cannot see from outside (run-state changes, the frame's input texts, log levels). Without
// it nothing is written.

#include "engine/host/base/printf_check.h"

bool TraceEnabled();
void TraceLine(const char* format, ...) VELMOTH_PRINTF_FORMAT(1, 2);
