// The engine's reading of "Engine.config": any text gives settings, never a crash.

#include "engine/host/main/start_settings.h"

#include "tests/fuzz/exact_input.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ExactInput text = ExactInput::Text(data, size);
    GraphicsSettings settings = ParseGraphicsSettings(text.data());
    (void)settings;
    return 0;
}
