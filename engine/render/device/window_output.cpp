/*
 * Thin wrappers over plain GL calls that act on whatever context is current and keep no state of
 * their own between calls.
 */
#include "engine/render/device/window_output.h"

#include "engine/render/gl/gl_headers.h"

namespace window_output
{

void clearColorAndDepth(float r, float g, float b, float a)
{
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void enableMultisample()
{
    glEnable(GL_MULTISAMPLE);
}

bool readBackBuffer(int width, int height, void* pixels, size_t capacity)
{
    // Dividing the capacity avoids an overflowing product: 100 x 50 pixels need 20000 bytes, and
    // 19999 / 4 / 100 gives 49, below 50, so that buffer is refused.
    if (width <= 0 || height <= 0 || pixels == nullptr ||
        capacity / 4 / static_cast<size_t>(width) < static_cast<size_t>(height))
    {
        return false;
    }
    glReadBuffer(GL_BACK);
    // Rows are packed without padding, which the capacity check counts on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return glGetError() == GL_NO_ERROR;
}

const char* driverString(int which)
{
    static const GLenum NAMES[3] = {GL_VENDOR, GL_RENDERER, GL_VERSION};
    if (which < 0 || which > 2)
    {
        return "";
    }
    const GLubyte* text = glGetString(NAMES[which]);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

} // namespace window_output
