#pragma once

// The host's calls into the render core, one function each. Those the render core does not answer yet have a
// stand-in body (marked in the source), so that putting the real call in is a one-line change.

#include <cstdint>
#include <vector>

namespace render_calls
{

bool StartRenderCore(int shader_level);
void StopRenderCore();
void SetOption(int option, float value);
void ResizeView(int width, int height);

// Clears the frame and draws it through the active camera.
void RenderFrame();
// Ends the frame: the overlay queue is emptied and the core log written.
void FinishFrame();

// One line of overlay text in white in the font material, layer 0 (overlay coordinates 0 to 1).
void DrawOverlayText(const char* text, float x, float y, float size, int font);

// Multisampled drawing for the frame (the antialiasing setting).
void EnableMultisample();

// The last rendered frame, width x height RGBA pixels, rows from the bottom.
bool ReadFramePixels(int width, int height, std::vector<uint8_t>* pixels);

// An uncompressed TGA of 24- or 32-bit pixels (rows from the bottom, bytes in B, G, R(, A) order).
bool EncodeTga(const uint8_t* pixels, int width, int height, int bits_per_pixel, std::vector<uint8_t>* file);

} // namespace render_calls
