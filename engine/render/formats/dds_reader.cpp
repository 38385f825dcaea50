#include "engine/render/formats/dds_reader.h"

#include "engine/host/base/byte_cursor.h"

namespace formats
{

namespace
{

const uint64_t kDdsHeaderBytes = 128; // magic and the 124-byte header
const uint32_t kDdsHeaderSize = 124;
const uint32_t kFlagMipmapCount = 0x20000;
const uint32_t kPixelAlphaPixels = 0x1;
const uint32_t kPixelFourCC = 0x4;
const uint32_t kPixelRgb = 0x40;
const uint32_t kCaps2CubeMap = 0x200;
const uint32_t kCubeFaces = 6;

// The code as the header's little-endian field holds it.
uint32_t fourCC(const char code[4])
{
    return ByteCursor(reinterpret_cast<const uint8_t*>(code), 4).readU32();
}

struct DdsPixelFormat
{
    uint32_t flags;
    uint32_t fourCC;
    uint32_t bitCount;
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
    uint32_t alphaMask;
};

struct FourCCFormat
{
    uint32_t code;
    TextureFormat format;
    TexelData texelData;
};

bool pixelFormatOf(const DdsPixelFormat& pf, TextureFormat& format, TexelData& texelData)
{
    const FourCCFormat fourCCFormats[] = {
        {fourCC("DXT1"), TEXTURE_FORMAT_DXT1, TEXEL_DATA_BYTES},
        {fourCC("DXT3"), TEXTURE_FORMAT_DXT3, TEXEL_DATA_BYTES},
        {fourCC("DXT5"), TEXTURE_FORMAT_DXT5, TEXEL_DATA_BYTES},
        {113, TEXTURE_FORMAT_RGBA16F, TEXEL_DATA_HALF_FLOATS},
        {116, TEXTURE_FORMAT_RGBA32F, TEXEL_DATA_FLOATS},
    };
    texelData = TEXEL_DATA_BYTES;
    if (pf.flags & kPixelFourCC)
    {
        for (const FourCCFormat& entry : fourCCFormats)
        {
            if (entry.code == pf.fourCC)
            {
                format = entry.format;
                texelData = entry.texelData;
                return true;
            }
        }
        return false;
    }
    const bool bgrMasks = pf.redMask == 0xFF0000 && pf.greenMask == 0xFF00 && pf.blueMask == 0xFF;
    if (!(pf.flags & kPixelRgb) || !bgrMasks)
        return false;
    if (pf.bitCount == 24)
    {
        format = TEXTURE_FORMAT_BGR8;
        return true;
    }
    if (pf.bitCount == 32)
    {
        const bool alpha = (pf.flags & kPixelAlphaPixels) && pf.alphaMask != 0;
        format = alpha ? TEXTURE_FORMAT_BGRA8 : TEXTURE_FORMAT_BGRX8;
        return true;
    }
    return false;
}

// Lists every level of every face in file order and checks each against the data. A header may name more
// levels than the full chain of the top level has: past the chain each level stays 1 x 1 and still takes its
// bytes in the file, but GL takes no such level, so those are checked in one sum and left out of the list.
bool planLevels(DdsImage& image, uint64_t size, FormatError& error)
{
    const uint32_t faces = image.kind == TEXTURE_KIND_CUBE ? kCubeFaces : 1;
    const uint32_t chain = maxMipLevels(image.width, image.height);
    const uint32_t listed = image.mipCount < chain ? image.mipCount : chain;
    uint64_t offset = kDdsHeaderBytes;
    image.levels.clear();
    for (uint32_t face = 0; face < faces; ++face)
    {
        uint32_t width = image.width;
        uint32_t height = image.height;
        for (uint32_t level = 0; level < listed; ++level)
        {
            uint64_t bytes = 0;
            if (!textureLevelBytes(image.format, width, height, bytes) || bytes > size - offset)
            {
                image.levels.clear();
                return error.set("Corrupt DDS");
            }
            TextureLevel entry;
            entry.face = face;
            entry.level = level;
            entry.width = width;
            entry.height = height;
            entry.offset = offset;
            entry.size = bytes;
            image.levels.push_back(entry);
            offset += bytes;
            if (width > 1)
                width /= 2;
            if (height > 1)
                height /= 2;
        }
        // At most 2^32 levels of at most 16 bytes: the product fits.
        uint64_t smallest = 0;
        textureLevelBytes(image.format, 1, 1, smallest);
        const uint64_t beyond = static_cast<uint64_t>(image.mipCount - listed) * smallest;
        if (beyond > size - offset)
        {
            image.levels.clear();
            return error.set("Corrupt DDS");
        }
        offset += beyond;
    }
    return true;
}

} // namespace

bool isDdsFile(const uint8_t* data, uint64_t size)
{
    return size > kDdsHeaderBytes && ByteCursor(data, size).peekMagic("DDS ");
}

bool readDdsImage(const uint8_t* data, uint64_t size, DdsImage& image, FormatError& error)
{
    image = DdsImage();
    if (!isDdsFile(data, size))
        return error.set("Invalid DDS header");
    ByteCursor cursor(data, size);
    cursor.skip(4);
    const uint32_t headerSize = cursor.readU32();
    const uint32_t flags = cursor.readU32();
    const uint32_t height = cursor.readU32();
    const uint32_t width = cursor.readU32();
    cursor.skip(8); // pitch or linear size, depth
    const uint32_t mipCount = cursor.readU32();
    cursor.skip(44 + 4); // reserved words, pixel format size
    DdsPixelFormat pf;
    pf.flags = cursor.readU32();
    pf.fourCC = cursor.readU32();
    pf.bitCount = cursor.readU32();
    pf.redMask = cursor.readU32();
    pf.greenMask = cursor.readU32();
    pf.blueMask = cursor.readU32();
    pf.alphaMask = cursor.readU32();
    cursor.skip(4); // caps
    const uint32_t caps2 = cursor.readU32();
    if (cursor.failed() || headerSize != kDdsHeaderSize)
        return error.set("Invalid DDS header");

    image.width = width;
    image.height = height;
    // A count of 0 still names the one top level.
    const uint32_t levels = (flags & kFlagMipmapCount) ? mipCount : 1;
    image.mipCount = levels != 0 ? levels : 1;
    image.hasMipmaps = image.mipCount > 1;
    if (caps2 != 0 && !(caps2 & kCaps2CubeMap))
        return error.set("Unsupported DDS texture type");
    image.kind = (caps2 & kCaps2CubeMap) ? TEXTURE_KIND_CUBE : TEXTURE_KIND_2D;
    if (!pixelFormatOf(pf, image.format, image.texelData))
        return error.set("Unsupported DDS pixel format");
    return planLevels(image, size, error);
}

} // namespace formats
