#pragma once

// The render core writes a few lines into the host's engine log (folder traffic). It knows nothing of the
// host: the host hands it a function with setRenderCoreEngineLog, and without one the lines are dropped.

#include "engine/host/base/printf_check.h"

namespace render_core
{

void writeEngineLog(int level, const char* format, ...) VELMOTH_PRINTF_FORMAT(2, 3);

} // namespace render_core
