// The engine's reading of "Engine.config": any text gives settings, never a crash.

#include "engine/host/start_settings.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    GraphicsSettings settings = ParseGraphicsSettings(text.c_str());
    (void)settings;
    return 0;
}
