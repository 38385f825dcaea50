#pragma once

// Texture files for the texture tests, written with the texture writer, and the block a loader hands over.

#include "engine/render/api/render_api.h"
#include "tools/texture_writer/texture_writer.h"

#include <cstring>
#include <vector>

using texture_writer::Bytes;

// Loads bytes into the Texture as the loaders do: with one NUL byte appended and counted.
inline bool loadTextureBytes(ResourceHandle texture, Bytes bytes)
{
    bytes.push_back(0);
    return loadResource(texture, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

// A DDS file of one texel per face and level whose texel data is replaced by the given bytes.
inline Bytes ddsWithTexels(texture_writer::DdsLayout layout, const std::vector<uint8_t>& texels)
{
    texture_writer::DdsSpec spec;
    spec.layout = layout;
    spec.width = 1;
    spec.height = 1;
    Bytes file = texture_writer::writeDds(spec);
    const size_t dataOffset = 128;
    file.resize(dataOffset + texels.size());
    std::memcpy(file.data() + dataOffset, texels.data(), texels.size());
    return file;
}

// The value of data byte i of a file made by writeDds.
inline uint8_t ddsDataByte(uint64_t i)
{
    return static_cast<uint8_t>((i * 7 + 1) & 0xFF);
}
