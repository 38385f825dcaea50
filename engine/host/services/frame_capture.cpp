#include "engine/host/services/frame_capture.h"

#include <cstddef>
#include <cstdlib>

namespace
{

// The largest picture a 32-bit byte count of the render core's calls can carry.
const size_t LARGEST_PICTURE = 0x7FFFFFFF;

// Room for width x height pixels of 4 bytes; false when the size is empty or too large.
bool MakeRoom(int width, int height, std::vector<uint8_t>* pixels)
{
    if (width <= 0 || height <= 0)
    {
        return false;
    }
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (size > LARGEST_PICTURE)
    {
        return false;
    }
    pixels->assign(size, 0);
    return true;
}

} // namespace

bool ReadFramePixels(NodeHandle camera, int view_width, int view_height, int* width, int* height,
                     std::vector<uint8_t>* pixels)
{
    const int pipeline = getNodeParami(camera, CAMERA_PARAM_PIPELINE);
    if (pipeline == NODE_PARAM_NONE || pipeline == 0)
    {
        // Without the core packs the camera has no pipeline to read from, and the window's back buffer is the
        // frame.
        *width = view_width;
        *height = view_height;
        return MakeRoom(view_width, view_height, pixels) &&
               readWindowPixels(view_width, view_height, pixels->data(), static_cast<int>(pixels->size()));
    }
    int components = 0;
    if (!getPipelineRenderTargetData(pipeline, "", 0, width, height, &components, nullptr, 0) ||
        components != 4 || !MakeRoom(*width, *height, pixels))
    {
        return false;
    }
    // A negative size asks for bytes.
    return getPipelineRenderTargetData(pipeline, "", 0, width, height, &components, pixels->data(),
                                       -static_cast<int>(pixels->size()));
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
