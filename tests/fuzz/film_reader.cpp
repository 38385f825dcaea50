// Films as the film player reads them: the Ogg pages, the first Theora stream's headers, then every frame
// decoded and copied into the frame texture's bytes both ways (planes for the film shader, colour for the
// processor path), until the data ends: damage is passed over as the player passes over it.

#include "engine/host/services/film/film_frame.h"
#include "engine/host/services/film/film_stream.h"
#include "tests/fuzz/exact_input.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
// Keeps one input within the fuzzer's time budget: large frames cost megabytes each.
const int kMaxFrames = 16;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ExactInput input = ExactInput::Bytes(data, size);
    MemoryFilmSource source(input.bytes(), input.size());
    FilmStream stream(source);
    if (stream.ReadHeaders() != FilmStream::HEADERS_VIDEO)
        return 0;
    std::vector<uint8_t> texels;
    int frames = 0;
    double clock = 0.0;
    while (frames < kMaxFrames)
    {
        double time = 0.0;
        const FilmStream::Frame frame = stream.DecodeFrame(clock, &time);
        if (frame == FilmStream::FRAME_NONE)
        {
            if (stream.AtEnd())
                break;
            stream.ReadAndQueue();
            continue;
        }
        ++frames;
        stream.Pace(time - clock);
        yuv_buffer picture;
        if (!stream.GetPicture(&picture) || !IsFilmFrameSide(picture.y_width) ||
            !IsFilmFrameSide(picture.y_height))
            continue;
        // The player's buffer: made for the first frame's size, every frame written into it.
        if (texels.empty())
            texels.assign(static_cast<size_t>(picture.y_width) * picture.y_height * 4, 0);
        const int width = picture.y_width;
        const int height = picture.y_height;
        if (texels.size() != static_cast<size_t>(width) * height * 4)
            __builtin_trap();
        CopyFilmPlanes(picture, width, height, texels.data());
        ConvertFilmToBgra(picture, width, height, texels.data());
    }
    return 0;
}
