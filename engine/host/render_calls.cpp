#include "engine/host/render_calls.h"

#include "engine/render/api/render_api.h"

#include <GL/gl.h>

#include <cstddef>
#include <cstdlib>

// Stand-ins until the render core answers these calls (marked "stand-in"): the frame is cleared here while no
// camera renders it, and the frame is read back from the window's back buffer.

namespace render_calls
{

bool StartRenderCore(int shader_level)
{
    return initRenderCore(shader_level);
}

void StopRenderCore()
{
    releaseRenderCore();
}

void SetOption(int option, float value)
{
    setOption(option, value);
}

void ResizeView(int width, int height)
{
    resize(0, 0, width, height, true);
}

void RenderFrame()
{
    // Stand-in: the default camera with its pipeline comes with the core resources.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void FinishFrame()
{
    endFrame();
    clearOverlays();
    writeCoreLog();
}

void DrawOverlayText(const char* text, float x, float y, float size, ResourceHandle font)
{
    drawOverlayText(text, x, y, size, 1.0f, 1.0f, 1.0f, font, 0);
}

void EnableMultisample()
{
    // Stand-in: the render core has no call for it yet.
    glEnable(GL_MULTISAMPLE);
}

bool ReadFramePixels(int width, int height, std::vector<uint8_t>* pixels)
{
    // Stand-in until the render core reads back its pipeline's final image.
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
    void* data = nullptr;
    int size = 0;
    if (!encodeTgaImage(pixels, width, height, bits_per_pixel, &data, &size) || data == nullptr || size < 0)
    {
        std::free(data);
        return false;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    file->assign(bytes, bytes + size);
    std::free(data);
    return true;
}

} // namespace render_calls
