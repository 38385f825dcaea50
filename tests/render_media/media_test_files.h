#pragma once

// Loads media files into resources as the loaders do: the file's bytes with one NUL appended and counted.

#include "engine/render/api/render_api.h"
#include "tools/media_writer/sample_writer.h"

#include <cmath>
#include <cstdint>
#include <vector>

using media_writer::Bytes;

inline bool loadBytes(ResourceHandle res, Bytes bytes)
{
    bytes.push_back(0);
    return loadResource(res, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

// frames x channels samples of a quiet tone, the same on every channel.
inline std::vector<int16_t> toneSamples(int frames, int channels)
{
    std::vector<int16_t> samples;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<int16_t>(6000.0 * std::sin(i * 0.07)));
    return samples;
}
