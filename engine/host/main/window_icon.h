#pragma once

// The window icon, an image file compiled into the program at build time (tools/icon_maker draws it).

#include <cstddef>

struct GLFWwindow;

extern const unsigned char g_window_icon_image[];
extern const size_t g_window_icon_image_size;

// Decodes the compiled-in image and sets it as the window's icon; false when it does not decode.
bool SetWindowIcon(GLFWwindow* window);
