// Texture files: "EIM " headers, DDS level plans and decoded images.

#include "engine/render/formats/texture_file.h"
#include "tools/texture_writer/texture_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

using namespace formats;
using texture_writer::Bytes;
using texture_writer::concat;
using texture_writer::DdsSpec;
using texture_writer::writePsd;

namespace
{

bool readFile(const Bytes& bytes, TextureFile& file, FormatError& error)
{
    return readTextureFile(bytes.data(), bytes.size(), file, error);
}

Bytes withTail(Bytes bytes, size_t count)
{
    bytes.resize(bytes.size() + count, 0xAB);
    return bytes;
}

// An image refused before decoding with the message, or decoded to one level of exactly these RGBA texels.
void expectRefused(const Bytes& bytes, const std::string& message)
{
    TextureFile file;
    FormatError error;
    EXPECT_FALSE(readFile(bytes, file, error));
    EXPECT_EQ(message, error.message);
    EXPECT_TRUE(file.levels.empty());
}

void expectDecoded(const Bytes& bytes, uint32_t width, const Bytes& rgba)
{
    TextureFile file;
    FormatError error;
    ASSERT_TRUE(readFile(bytes, file, error)) << error.message;
    EXPECT_EQ(TEXTURE_FORMAT_RGBA8, file.format);
    EXPECT_EQ(width, file.width);
    ASSERT_EQ(1u, file.levels.size());
    ASSERT_EQ(rgba.size(), file.levels[0].size);
    EXPECT_EQ(0, std::memcmp(file.levelBytes(file.levels[0]), rgba.data(), rgba.size()));
}

// An 8 x 8 JPEG of one colour (0x33, 0x66, 0xCC), made by an image tool: its frame header, then four
// Huffman tables segments (the first at byte 0xB1), then its scan.
const Bytes kSmallJpeg = {
    0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00,
    0x01, 0x00, 0x00, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x03, 0x02, 0x02, 0x03, 0x02, 0x02, 0x03, 0x03, 0x03,
    0x03, 0x04, 0x03, 0x03, 0x04, 0x05, 0x08, 0x05, 0x05, 0x04, 0x04, 0x05, 0x0A, 0x07, 0x07, 0x06, 0x08,
    0x0C, 0x0A, 0x0C, 0x0C, 0x0B, 0x0A, 0x0B, 0x0B, 0x0D, 0x0E, 0x12, 0x10, 0x0D, 0x0E, 0x11, 0x0E, 0x0B,
    0x0B, 0x10, 0x16, 0x10, 0x11, 0x13, 0x14, 0x15, 0x15, 0x15, 0x0C, 0x0F, 0x17, 0x18, 0x16, 0x14, 0x18,
    0x12, 0x14, 0x15, 0x14, 0xFF, 0xDB, 0x00, 0x43, 0x01, 0x03, 0x04, 0x04, 0x05, 0x04, 0x05, 0x09, 0x05,
    0x05, 0x09, 0x14, 0x0D, 0x0B, 0x0D, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14,
    0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14,
    0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14,
    0x14, 0x14, 0x14, 0x14, 0x14, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x08, 0x00, 0x08, 0x03, 0x01, 0x11,
    0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xFF, 0xC4, 0x00, 0x14, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0xFF, 0xC4, 0x00, 0x14, 0x10,
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0xC4, 0x00, 0x15, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x07, 0x08, 0xFF, 0xC4, 0x00, 0x14, 0x11, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01,
    0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00, 0x2F, 0x54, 0x02, 0x47, 0xFF, 0xD9,
};
const size_t kSmallJpegFirstTables = 0xB1;

// A 24-bit BMP file of the given size (negative heights store rows top to bottom), then its texel bytes.
Bytes bmp(int32_t width, int32_t height, const Bytes& texels)
{
    Bytes bytes = {'B', 'M'};
    auto put32 = [&bytes](uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(uint8_t(value >> shift));
    };
    put32(54 + uint32_t(texels.size())); // file size
    put32(0);                            // reserved
    put32(54);                           // where the texels start
    put32(40);                           // info header size
    put32(uint32_t(width));
    put32(uint32_t(height));
    put32(1 | 24 << 16); // planes, bits per texel
    for (int field = 0; field < 6; ++field)
        put32(0); // no compression, sizes and palette counts left to the reader
    bytes.insert(bytes.end(), texels.begin(), texels.end());
    return bytes;
}

// A binary PNM file: its text header, then its samples.
Bytes pnm(const char* header, const Bytes& samples)
{
    Bytes bytes(header, header + std::strlen(header));
    bytes.insert(bytes.end(), samples.begin(), samples.end());
    return bytes;
}

} // namespace

