#pragma once

// The frame as a screenshot or a save thumbnail takes it: the final image of a camera's pipeline, and its TGA
// file.

#include "engine/render/api/render_api.h"

#include <cstdint>
#include <vector>

// The final image of the camera's pipeline: width x height pixels of 4 bytes (R, G, B, A), rows from the
// bottom. A camera without a pipeline (no core packs) gives the window's view_width x view_height. False
// without a picture.
bool ReadFramePixels(NodeHandle camera, int view_width, int view_height, int* width, int* height,
                     std::vector<uint8_t>* pixels);

// An uncompressed TGA of 24- or 32-bit pixels (rows from the bottom, bytes in B, G, R(, A) order).
bool EncodeTga(const uint8_t* pixels, int width, int height, int bits_per_pixel, std::vector<uint8_t>* file);
