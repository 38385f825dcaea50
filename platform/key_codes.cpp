#include "platform/key_codes.h"

namespace platform
{

namespace
{

struct ExtendedKey
{
    int evdev;
    uint8_t scan_code;
};

// Beyond the main block (evdev 1 to 88 are the scan codes themselves) the two numberings part.
const ExtendedKey EXTENDED_KEYS[] = {
    {92, 121},  {94, 123},  {96, 156},  {97, 157},  {98, 181},  {99, 183},  {100, 184},
    {102, 199}, {103, 200}, {104, 201}, {105, 203}, {106, 205}, {107, 207}, {108, 208},
    {109, 209}, {110, 210}, {111, 211}, {119, 197}, {125, 219}, {126, 220}, {127, 221},
    {142, 223}, {183, 100}, {184, 101}, {185, 102},
};

} // namespace

uint32_t ScanCodeOfX11KeyCode(int key_code)
{
    int evdev = key_code - 8;
    if (evdev >= 1 && evdev <= 88)
    {
        return static_cast<uint32_t>(evdev);
    }
    for (const ExtendedKey& key : EXTENDED_KEYS)
    {
        if (key.evdev == evdev)
        {
            return key.scan_code;
        }
    }
    return 0;
}

} // namespace platform
