// Screenshots of the last rendered frame. The "Screenshots" folder is the developer's to make; a shot that
// cannot be written says so in the engine log instead of vanishing.

#include "engine/world/world.h"

#include "engine/host/base/engine_log.h"
#include "engine/host/services/core_render.h"
#include "engine/host/services/frame_capture.h"
#include "platform/path.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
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
    errno = 0;
    FILE* file = platform::OpenFile(path.CStr(), "wb+");
    if (file == nullptr)
    {
        const int cause = errno;
        EngineLog(-1, "Screenshot: cannot create %s (%s)", path.CStr(),
                  cause != 0 ? std::strerror(cause) : "no file");
        return;
    }
    const bool written = std::fwrite(file_bytes.data(), 1, file_bytes.size(), file) == file_bytes.size();
    if (std::fclose(file) != 0 || !written)
    {
        EngineLog(-1, "Screenshot: writing %s failed", path.CStr());
    }
}
