/*
 * Assembles each file as a byte vector that the caller can join with concat and store with
 * saveBytes. The DDS, EIM and PSD writers lay out their headers field by field, little-endian for
 * the first two and big-endian for PSD, while PNG and HDR are encoded by stb_image_write through
 * appendBytes. Header values are written as given and not checked against the data, so a caller
 * can build files whose header and contents disagree. No state is kept between calls.
 */
#include "tools/texture_writer/texture_writer.h"

#include <stb/stb_image_write.h>

#include <cstdio>
#include <cstring>

namespace texture_writer
{

namespace
{

void putU32(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void putU16(Bytes& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

uint32_t code(const char text[4])
{
    uint32_t value = 0;
    std::memcpy(&value, text, 4); // the writer runs on little-endian machines only, like the engine
    return value;
}

struct PixelFormat
{
    uint32_t flags;
    uint32_t fourCC;
    uint32_t bits;
    uint32_t alphaMask;
};

PixelFormat pixelFormat(DdsLayout layout)
{
    const uint32_t fourCCFlag = 0x4;
    const uint32_t rgbFlag = 0x40;
    const uint32_t alphaFlag = 0x1;
    switch (layout)
    {
    case DDS_DXT1:
        return {fourCCFlag, code("DXT1"), 0, 0};
    case DDS_DXT3:
        return {fourCCFlag, code("DXT3"), 0, 0};
    case DDS_DXT5:
        return {fourCCFlag, code("DXT5"), 0, 0};
    case DDS_HALF_FLOAT:
        return {fourCCFlag, 113, 0, 0};
    case DDS_FLOAT:
        return {fourCCFlag, 116, 0, 0};
    case DDS_BGR24:
        return {rgbFlag, 0, 24, 0};
    case DDS_BGRA32:
        return {rgbFlag | alphaFlag, 0, 32, 0xFF000000u};
    case DDS_BGRX32:
        return {rgbFlag, 0, 32, 0};
    case DDS_BGRA32_NO_MASK:
        return {rgbFlag | alphaFlag, 0, 32, 0};
    }
    return {0, 0, 0, 0};
}

// A side of 1 stays 1 while the other goes on shrinking: 8 x 2 is followed by 4 x 1, 2 x 1 and 1 x
// 1.
uint32_t halve(uint32_t size)
{
    return size > 1 ? size / 2 : size;
}

} // namespace

uint64_t ddsLevelBytes(DdsLayout layout, uint32_t width, uint32_t height)
{
    const uint64_t w = width;
    const uint64_t h = height;
    switch (layout)
    {
    case DDS_DXT1:
        // Sides round up to whole 4 x 4 blocks, so a 5 x 5 level takes 2 * 2 * 8 = 32 bytes and a
        // 1 x 1 level still takes 8. The 64-bit operands keep large sizes from wrapping.
        return ((w + 3) / 4) * ((h + 3) / 4) * 8;
    case DDS_DXT3:
    case DDS_DXT5:
        return ((w + 3) / 4) * ((h + 3) / 4) * 16;
    case DDS_HALF_FLOAT:
        return w * h * 8;
    case DDS_FLOAT:
        return w * h * 16;
    case DDS_BGR24:
        return w * h * 3;
    default:
        return w * h * 4;
    }
}

Bytes writeDds(const DdsSpec& spec)
{
    const bool mipFlag = spec.forceMipFlag || spec.mipCount > 1;
    const PixelFormat pf = pixelFormat(spec.layout);
    Bytes out = {'D', 'D', 'S', ' '};
    // Only the number stored here changes with headerSize; the header itself is 128 bytes whatever
    // it says.
    putU32(out, spec.headerSize);
    putU32(out, 0x1007 | (mipFlag ? 0x20000u : 0u)); // caps, height, width, pixel format (+ mipmap count)
    putU32(out, spec.height);
    putU32(out, spec.width);
    putU32(out, 0); // pitch or linear size
    putU32(out, 0); // depth
    putU32(out, mipFlag ? spec.mipCount : 0);
    for (int i = 0; i < 11; ++i)
        putU32(out, 0);
    putU32(out, 32);
    putU32(out, pf.flags);
    putU32(out, pf.fourCC);
    putU32(out, pf.bits);
    // Colour masks are written for the uncompressed layouts alone, which are the ones with a
    // non-zero bit count.
    putU32(out, pf.bits ? 0xFF0000u : 0u);
    putU32(out, pf.bits ? 0xFF00u : 0u);
    putU32(out, pf.bits ? 0xFFu : 0u);
    putU32(out, pf.alphaMask);
    putU32(out, 0x1000 | (spec.cube ? 0x8u : 0u)); // texture (+ complex)
    putU32(out, (spec.cube ? 0xFE00u : 0u) | spec.extraCaps2);
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, 0);

    // The amount of data is chosen apart from the header's count: mipCount 3 with dataLevels 1
    // announces three levels but holds the largest only.
    uint32_t levels = spec.dataLevels ? spec.dataLevels : spec.mipCount;
    if (levels == 0)
        levels = 1;
    const int faces = spec.cube ? 6 : 1;
    // Runs on across levels and faces without a reset, so a byte's value depends on its place in
    // the whole data. In a 4 x 4 DXT1 cube map the second face starts at index 8 with 8 * 7 + 1 =
    // 57. The pattern repeats every 256 bytes.
    uint64_t index = 0;
    for (int face = 0; face < faces; ++face)
    {
        uint32_t w = spec.width;
        uint32_t h = spec.height;
        for (uint32_t level = 0; level < levels; ++level)
        {
            const uint64_t bytes = ddsLevelBytes(spec.layout, w, h);
            for (uint64_t i = 0; i < bytes; ++i, ++index)
                out.push_back(static_cast<uint8_t>((index * 7 + 1) & 0xFF));
            w = halve(w);
            h = halve(h);
        }
    }
    // The adjustment applies to the finished file, so a large cut can reach into the header, and
    // one as long as the file or longer leaves it empty. Added bytes are zeros.
    if (spec.sizeAdjust < 0)
    {
        const uint64_t cut = static_cast<uint64_t>(-spec.sizeAdjust);
        out.resize(cut < out.size() ? out.size() - cut : 0);
    }
    else
    {
        out.resize(out.size() + static_cast<uint64_t>(spec.sizeAdjust), 0);
    }
    return out;
}

Bytes writeEimHeader(uint16_t version, uint32_t dataLength, uint32_t imageWidth, uint32_t imageHeight,
                     uint32_t secondWidth, uint32_t secondHeight)
{
    Bytes out = {'E', 'I', 'M', ' '};
    putU16(out, version);
    putU16(out, 0);
    putU32(out, dataLength);
    putU32(out, imageWidth);
    putU32(out, imageHeight);
    // The second size is ignored for other versions. The image data is not appended here;
    // dataLength is just the number the header states.
    if (version == 2)
    {
        putU32(out, secondWidth);
        putU32(out, secondHeight);
    }
    return out;
}

Bytes concat(const Bytes& first, const Bytes& second)
{
    Bytes out = first;
    out.insert(out.end(), second.begin(), second.end());
    return out;
}

bool saveBytes(const char* path, const Bytes& bytes)
{
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a short write. Its result counts
    // too, because buffered bytes may fail to reach the disk only then. A failure can leave a
    // partial file behind.
    return std::fclose(file) == 0 && written;
}

namespace
{

// The encoder may deliver its output in several pieces, so each call adds to the end of the Bytes
// that context points to.
void appendBytes(void* context, void* data, int size)
{
    Bytes* out = static_cast<Bytes*>(context);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

} // namespace

Bytes writePng(uint32_t width, uint32_t height, const Bytes& rgba)
{
    Bytes out;
    // rgba must hold width * height * 4 bytes, with rows packed without padding, as the last
    // argument states.
    stbi_write_png_to_func(appendBytes, &out, static_cast<int>(width), static_cast<int>(height), 4,
                           rgba.data(), static_cast<int>(width * 4));
    return out;
}

Bytes writeHdr(uint32_t width, uint32_t height, const std::vector<float>& rgb)
{
    Bytes out;
    stbi_write_hdr_to_func(appendBytes, &out, static_cast<int>(width), static_cast<int>(height), 3,
                           rgb.data());
    return out;
}

Bytes writePsd(uint16_t channels, uint32_t width, uint32_t height, uint16_t depth, uint16_t compression,
               const Bytes& data)
{
    Bytes out = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0};
    // Big-endian, as PSD stores every number.
    auto put = [&out](uint32_t value, int count)
    {
        // Sends the highest of count bytes first: 300 in two bytes becomes 1, 44.
        for (int shift = 8 * (count - 1); shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(value >> shift));
    };
    put(channels, 2);
    // PSD stores height before width, the reverse of the parameter order. With the three empty
    // sections and the compression field, the data starts at byte 40.
    put(height, 4);
    put(width, 4);
    put(depth, 2);
    put(3, 2); // RGB
    for (int section = 0; section < 3; ++section)
        put(0, 4);
    put(compression, 2);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

} // namespace texture_writer
