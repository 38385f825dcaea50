#pragma once

// The pixels of an uncompressed 24- or 32-bit TGA, as the engine's screenshots are, for looking at what the
// engine drew.

#include <cstdint>
#include <string>
#include <vector>

namespace engine_test
{

struct TgaPixels
{
    int width = 0;
    int height = 0;
    // R, G, B per pixel, rows from the top.
    std::vector<uint8_t> rgb;

    // The brightest channel value inside the rectangle of the picture given in fractions of its size
    // (0, 0 top left).
    int Brightest(float x0, float y0, float x1, float y1) const;
    // The mean of all channels inside that rectangle.
    float Mean(float x0, float y0, float x1, float y1) const;
};

// False when the file is not a TGA of that kind.
bool ReadTga(const std::string& path, TgaPixels* pixels);

} // namespace engine_test
