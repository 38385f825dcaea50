// The sound line of the report: OpenAL's device list stands where the wave-out device queries were.

#include "engine/host/services/system_report/system_report.h"

#include <AL/alc.h>

EngineString FirstSoundDevice()
{
    if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT") != ALC_TRUE)
    {
        return EngineString();
    }
    // Names with a NUL after each and one more at the end: the first name ends at the first NUL.
    return EngineString(alcGetString(nullptr, ALC_DEVICE_SPECIFIER));
}
