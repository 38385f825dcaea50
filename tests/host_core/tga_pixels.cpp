/*
 * Turns a screenshot file into rows of R, G, B from the top and measures rectangles of it. ReadTga
 * checks the header and the length before it writes to the caller's struct, so a refused file
 * leaves that struct as it was. Brightest and Mean then walk the same rgb array with the same
 * bounds.
 */
#include "host_core/tga_pixels.h"

#include <fstream>
#include <iterator>

namespace engine_test
{

bool ReadTga(const std::string& path, TgaPixels* pixels)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as empty and is refused here too. Type 2 is uncompressed
    // true colour.
    if (bytes.size() < 18 || bytes[2] != 2)
    {
        return false;
    }
    auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
    const int width = byte(12) | (byte(13) << 8);
    const int height = byte(14) | (byte(15) << 8);
    const int bytes_per_pixel = byte(16) / 8;
    const bool top_first = (byte(17) & 0x20) != 0;
    // The image ID, whose length is byte 0, lies between the 18-byte header and the pixels.
    const size_t start = 18 + byte(0);
    if ((bytes_per_pixel != 3 && bytes_per_pixel != 4) ||
        bytes.size() < start + static_cast<size_t>(width) * height * bytes_per_pixel)
    {
        return false;
    }
    pixels->width = width;
    pixels->height = height;
    pixels->rgb.assign(static_cast<size_t>(width) * height * 3, 0);
    for (int row = 0; row < height; ++row)
    {
        // Bottom-first files are flipped: with 480 rows, row 0 comes from file row 479.
        const int file_row = top_first ? row : height - 1 - row;
        for (int x = 0; x < width; ++x)
        {
            const size_t from = start + (static_cast<size_t>(file_row) * width + x) * bytes_per_pixel;
            uint8_t* to = &pixels->rgb[(static_cast<size_t>(row) * width + x) * 3];
            // The file stores B, G, R; a fourth byte is skipped.
            to[0] = byte(from + 2);
            to[1] = byte(from + 1);
            to[2] = byte(from);
        }
    }
    return true;
}

int TgaPixels::Brightest(float x0, float y0, float x1, float y1) const
{
    int brightest = 0;
    // The end is exclusive: 0.5 to 1 of 480 rows is 240 to 479. Fractions must stay within 0 to 1,
    // as the index is unchecked.
    for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
    {
        for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x)
        {
            for (int c = 0; c < 3; ++c)
            {
                const int value = rgb[(static_cast<size_t>(y) * width + x) * 3 + c];
                brightest = value > brightest ? value : brightest;
            }
        }
    }
    return brightest;
}

float TgaPixels::Mean(float x0, float y0, float x1, float y1) const
{
    double sum = 0.0;
    size_t count = 0;
    for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
    {
        for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x)
        {
            for (int c = 0; c < 3; ++c)
            {
                sum += rgb[(static_cast<size_t>(y) * width + x) * 3 + c];
                ++count;
            }
        }
    }
    // A rectangle without pixels gives 0 instead of a division by zero.
    return count > 0 ? static_cast<float>(sum / count) : 0.0f;
}

} // namespace engine_test
