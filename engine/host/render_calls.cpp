#include "engine/host/render_calls.h"

#include "engine/render/gl/gl_extensions.h"

#include <GL/gl.h>

#include <cstddef>
#include <cstdlib>

// Stand-ins where the render core has no call yet (marked "stand-in"): clearing the window before a frame and
// the frame's multisampling are issued here.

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

int FeatureLevel()
{
    return glFeatureLevel;
}

int SupportedLevel()
{
    return glSupportedLevel;
}

void ClearFrame()
{
    // Stand-in: the render core clears only inside its pipelines.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void FinishFrame()
{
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

namespace
{

// Stand-in: without the core packs the camera has no pipeline to read from, and the window's back buffer is
// the frame.
bool ReadBackBuffer(int width, int height, std::vector<uint8_t>* pixels)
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

} // namespace

bool ReadFramePixels(NodeHandle camera, int view_width, int view_height, int* width, int* height,
                     std::vector<uint8_t>* pixels)
{
    int pipeline = getNodeParami(camera, CAMERA_PARAM_PIPELINE);
    if (pipeline == NODE_PARAM_NONE || pipeline == 0)
    {
        *width = view_width;
        *height = view_height;
        return ReadBackBuffer(view_width, view_height, pixels);
    }
    int components = 0;
    if (!getPipelineRenderTargetData(pipeline, "", 0, width, height, &components, nullptr, 0) ||
        *width <= 0 || *height <= 0 || components != 4)
    {
        return false;
    }
    const size_t size = static_cast<size_t>(*width) * static_cast<size_t>(*height) * 4;
    if (size > 0x7FFFFFFF)
    {
        return false;
    }
    pixels->assign(size, 0);
    // A negative size asks for bytes.
    return getPipelineRenderTargetData(pipeline, "", 0, width, height, &components, pixels->data(),
                                       -static_cast<int>(size));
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
