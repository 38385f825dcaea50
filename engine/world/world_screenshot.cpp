// Screenshots of the last rendered frame.

#include "engine/world/world.h"

#include "engine/host/core_render.h"
#include "engine/host/frame_capture.h"
#include "platform/path.h"

#include <cstdio>
#include <vector>

void World::SaveScreenshot(EngineString name)
{
    if (core_ == nullptr)
    {
        return;
    }
    // The final image of the main camera's pipeline.
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    if (!ReadFramePixels(core_->GetActiveCamera(), static_cast<int>(core_->GetViewWidth()),
                         static_cast<int>(core_->GetViewHeight()), &width, &height, &pixels))
    {
        return;
    }
    // RGBA to the B, G, R byte order of a 24-bit TGA.
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> colour(count * 3);
    for (size_t i = 0; i < count; ++i)
    {
        colour[i * 3 + 0] = pixels[i * 4 + 2];
        colour[i * 3 + 1] = pixels[i * 4 + 1];
        colour[i * 3 + 2] = pixels[i * 4 + 0];
    }
    std::vector<uint8_t> file_bytes;
    if (!EncodeTga(colour.data(), width, height, 24, &file_bytes))
    {
        return;
    }
    EngineString path = EngineString::Format("Screenshots\\%s", name.CStr());
    FILE* file = platform::OpenFile(path.CStr(), "wb+");
    if (file == nullptr)
    {
        return;
    }
    std::fwrite(file_bytes.data(), 1, file_bytes.size(), file);
    std::fclose(file);
}
