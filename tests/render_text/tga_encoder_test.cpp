/*
 * Checks the TGA encoder byte for byte: an 18-byte header with little-endian edges, then the
 * pixels unchanged. The success tests go through a helper that copies the returned block into a
 * vector and frees it. The refusal tests call the encoder directly, because they look at what it
 * leaves in the output pointer and size.
 */
#include "engine/render/api/render_api.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

std::vector<uint8_t> encode(const void* pixels, int width, int height, int bits, bool* ok)
{
    void* data = reinterpret_cast<void*>(1);
    int size = -1;
    *ok = encodeTgaImage(pixels, width, height, bits, &data, &size);
    std::vector<uint8_t> bytes;
    if (data != nullptr)
        bytes.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    // The block is the caller's to free after success. After a refusal free gets null, which does
    // nothing, so the made-up address is never freed.
    std::free(*ok ? data : nullptr);
    return bytes;
}

} // namespace

TEST(TgaEncoder, WritesHeaderAndPixelsExactly)
{
    const uint8_t pixels24[6] = {1, 2, 3, 4, 5, 6};
    bool ok = false;
    const std::vector<uint8_t> image24 = encode(pixels24, 2, 1, 24, &ok);
    ASSERT_TRUE(ok);
    const std::vector<uint8_t> expected24 = {0, 0, 2, 0, 0,  0, 0, 0, 0, 0, 0, 0,
                                             2, 0, 1, 0, 24, 0, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(image24, expected24);

    // Edges above 255 use both bytes of their little-endian field.
    std::vector<uint8_t> pixels32(300 * 2 * 4);
    for (size_t i = 0; i < pixels32.size(); ++i)
        pixels32[i] = static_cast<uint8_t>(i * 7);
    const std::vector<uint8_t> image32 = encode(pixels32.data(), 300, 2, 32, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(image32.size(), 18 + pixels32.size());
    const std::vector<uint8_t> header32(image32.begin(), image32.begin() + 18);
    // 300 is 0x012C, so the width in bytes 12 and 13 reads 0x2C, 0x01.
    EXPECT_EQ(header32, (std::vector<uint8_t>{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x2C, 0x01, 2, 0, 32, 0}));
    EXPECT_TRUE(std::equal(pixels32.begin(), pixels32.end(), image32.begin() + 18));
}

TEST(TgaEncoder, RefusesBadArgumentsWithNullOutput)
{
    const uint8_t pixels[4] = {};
    // Depths other than 24 and 32, edges of zero or less, and edges of 65536, which need 17 bits
    // where the header has 16.
    struct Case
    {
        int width, height, bits;
    } const cases[] = {
        {1, 1, 16},  {1, 1, 8},   {0, 1, 24},     {1, 0, 32},
        {-1, 1, 24}, {1, -4, 24}, {65536, 1, 24}, {1, 65536, 32},
    };
    for (const Case& c : cases)
    {
        // Preset to values that a refusal has to overwrite, or the checks below fail.
        void* data = reinterpret_cast<void*>(1);
        int size = 77;
        EXPECT_FALSE(encodeTgaImage(pixels, c.width, c.height, c.bits, &data, &size))
            << c.width << "x" << c.height << "@" << c.bits;
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0);
    }
}

TEST(TgaEncoder, NullArgumentsTouchNothing)
{
    const uint8_t pixels[3] = {};
    void* data = reinterpret_cast<void*>(1);
    int size = 77;
    // Unlike the bad sizes above, a null argument is refused before the outputs are cleared, so
    // the preset values survive.
    EXPECT_FALSE(encodeTgaImage(nullptr, 1, 1, 24, &data, &size));
    EXPECT_EQ(data, reinterpret_cast<void*>(1));
    EXPECT_EQ(size, 77);
    EXPECT_FALSE(encodeTgaImage(pixels, 1, 1, 24, nullptr, &size));
    EXPECT_FALSE(encodeTgaImage(pixels, 1, 1, 24, &data, nullptr));
    EXPECT_EQ(size, 77);
}

TEST(TgaEncoder, AcceptsTheLargestEdge)
{
    std::vector<uint8_t> pixels(65535 * 3, 9);
    bool ok = false;
    const std::vector<uint8_t> image = encode(pixels.data(), 65535, 1, 24, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(image[12], 0xFF);
    EXPECT_EQ(image[13], 0xFF);
    EXPECT_EQ(image.size(), 18u + pixels.size());
}
