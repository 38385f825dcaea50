#include "engine/host/render_calls.h"

#include <GL/gl.h>

#include <cstddef>

// Stand-ins until the render core answers these calls: the frame is only cleared, overlay text is not drawn,
// and the frame is read back from the window's back buffer.

namespace render_calls
{

bool StartRenderCore(int shader_level)
{
    (void)shader_level;
    return true;
}

void StopRenderCore() {}

void SetOption(int option, float value)
{
    (void)option;
    (void)value;
}

void ResizeView(int width, int height)
{
    glViewport(0, 0, width, height);
}

void RenderFrame()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void FinishFrame() {}

void DrawOverlayText(const char* text, float x, float y, float size)
{
    (void)text;
    (void)x;
    (void)y;
    (void)size;
}

void EnableMultisample()
{
    glEnable(GL_MULTISAMPLE);
}

bool ReadFramePixels(int width, int height, std::vector<uint8_t>* pixels)
{
    if (width <= 0 || height <= 0)
    {
        return false;
    }
    pixels->assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels->data());
    return glGetError() == GL_NO_ERROR;
}

bool EncodeTga(const uint8_t* pixels, int width, int height, int bits_per_pixel, std::vector<uint8_t>* file)
{
    if (pixels == nullptr || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF ||
        (bits_per_pixel != 24 && bits_per_pixel != 32))
    {
        return false;
    }
    size_t data_size = static_cast<size_t>(width) * static_cast<size_t>(height) * (bits_per_pixel / 8);
    file->assign(18, 0);
    (*file)[2] = 2; // uncompressed true colour
    (*file)[12] = static_cast<uint8_t>(width);
    (*file)[13] = static_cast<uint8_t>(width >> 8);
    (*file)[14] = static_cast<uint8_t>(height);
    (*file)[15] = static_cast<uint8_t>(height >> 8);
    (*file)[16] = static_cast<uint8_t>(bits_per_pixel);
    (*file)[17] = bits_per_pixel == 32 ? 8 : 0; // alpha bits; origin bottom left
    file->insert(file->end(), pixels, pixels + data_size);
    return true;
}

} // namespace render_calls
