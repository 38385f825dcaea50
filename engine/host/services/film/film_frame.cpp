/*
 * Fills the film's frame texture from a decoded picture in one of two ways: copying the planes for
 * the shader to convert, or converting each pixel on the processor. Both clip to the smaller of
 * picture and texture and write into a buffer that the caller owns and must have sized.
 */
#include "engine/host/services/film/film_frame.h"

#include <cstddef>
#include <cstring>

namespace
{

// Fixed-point factors of the limited-range conversion, in 1/8192 steps.
const int Y_FACTOR = 9535;
const int V_TO_RED = 13074;
const int U_TO_GREEN = -3203;
const int V_TO_GREEN = -6660;
const int U_TO_BLUE = 16531;

uint8_t Saturate(int value)
{
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// The offset is widened before the multiplication, so large planes do not overflow and a negative
// stride works.
const unsigned char* Row(const unsigned char* plane, int stride, int row)
{
    return plane + static_cast<ptrdiff_t>(row) * stride;
}

int Smaller(int a, int b)
{
    return a < b ? a : b;
}

} // namespace

bool IsFilmFrameSide(int side)
{
    return side == 128 || side == 256 || side == 512 || side == 1024 || side == 2048;
}

// Luma 16 is black. Luma 235 with neutral chroma gives 9535 * 219 >> 13 = 254, and 236 gives 256,
// which Saturate cuts to 255.
void FilmPixelToBgra(int y, int u, int v, uint8_t* bgra)
{
    const int luma = Y_FACTOR * (y - 16);
    const int cb = u - 128;
    const int cr = v - 128;
    bgra[0] = Saturate((luma + U_TO_BLUE * cb) >> 13);
    bgra[1] = Saturate((luma + U_TO_GREEN * cb + V_TO_GREEN * cr) >> 13);
    bgra[2] = Saturate((luma + V_TO_RED * cr) >> 13);
    bgra[3] = 255;
}

void CopyFilmPlanes(const yuv_buffer& picture, int width, int height, uint8_t* texels)
{
    const int luma_columns = Smaller(width, picture.y_width);
    const int luma_rows = Smaller(height, picture.y_height);
    for (int row = 0; row < luma_rows; ++row)
    {
        std::memcpy(texels + static_cast<size_t>(row) * width, Row(picture.y, picture.y_stride, row),
                    static_cast<size_t>(luma_columns));
    }
    const int half = width / 2;
    const int chroma_columns = Smaller(half, picture.uv_width);
    const int chroma_rows = Smaller(height / 2, picture.uv_height);
    for (int row = 0; row < chroma_rows; ++row)
    {
        // For 512x256 the first chroma row starts at byte 131072, with V 256 bytes after U.
        uint8_t* out = texels + static_cast<size_t>(height + row) * width;
        std::memcpy(out, Row(picture.u, picture.uv_stride, row), static_cast<size_t>(chroma_columns));
        std::memcpy(out + half, Row(picture.v, picture.uv_stride, row), static_cast<size_t>(chroma_columns));
    }
}

void ConvertFilmToBgra(const yuv_buffer& picture, int width, int height, uint8_t* texels)
{
    // Whole steps of eight pixels over the part of the picture that every plane covers.
    const int rows = Smaller(height - 10, Smaller(picture.y_height, 2 * picture.uv_height));
    // Doubling the chroma width keeps column / 2 inside the U and V rows; a picture 500 wide is
    // converted up to column 496.
    const int columns = Smaller(width, Smaller(picture.y_width, 2 * picture.uv_width)) & ~7;
    for (int row = 0; row < rows; ++row)
    {
        const unsigned char* y = Row(picture.y, picture.y_stride, row);
        const unsigned char* u = Row(picture.u, picture.uv_stride, row / 2);
        const unsigned char* v = Row(picture.v, picture.uv_stride, row / 2);
        uint8_t* out = texels + static_cast<size_t>(row) * width * 4;
        for (int x = 0; x < columns; x += 8)
        {
            for (int i = 0; i < 8; ++i)
            {
                const int column = x + i;
                FilmPixelToBgra(y[column], u[column / 2], v[column / 2], out + column * 4);
            }
        }
    }
}
