#pragma once

// Key numberings: the engine names keys by DirectInput scan code, the X server by key code.

#include <cstdint>

namespace platform
{

// The scan code of an X key code on a PC keyboard (evdev codes plus 8); 0 for keys the engine does not know.
uint32_t ScanCodeOfX11KeyCode(int key_code);

} // namespace platform