TEST(EimHeader, VersionsAndLengths)
{
    struct Case
    {
        const char* what;
        Bytes block;
        bool isHeader;
        uint32_t headerSize, secondWidth, secondHeight;
    };
    const Bytes v1 = texture_writer::writeEimHeader(1, 99, 640, 480);
    const Bytes v2 = texture_writer::writeEimHeader(2, 99, 640, 480, 320, 240);
    const Bytes v3 = texture_writer::writeEimHeader(3, 99, 640, 480);
    Bytes v2Short = withTail(Bytes(v2.begin(), v2.begin() + 20), 4); // 24 bytes: second pair cut off
    const Case cases[] = {
        {"exactly 20 bytes is no header", v1, false, 0, 0, 0},
        {"21 bytes of version 1", withTail(v1, 1), true, 20, 640, 480},
        {"version 3 reads like version 1", withTail(v3, 1), true, 20, 640, 480},
        {"version 2 with its whole header", withTail(v2, 1), true, 28, 320, 240},
        {"version 2 of exactly 28 bytes", v2, true, 28, 320, 240},
        {"version 2 cut short reads the short form", v2Short, true, 20, 640, 480},
        {"no magic", withTail(Bytes{'E', 'I', 'X', ' '}, 30), false, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EimHeader header;
        ASSERT_EQ(c.isHeader, readEimHeader(c.block.data(), c.block.size(), header));
        if (!c.isHeader)
            continue;
        EXPECT_EQ(c.headerSize, header.headerSize);
        EXPECT_EQ(640u, header.imageWidth);
        EXPECT_EQ(480u, header.imageHeight);
        EXPECT_EQ(99u, header.dataLength);
        EXPECT_EQ(c.secondWidth, header.secondWidth);
        EXPECT_EQ(c.secondHeight, header.secondHeight);
    }
}

TEST(DdsReader, PixelFormatsAndLevelSizes)
{
    struct Case
    {
        texture_writer::DdsLayout layout;
        TextureFormat format;
        TexelData texelData;
        uint64_t topLevelBytes; // of an 8 x 4 top level
    };
    const Case cases[] = {
        {texture_writer::DDS_DXT1, TEXTURE_FORMAT_DXT1, TEXEL_DATA_BYTES, 16},
        {texture_writer::DDS_DXT3, TEXTURE_FORMAT_DXT3, TEXEL_DATA_BYTES, 32},
        {texture_writer::DDS_DXT5, TEXTURE_FORMAT_DXT5, TEXEL_DATA_BYTES, 32},
        {texture_writer::DDS_HALF_FLOAT, TEXTURE_FORMAT_RGBA16F, TEXEL_DATA_HALF_FLOATS, 8 * 4 * 8},
        {texture_writer::DDS_FLOAT, TEXTURE_FORMAT_RGBA32F, TEXEL_DATA_FLOATS, 8 * 4 * 16},
        {texture_writer::DDS_BGR24, TEXTURE_FORMAT_BGR8, TEXEL_DATA_BYTES, 8 * 4 * 3},
        {texture_writer::DDS_BGRA32, TEXTURE_FORMAT_BGRA8, TEXEL_DATA_BYTES, 8 * 4 * 4},
        {texture_writer::DDS_BGRX32, TEXTURE_FORMAT_BGRX8, TEXEL_DATA_BYTES, 8 * 4 * 4},
        {texture_writer::DDS_BGRA32_NO_MASK, TEXTURE_FORMAT_BGRX8, TEXEL_DATA_BYTES, 8 * 4 * 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        DdsSpec spec;
        spec.layout = c.layout;
        spec.width = 8;
        spec.height = 4;
        const Bytes bytes = texture_writer::writeDds(spec);
        TextureFile file;
        FormatError error;
        ASSERT_TRUE(readFile(bytes, file, error)) << error.message;
        EXPECT_TRUE(file.fromDds);
        EXPECT_EQ(c.format, file.format);
        EXPECT_EQ(c.texelData, file.texelData);
        EXPECT_EQ(TEXTURE_KIND_2D, file.kind);
        EXPECT_FALSE(file.hasMipmaps);
        ASSERT_EQ(1u, file.levels.size());
        EXPECT_EQ(c.topLevelBytes, file.levels[0].size);
        EXPECT_EQ(128u, file.levels[0].offset);
        EXPECT_EQ(bytes.size(), file.levels[0].offset + file.levels[0].size);
        EXPECT_EQ(8u, file.imageWidth);
        EXPECT_EQ(4u, file.imageHeight);
        EXPECT_EQ(0u, file.secondWidth);
    }
}

TEST(DdsReader, Dxt1ChainUsesOneBlockPerSmallLevel)
{
    DdsSpec spec;
    spec.mipCount = 3;
    const Bytes bytes = texture_writer::writeDds(spec);
    TextureFile file;
    FormatError error;
    ASSERT_TRUE(readFile(bytes, file, error)) << error.message;
    EXPECT_TRUE(file.hasMipmaps);
    ASSERT_EQ(3u, file.levels.size());
    const uint32_t sizes[] = {4, 2, 1};
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(i, file.levels[i].level);
        EXPECT_EQ(sizes[i], file.levels[i].width);
        EXPECT_EQ(sizes[i], file.levels[i].height);
        EXPECT_EQ(8u, file.levels[i].size);
        EXPECT_EQ(128u + 8 * i, file.levels[i].offset);
    }
    // The level bytes are the file's own: the writer numbers every data byte.
    EXPECT_EQ(0, std::memcmp(file.levelBytes(file.levels[2]), bytes.data() + 144, 8));
}

TEST(DdsReader, CubeFacesEachCarryTheWholeChain)
{
    DdsSpec spec;
    spec.layout = texture_writer::DDS_BGRA32;
    spec.width = 8;
    spec.height = 2;
    spec.mipCount = 4;
    spec.cube = true;
    const Bytes bytes = texture_writer::writeDds(spec);
    TextureFile file;
    FormatError error;
    ASSERT_TRUE(readFile(bytes, file, error)) << error.message;
    EXPECT_EQ(TEXTURE_KIND_CUBE, file.kind);
    ASSERT_EQ(24u, file.levels.size());
    const uint32_t widths[] = {8, 4, 2, 1};
    const uint32_t heights[] = {2, 1, 1, 1};
    uint64_t offset = 128;
    for (size_t i = 0; i < file.levels.size(); ++i)
    {
        const TextureLevel& level = file.levels[i];
        EXPECT_EQ(i / 4, level.face);
        EXPECT_EQ(widths[i % 4], level.width);
        EXPECT_EQ(heights[i % 4], level.height);
        EXPECT_EQ(offset, level.offset);
        offset += level.size;
    }
    EXPECT_EQ(bytes.size(), offset);
}

TEST(DdsReader, RefusesBadFilesWithTheirMessage)
{
    struct Case
    {
        const char* what;
        DdsSpec spec;
        const char* message;
    };
    auto spec = [](void (*change)(DdsSpec&))
    {
        DdsSpec s;
        change(s);
        return s;
    };
    const Case cases[] = {
        {"header size 123", spec([](DdsSpec& s) { s.headerSize = 123; }), "Invalid DDS header"},
        {"volume texture", spec([](DdsSpec& s) { s.extraCaps2 = 0x200000; }), "Unsupported DDS texture type"},
        {"one byte short of the last level",
         spec(
             [](DdsSpec& s)
             {
                 s.mipCount = 3;
                 s.sizeAdjust = -1;
             }),
         "Corrupt DDS"},
        {"a cube map with only one face of data",
         spec(
             [](DdsSpec& s)
             {
                 s.cube = true;
                 s.sizeAdjust = -5 * 8;
             }),
         "Corrupt DDS"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Bytes bytes = texture_writer::writeDds(c.spec);
        TextureFile file;
        FormatError error;
        EXPECT_FALSE(readFile(bytes, file, error));
        EXPECT_EQ(c.message, error.message);
        EXPECT_TRUE(file.levels.empty());
    }
}

TEST(DdsReader, SizesBeyond64BitsAreCorruptNotWrapped)
{
    // 0xFFFFFFFF x 0xFFFFFFFF texels of 16 bytes do not fit in 64 bits; a wrapped product would look small.
    DdsSpec spec;
    spec.layout = texture_writer::DDS_FLOAT;
    spec.width = spec.height = 1;
    Bytes bytes = texture_writer::writeDds(spec);
    std::memset(&bytes[12], 0xFF, 8); // height and width
    TextureFile file;
    FormatError error;
    EXPECT_FALSE(readFile(bytes, file, error));
    EXPECT_EQ("Corrupt DDS", error.message);
}

TEST(DdsReader, RefusesUnknownPixelFormats)
{
    Bytes fourCC = texture_writer::writeDds(DdsSpec());
    std::memcpy(&fourCC[84], "DXT2", 4);
    DdsSpec rgb;
    rgb.layout = texture_writer::DDS_BGRA32;
    Bytes swappedMasks = texture_writer::writeDds(rgb);
    std::swap_ranges(swappedMasks.begin() + 92, swappedMasks.begin() + 96, swappedMasks.begin() + 100);
    Bytes bits16 = texture_writer::writeDds(rgb);
    bits16[88] = 16;
    for (const Bytes* bytes : {&fourCC, &swappedMasks, &bits16})
    {
        TextureFile file;
        FormatError error;
        EXPECT_FALSE(readFile(*bytes, file, error));
        EXPECT_EQ("Unsupported DDS pixel format", error.message);
    }
}

TEST(DdsReader, LevelsBeyondTheFullChainStayOneTexelAndNeedTheirBytes)
{
    struct Case
    {
        uint32_t headerCount;
        uint32_t dataLevels;
        bool read;
        uint32_t listedLevels;
    };
    // A 4 x 4 texture has three levels in its full chain; GL takes no more, so no more are listed. A count of
    // 0 with the flag still names the top level.
    const Case cases[] = {
        {10, 10, true, 3}, {10, 9, false, 0}, {10, 3, false, 0}, {0xFFFFFFFFu, 3, false, 0},
        {0, 1, true, 1},   {2, 2, true, 2},   {3, 3, true, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.headerCount << " levels named, " << c.dataLevels << " held");
        DdsSpec spec;
        spec.mipCount = c.headerCount;
        spec.forceMipFlag = true;
        spec.dataLevels = c.dataLevels;
        const Bytes bytes = texture_writer::writeDds(spec);
        TextureFile file;
        FormatError error;
        ASSERT_EQ(c.read, readFile(bytes, file, error)) << error.message;
        if (!c.read)
        {
            EXPECT_EQ("Corrupt DDS", error.message);
            continue;
        }
        EXPECT_EQ(c.listedLevels, file.levels.size());
        EXPECT_EQ(c.headerCount > 1, file.hasMipmaps);
    }
}

TEST(DdsReader, CubeFacesStartAfterTheLevelsBeyondTheChain)
{
    // 4 x 4 Dxt1 with five levels per face: 4 x 4, 2 x 2, 1 x 1 and two more of 1 x 1, eight bytes each.
    DdsSpec spec;
    spec.cube = true;
    spec.mipCount = 5;
    const Bytes bytes = texture_writer::writeDds(spec);
    TextureFile file;
    FormatError error;
    ASSERT_TRUE(readFile(bytes, file, error)) << error.message;
    ASSERT_EQ(18u, file.levels.size());
    EXPECT_EQ(1u, file.levels[3].face);
    EXPECT_EQ(0u, file.levels[3].level);
    EXPECT_EQ(5u * 8u, file.levels[3].offset - file.levels[0].offset);

    Bytes cut = bytes;
    cut.pop_back();
    EXPECT_FALSE(readFile(cut, file, error));
    EXPECT_EQ("Corrupt DDS", error.message);
}

TEST(TextureFile, EimHeaderInFrontOfDdsGivesImageSizes)
{
    DdsSpec spec;
    spec.width = 8;
    spec.height = 8;
    const Bytes dds = texture_writer::writeDds(spec);
    struct Case
    {
        uint16_t version;
        uint32_t headerSize, secondWidth, secondHeight;
    };
    const Case cases[] = {{1, 20, 6, 5}, {2, 28, 3, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        const Bytes bytes =
            texture_writer::concat(texture_writer::writeEimHeader(c.version, dds.size(), 6, 5, 3, 2), dds);
        TextureFile file;
        FormatError error;
        ASSERT_TRUE(readFile(bytes, file, error)) << error.message;
        EXPECT_TRUE(file.hasEimHeader);
        EXPECT_EQ(8u, file.width);
        EXPECT_EQ(6u, file.imageWidth);
        EXPECT_EQ(5u, file.imageHeight);
        EXPECT_EQ(c.secondWidth, file.secondWidth);
        EXPECT_EQ(c.secondHeight, file.secondHeight);
        ASSERT_EQ(1u, file.levels.size());
        EXPECT_EQ(0, std::memcmp(file.levelBytes(file.levels[0]), bytes.data() + c.headerSize + 128,
                                 file.levels[0].size));
    }
}

TEST(TextureFile, DecodesPngToRgba8)
{
    const Bytes rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40, 1, 2, 3, 4, 5, 6, 7, 8};
    const Bytes png = texture_writer::writePng(3, 2, rgba);
    TextureFile file;
    FormatError error;
    ASSERT_TRUE(readFile(png, file, error)) << error.message;
    EXPECT_FALSE(file.fromDds);
    EXPECT_EQ(TEXTURE_FORMAT_RGBA8, file.format);
    EXPECT_EQ(TEXEL_DATA_BYTES, file.texelData);
    EXPECT_EQ(TEXTURE_KIND_2D, file.kind);
    EXPECT_EQ(3u, file.width);
    EXPECT_EQ(2u, file.height);
    EXPECT_EQ(3u, file.imageWidth);
    ASSERT_EQ(1u, file.levels.size());
    ASSERT_EQ(rgba.size(), file.levels[0].size);
    EXPECT_EQ(0, std::memcmp(file.levelBytes(file.levels[0]), rgba.data(), rgba.size()));
}

TEST(TextureFile, DecodesHdrToFloatRgba)
{
    const std::vector<float> rgb = {0.5f, 2.0f, 8.0f, 1.0f, 1.0f, 1.0f};
    const Bytes hdr = texture_writer::writeHdr(2, 1, rgb);
    TextureFile file;
    FormatError error;
    ASSERT_TRUE(readFile(hdr, file, error)) << error.message;
    EXPECT_EQ(TEXTURE_FORMAT_RGBA16F, file.format);
    EXPECT_EQ(TEXEL_DATA_FLOATS, file.texelData);
    ASSERT_EQ(1u, file.levels.size());
    ASSERT_EQ(2u * 16, file.levels[0].size);
    float texel[4];
    std::memcpy(texel, file.levelBytes(file.levels[0]), sizeof(texel));
    EXPECT_FLOAT_EQ(0.5f, texel[0]);
    EXPECT_FLOAT_EQ(2.0f, texel[1]);
    EXPECT_FLOAT_EQ(8.0f, texel[2]);
    EXPECT_FLOAT_EQ(1.0f, texel[3]);
}

TEST(TextureFile, UndecodableDataNamesTheDecodersReason)
{
    Bytes notDds = texture_writer::writeDds(DdsSpec());
    notDds.resize(128); // a "DDS " block needs more than its header
    Bytes garbage(64, 0x5A);
    for (const Bytes* bytes : {&notDds, &garbage})
    {
        TextureFile file;
        FormatError error;
        EXPECT_FALSE(readFile(*bytes, file, error));
        EXPECT_EQ(0u, error.message.rfind("Invalid image format (", 0)) << error.message;
        EXPECT_EQ(')', error.message.back());
        EXPECT_GT(error.message.size(), std::string("Invalid image format ()").size());
        EXPECT_TRUE(file.levels.empty());
        EXPECT_EQ(nullptr, file.pixelBase);
    }
}

TEST(TextureFile, ImagesNamingAHugeSizeAreRefusedUndecoded)
{
    // A PNG of 3 x 2 whose header is rewritten to a larger size, and a run-length TGA header of 8242 x 22571
    // with almost no data, which the decoder would fill for seconds.
    auto pngOfSize = [](uint32_t width, uint32_t height)
    {
        Bytes png = texture_writer::writePng(3, 2, Bytes(24, 7));
        const uint8_t size[8] = {uint8_t(width >> 24), uint8_t(width >> 16),  uint8_t(width >> 8),
                                 uint8_t(width),       uint8_t(height >> 24), uint8_t(height >> 16),
                                 uint8_t(height >> 8), uint8_t(height)};
        std::memcpy(png.data() + 16, size, sizeof(size));
        return png;
    };
    const Bytes tga = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x32, 0x20, 0x2B, 0x58, 32, 0, 0x81, 1, 2, 3, 4};
    const Bytes cases[] = {pngOfSize(16385, 1), pngOfSize(1, 16385), pngOfSize(8192, 8193), tga};
    for (const Bytes& bytes : cases)
    {
        TextureFile file;
        FormatError error;
        EXPECT_FALSE(readFile(bytes, file, error));
        EXPECT_EQ("Invalid image format (image too large)", error.message);
        EXPECT_TRUE(file.levels.empty());
    }
}

TEST(TextureFile, APngChunkClaimingMoreThanTheDataIsRefusedUndecoded)
{
    // The first chunk after the header is the image data; its length is rewritten to 1.5 GB.
    Bytes png = texture_writer::writePng(3, 2, Bytes(24, 7));
    const size_t dataChunk = 8 + 12 + 13;
    const uint8_t claimed[4] = {0x5A, 0, 0, 0};
    std::memcpy(png.data() + dataChunk, claimed, sizeof(claimed));
    TextureFile file;
    FormatError error;
    EXPECT_FALSE(readFile(png, file, error));
    EXPECT_EQ("Invalid image format (PNG chunk beyond the data)", error.message);
}

TEST(TextureFile, APngWhoseImageDataBeginsWithAnEmptyChunkIsRefusedUndecoded)
{
    // The decoder copies an empty chunk's no bytes into the image data buffer it has not made yet.
    const std::string empty = "Invalid image format (PNG image data beginning with an empty chunk)";
    const Bytes emptyChunk = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
    const Bytes png = texture_writer::writePng(3, 2, Bytes(24, 7));
    const size_t dataChunk = 8 + 12 + 13;
    Bytes before = png;
    before.insert(before.begin() + dataChunk, emptyChunk.begin(), emptyChunk.end());
    expectRefused(before, empty);
    // Cut after the empty chunk's type: the decoder reads the chunk all the same.
    Bytes cut(png.begin(), png.begin() + dataChunk);
    cut.insert(cut.end(), emptyChunk.begin(), emptyChunk.begin() + 9);
    expectRefused(cut, empty);
    // After the image data an empty chunk is only empty.
    Bytes after = png;
    after.insert(after.end() - 12, emptyChunk.begin(), emptyChunk.end());
    expectDecoded(after, 3, Bytes(24, 7));
}

TEST(TextureFile, SixteenBitPnmImagesAreRefusedAndEightBitOnesDecode)
{
    // The decoder misreads PNM samples of 16 bits (a maximum value above 255) and reads past its buffer when
    // it widens them to RGBA; with 8-bit samples, grey repeats into red, green and blue, and texels are
    // opaque.
    expectRefused(pnm("P5\n2 1\n65535\n", {0x12, 0x34, 0xFF, 0x00}), "Invalid image format (16-bit PNM)");
    expectRefused(pnm("P6\n1 1\n256\n", {0xAB, 0x00, 0x01, 0x00, 0x00, 0xFF}),
                  "Invalid image format (16-bit PNM)");
    expectDecoded(pnm("P5\n2 1\n255\n", {0x12, 0xFF}), 2, {0x12, 0x12, 0x12, 255, 0xFF, 0xFF, 0xFF, 255});
    expectDecoded(pnm("P6\n1 1\n255\n", {0xAB, 0x01, 0x7F}), 1, {0xAB, 0x01, 0x7F, 255});
}

TEST(TextureFile, PnmImagesWithHeaderNumbersBeyondTheirRangeOrTooFewSamplesAreRefusedUndecoded)
{
    // The decoder adds up header digits in an int without a bound: ten digits overflow it. Numbers are
    // judged by their value, so a long run of leading zeros or digits in a comment still decode.
    const struct
    {
        const char* header;
        const char* message;
    } refused[] = {
        {"P6\n99999999999 1\n255\n", "Invalid image format (image too large)"},
        {"P5\n2\n2552955295\n2\n255", "Invalid image format (image too large)"},
        {"P5 16385 1 255\n", "Invalid image format (image too large)"},
        {"P5\n8192\n8193\n255\n", "Invalid image format (image too large)"},
        {"P5\n1 1\n99999999999999999999999\n", "Invalid image format (PNM maximum value out of range)"},
        {"P6\n1 1\n65536\n", "Invalid image format (PNM maximum value out of range)"},
        // Samples cut short, which the decoder would hand out as its unfilled buffer.
        {"P5\n4 4\n255\n", "Invalid image format (PNM data shorter than its samples)"},
        {"P6 2 2 255\n", "Invalid image format (PNM data shorter than its samples)"},
    };
    for (const auto& test : refused)
    {
        SCOPED_TRACE(test.header);
        expectRefused(pnm(test.header, Bytes(8, 0x40)), test.message);
    }
    expectDecoded(pnm("P5\n# 99999999999 wide\n0000000000002 1\n00000000000255\n", {0x12, 0xFF}), 2,
                  {0x12, 0x12, 0x12, 255, 0xFF, 0xFF, 0xFF, 255});
}

TEST(TextureFile, TgaImagesWhoseDataCannotHoldTheirTexelsAreRefusedUndecoded)
{
    // 24-bit TGA headers: uncompressed (type 2) and run-length (type 10), width and height at bytes 12 to 15.
    auto tga = [](uint8_t type, uint16_t width, uint16_t height, const Bytes& data)
    {
        Bytes bytes = {0,
                       0,
                       type,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       uint8_t(width),
                       uint8_t(width >> 8),
                       uint8_t(height),
                       uint8_t(height >> 8),
                       24,
                       0};
        bytes.insert(bytes.end(), data.begin(), data.end());
        return bytes;
    };
    // 4098 x 8192 texels from three run-length packets, and 2 x 2 texels with 11 of their 12 bytes.
    const std::string cut = "Invalid image format (TGA data shorter than its texels)";
    expectRefused(tga(10, 4098, 8192, {0x81, 2, 0x30, 1, 1, 2, 3, 4, 5, 6, 0}), cut);
    expectRefused(tga(2, 2, 2, Bytes(11, 7)), cut);
    // A header cut short before its last byte, whose missing bytes the decoder takes for zeros.
    Bytes header = tga(2, 12832, 3597, {});
    header.resize(17);
    expectRefused(header, cut);
    // Whole images decode: blue, green, red in the file; one run of two texels.
    expectDecoded(tga(2, 2, 1, {0x30, 0x20, 0x10, 0x60, 0x50, 0x40}), 2,
                  {0x10, 0x20, 0x30, 255, 0x40, 0x50, 0x60, 255});
    expectDecoded(tga(10, 2, 1, {0x81, 0x30, 0x20, 0x10}), 2, {0x10, 0x20, 0x30, 255, 0x10, 0x20, 0x30, 255});
}

TEST(TextureFile, JpegHuffmanTablesOfMoreThan256CodesAreRefusedUndecoded)
{
    // The decoder writes a table's codes over the fields behind its arrays of 256 when the sixteen counts
    // add up to more; tables segments come before the frame or, in progressive images, between the scans.
    const std::string wide = "Invalid image format (JPEG Huffman table of more than 256 codes)";
    const Bytes wideTables = {0xFF, 0xC4, 0x00, 0x13, 0x00, 17, 17, 17, 17, 17, 17,
                              17,   17,   17,   17,   17,   17, 17, 17, 17, 17};
    Bytes counts = kSmallJpeg;
    std::fill(counts.begin() + kSmallJpegFirstTables + 5, counts.begin() + kSmallJpegFirstTables + 21, 17);
    expectRefused(counts, wide);
    Bytes afterScan = kSmallJpeg;
    afterScan.insert(afterScan.end() - 2, wideTables.begin(), wideTables.end());
    expectRefused(afterScan, wide);
    // Fill bytes before the start marker are skipped like those before any other.
    Bytes filled = counts;
    filled.insert(filled.begin(), 5, 0xFF);
    expectRefused(filled, wide);

    // The same bytes inside a comment are only its text; the image decodes to its colour.
    Bytes comment = kSmallJpeg;
    const Bytes commentHeader = {0xFF, 0xFE, 0x00, uint8_t(2 + wideTables.size())};
    comment.insert(comment.begin() + 2, wideTables.begin(), wideTables.end());
    comment.insert(comment.begin() + 2, commentHeader.begin(), commentHeader.end());
    const Bytes* const jpegs[] = {&kSmallJpeg, &comment};
    for (const Bytes* jpeg : jpegs)
    {
        TextureFile file;
        FormatError error;
        ASSERT_TRUE(readFile(*jpeg, file, error)) << error.message;
        ASSERT_EQ(8u, file.width);
        ASSERT_EQ(8u * 8 * 4, file.levels[0].size);
        const uint8_t* texel = file.levelBytes(file.levels[0]) + 4 * 27;
        EXPECT_NEAR(0x33, texel[0], 4);
        EXPECT_NEAR(0x66, texel[1], 4);
        EXPECT_NEAR(0xCC, texel[2], 4);
    }
}

TEST(TextureFile, JpegScansThatNameAnUndefinedHuffmanTableAreRefusedUndecoded)
{
    // The decoder does not clear its tables: a scan naming one that no segment defined is decoded with
    // whatever the decoder's memory held there.
    const std::string undefined = "Invalid image format (JPEG scan names an undefined Huffman table)";
    const Bytes scanMarker = {0xFF, 0xDA};
    const size_t scan = static_cast<size_t>(
        std::search(kSmallJpeg.begin(), kSmallJpeg.end(), scanMarker.begin(), scanMarker.end()) -
        kSmallJpeg.begin());
    const size_t secondSelectors = scan + 8; // after the length, the count and the first component
    const size_t lastTablesKind = scan - 0x14 + 2;
    ASSERT_EQ(0x11, kSmallJpeg[secondSelectors]);
    ASSERT_EQ(0x11, kSmallJpeg[lastTablesKind]);
    Bytes dcTable = kSmallJpeg;
    dcTable[secondSelectors] = 0x21;
    expectRefused(dcTable, undefined);
    // The last segment defines AC table 2 where the scan decodes with AC table 1.
    Bytes acTable = kSmallJpeg;
    acTable[lastTablesKind] = 0x12;
    expectRefused(acTable, undefined);

    // A progressive image: its first scan takes only the DC coefficients, then one scan of one component's
    // coefficients from the given one on with the given selectors and successive approximation byte.
    auto progressive = [&](uint8_t selectors, uint8_t spectralStart, uint8_t approximation)
    {
        Bytes bytes = kSmallJpeg;
        bytes[std::find(bytes.begin(), bytes.end(), 0xC0) - bytes.begin()] = 0xC2;
        bytes[scan + 12] = 0x00; // spectral selection 0 to 0
        const uint8_t spectralEnd = spectralStart == 0 ? 0 : 0x3F;
        const Bytes second = {0xFF,      0xDA,          0x00,        0x08,          0x01, 0x01,
                              selectors, spectralStart, spectralEnd, approximation, 0x12, 0x34};
        bytes.insert(bytes.end() - 2, second.begin(), second.end());
        return bytes;
    };
    expectRefused(progressive(0x02, 1, 0x00), undefined);
    expectRefused(progressive(0x02, 1, 0x10), undefined); // an AC refinement decodes codes too
    expectRefused(progressive(0x20, 0, 0x00), undefined);
    // The tables a progressive scan does not read may name anything: an AC scan's DC table, a DC scan's AC
    // table, and a refining DC scan's both.
    const Bytes readable[] = {progressive(0x20, 1, 0x00), progressive(0x02, 0, 0x00),
                              progressive(0x22, 0, 0x10), progressive(0x00, 1, 0x00)};
    for (const Bytes& bytes : readable)
    {
        TextureFile file;
        FormatError error;
        EXPECT_TRUE(readFile(bytes, file, error)) << error.message;
    }
}

TEST(TextureFile, PsdColoursDarkerThanTheirWhiteMatteAreRefusedUndecoded)
{
    // The decoder works a blend with white back out of every half-transparent texel; a colour darker than
    // the blend's white share would become a value below 0.
    const std::string dark = "Invalid image format (PSD colour darker than its white matte)";
    // Planes one after the other: red, green, blue, alpha (and a fifth the decoder skips).
    expectRefused(writePsd(4, 1, 1, 8, 0, {0x00, 0xFF, 0xFF, 0x80}), dark);
    expectRefused(writePsd(5, 2, 1, 8, 0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x80, 0x80, 0, 0}), dark);
    expectRefused(writePsd(4, 1, 1, 16, 0, {0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x40, 0x00}), dark);
    // Run-length channels behind each row's byte counts: the second texel's blue, found past two runs of
    // each earlier channel.
    const Bytes counts = {0, 3, 0, 3, 0, 3, 0, 2};
    Bytes runs = counts;
    const Bytes channels = {0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00,
                            0xFF, 0x00, 0xFF, 0x00, 0x10, 0xFF, 0x80};
    runs.insert(runs.end(), channels.begin(), channels.end());
    expectRefused(writePsd(4, 2, 1, 8, 1, runs), dark);

    // White, a colour at the matte and opaque or clear texels of any colour decode.
    expectDecoded(writePsd(4, 1, 1, 8, 0, {0xFF, 0xFF, 0xFF, 0x80}), 1, {0xFF, 0xFF, 0xFF, 0x80});
    expectDecoded(writePsd(4, 2, 1, 8, 0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00}), 2,
                  {0, 0, 0, 0xFF, 0, 0, 0, 0});
    runs[runs.size() - 3] = 0xFF;
    expectDecoded(writePsd(4, 2, 1, 8, 1, runs), 2, {0xFF, 0xFF, 0xFF, 0x80, 0xFF, 0xFF, 0xFF, 0x80});
}

