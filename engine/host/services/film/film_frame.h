#pragma once

// A decoded Y'CbCr 4:2:0 picture into the bytes of the film's frame texture, W x H being the luma plane's
// size:
// - planes: W x 2H Luminance8 texels, rows 0 to H - 1 the luma plane, rows H to H + H/2 - 1 one row of the U
//   plane (texels 0 to W/2 - 1) beside the same row of the V plane (texels W/2 to W - 1), the rest untouched;
//   the film shader turns them into colour;
// - colour: W x H BGRA8 texels converted on the processor for drivers without shaders, by the limited-range
//   equations of standard-definition video in 1/8192 steps; the last ten rows are left untouched.
// Plane rows are read with their own strides; a plane smaller than the layout asks leaves the rest untouched.

#include <theora/theora.h>

#include <cstdint>

// The frame sides a film may have: 128, 256, 512, 1024 or 2048.
bool IsFilmFrameSide(int side);

void CopyFilmPlanes(const yuv_buffer& picture, int width, int height, uint8_t* texels);
void ConvertFilmToBgra(const yuv_buffer& picture, int width, int height, uint8_t* texels);

// One pixel of the conversion: blue, green, red, alpha.
void FilmPixelToBgra(int y, int u, int v, uint8_t* bgra);
