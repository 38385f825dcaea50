// The thumbnail of the next save game, sampled down from the last rendered frame.

#include "engine/world/world.h"

#include "engine/host/base/engine_log.h"
#include "engine/host/services/core_render.h"
#include "engine/host/services/frame_capture.h"
#include "engine/world/save_header.h"

#include <algorithm>

namespace
{

const uint32_t SMALLEST_SIDE = 4;
const uint32_t LARGEST_SIDE = 256;

// The smallest power of two from 4 to 256 not below the request; above 256 the side stays as it was.
uint32_t ThumbnailSide(int request, uint32_t current)
{
    if (request > static_cast<int>(LARGEST_SIDE))
    {
        return current;
    }
    uint32_t side = SMALLEST_SIDE;
    while (static_cast<int>(side) < request)
    {
        side *= 2;
    }
    return side;
}

} // namespace

void ShrinkFrameToThumbnail(const uint8_t* source, int width, int height, uint32_t thumb_width,
                            uint32_t thumb_height, uint8_t* out)
{
    const float sy = static_cast<float>(height) / static_cast<float>(thumb_height + 2);
    const float sx = (static_cast<float>(width) / static_cast<float>(height)) * sy;
    const int left = std::max(0, (width - static_cast<int>(static_cast<float>(thumb_width) * sx)) / 2);
    const int dx = static_cast<int>(sx * 0.5f);
    const int dy = static_cast<int>(sy * 0.5f);
    // Wide requests would sample past the picture's sides: every sample is held inside it.
    auto at = [&](int row, int column) {
        row = std::min(std::max(row, 0), height - 1);
        column = std::min(std::max(column, 0), width - 1);
        return source + (static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)) * 4;
    };
    for (uint32_t y = 0; y < thumb_height; ++y)
    {
        const int r = static_cast<int>(static_cast<float>(y) * sy);
        for (uint32_t x = 0; x < thumb_width; ++x)
        {
            const int c = left + static_cast<int>(static_cast<float>(x) * sx);
            const uint8_t* samples[4] = {at(r, c), at(r, c + dx), at(r + dy, c + dx), at(r + dy, c)};
            uint8_t* pixel = out + ((static_cast<size_t>(thumb_height - 1 - y) * thumb_width) + x) * 4;
            // The source's red and blue change places and alpha is opaque: the thumbnail's first row is the
            // top of the picture.
            const int order[3] = {2, 1, 0};
            for (int channel = 0; channel < 3; ++channel)
            {
                int sum = 0;
                for (const uint8_t* sample : samples)
                {
                    sum += sample[order[channel]];
                }
                pixel[channel] = static_cast<uint8_t>(sum >> 2);
            }
            pixel[3] = 255;
        }
    }
}

void World::StoreGameSaveScreen(int width, int height)
{
    EngineLogOverlay(2, "StoreGameSaveScreen width: %d height: %d", width, height);
    if (core_ == nullptr)
    {
        return;
    }
    const uint32_t thumb_width = ThumbnailSide(width, thumbnail_width_);
    const uint32_t thumb_height = ThumbnailSide(height, thumbnail_height_);
    int frame_width = 0;
    int frame_height = 0;
    std::vector<uint8_t> frame;
    // Without a picture the last thumbnail stays: a save must never carry a half-made one.
    if (!ReadFramePixels(core_->GetActiveCamera(), static_cast<int>(core_->GetViewWidth()),
                         static_cast<int>(core_->GetViewHeight()), &frame_width, &frame_height, &frame) ||
        frame_width <= 0 || frame_height <= 0 ||
        frame.size() < static_cast<size_t>(frame_width) * static_cast<size_t>(frame_height) * 4)
    {
        EngineLog(1, "StoreGameSaveScreen: no picture to take the thumbnail from");
        return;
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(thumb_width) * thumb_height * 4);
    ShrinkFrameToThumbnail(frame.data(), frame_width, frame_height, thumb_width, thumb_height, pixels.data());
    SetThumbnail(thumb_width, thumb_height, pixels);
}