TEST(TextureFile, PsdImagesWhoseDataCannotHoldTheirPlanesAreRefusedUndecoded)
{
    // The decoder reads zeros past the end of the data and makes every texel the header names. Run-length
    // data holds a row table of two bytes per row of each plane, then runs of at most 128 samples per two
    // bytes; raw planes hold every sample.
    const std::string cut = "Invalid image format (PSD data shorter than its texels)";
    struct Case
    {
        const char* what;
        Bytes file;
    };
    Bytes sections = writePsd(3, 2, 2, 8, 0, Bytes(12, 7));
    sections[29] = 99; // the mode data claims 99 bytes
    const Case cases[] = {
        {"42 bytes of 9249 x 5889 run-length texels", writePsd(3, 9249, 5889, 8, 1, {0x81, 0})},
        {"a row table cut short", writePsd(3, 2, 2, 8, 1, Bytes(11, 0))},
        {"run-length planes a byte short",
         writePsd(3, 300, 1, 8, 1, concat({0, 6, 0, 6, 0, 6}, Bytes(17, 0x81)))},
        {"raw 8-bit planes a byte short", writePsd(3, 2, 2, 8, 0, Bytes(11, 7))},
        {"raw 16-bit planes a byte short", writePsd(4, 2, 1, 16, 0, Bytes(15, 7))},
        {"sections that reach past the data", sections},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        expectRefused(c.file, cut);
    }
    ASSERT_EQ(42u, cases[0].file.size());

    // Whole images decode: raw planes (red, green, blue), and one run of 128 texels in each plane.
    expectDecoded(writePsd(3, 2, 1, 8, 0, {0x10, 0x40, 0x20, 0x50, 0x30, 0x60}), 2,
                  {0x10, 0x20, 0x30, 255, 0x40, 0x50, 0x60, 255});
    Bytes runs = {0, 2, 0, 2, 0, 2, 0x81, 0x11, 0x81, 0x22, 0x81, 0x33};
    Bytes texels;
    for (int i = 0; i < 128; ++i)
        texels.insert(texels.end(), {0x11, 0x22, 0x33, 255});
    expectDecoded(writePsd(3, 128, 1, 8, 1, runs), 128, texels);
}

TEST(TextureFile, BmpImagesWhoseDataCannotHoldTheirRowsAreRefusedUndecoded)
{
    // The decoder reads zeros past the end of the data and makes every texel the header names. Rows are
    // padded to four bytes; a last row without its padding still decodes.
    const std::string cut = "Invalid image format (BMP data shorter than its texels)";
    expectRefused(bmp(4098, 13842, {1}), cut);
    expectRefused(bmp(2, -2, Bytes(13, 7)), cut);
    Bytes header = bmp(2, 1, {});
    header.resize(30);
    expectRefused(header, cut);
    expectDecoded(bmp(2, -2, {0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0, 0, 1, 2, 3, 4, 5, 6}), 2,
                  {0x10, 0x20, 0x30, 255, 0x40, 0x50, 0x60, 255, 3, 2, 1, 255, 6, 5, 4, 255});
}
