#pragma once

// The host's calls into the render core where one host step needs more than one flat call, or the render
// core has no call yet (marked in the source).

#include "engine/render/api/render_api.h"

#include <cstdint>
#include <vector>

namespace render_calls
{

bool StartRenderCore(int shader_level);
void StopRenderCore();
void SetOption(int option, float value);
void ResizeView(int width, int height);

// The render core's OpenGL feature level and the level the driver offered before any lowering (from
// SHADER_PATH_LEVEL on: the shader path).
int FeatureLevel();
int SupportedLevel();
const int SHADER_PATH_LEVEL = 20;

// The camera parameter that holds the camera's pipeline.
const int CAMERA_PARAM_PIPELINE = 600;

// Clear colour (0, 0, 0, 1); the colour and depth buffers of the window are cleared.
void ClearFrame();
// Ends the frame: the overlay queue is emptied and the core log written.
void FinishFrame();

// One line of overlay text in white in the font material, layer 0 (overlay coordinates 0 to 1).
void DrawOverlayText(const char* text, float x, float y, float size, ResourceHandle font);

// Multisampled drawing for the frame (the antialiasing setting).
void EnableMultisample();

// The final image of the camera's pipeline: width x height pixels of 4 bytes (R, G, B, A), rows from the
// bottom. A camera without a pipeline (no core packs) gives the window's view_width x view_height. False
// without a picture.
bool ReadFramePixels(NodeHandle camera, int view_width, int view_height, int* width, int* height,
                     std::vector<uint8_t>* pixels);

// An uncompressed TGA of 24- or 32-bit pixels (rows from the bottom, bytes in B, G, R(, A) order).
bool EncodeTga(const uint8_t* pixels, int width, int height, int bits_per_pixel, std::vector<uint8_t>* file);

} // namespace render_calls
