#pragma once

// The window icon, an image file compiled into the program at build time (tools/icon_maker draws it).

#include <cstddef>

extern const unsigned char g_window_icon_image[];
extern const size_t g_window_icon_image_size;
