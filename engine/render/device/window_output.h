#pragma once

// The window's own back buffer and the driver's texts: what the engine host needs of OpenGL outside the
// pipelines. They are kept here so that GL is issued only by the render core's device and drawing code.

#include <cstddef>

namespace window_output
{

// Clear colour (r, g, b, a); the colour and depth buffers of the current output are cleared.
void clearColorAndDepth(float r, float g, float b, float a);
// Multisampled rasterisation from now on (the antialiasing setting).
void enableMultisample();
// width x height pixels of 4 bytes (R, G, B, A) of the back buffer, rows from the bottom, into pixels of
// capacity bytes. False for an empty size, a buffer too small, or a GL error.
bool readBackBuffer(int width, int height, void* pixels, size_t capacity);
// GL_VENDOR, GL_RENDERER or GL_VERSION (which 0, 1, 2); "" without a context or for another number.
const char* driverString(int which);

} // namespace window_output
