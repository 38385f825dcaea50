#pragma once

// A render core on a 64 x 64 hidden window with a shader whose contexts draw flat or textured 2D quads in
// the overlay colour, and helpers to load pipelines and materials from text, render a camera and read back
// pixels.

#include "engine/render/api/render_api.h"
#include "render_gl/gl_fixture.h"

#include <string>

class CameraNode;
class PipelineResource;

struct Rgba
{
    int r, g, b, a;
};

bool operator==(const Rgba& a, const Rgba& b);
std::ostream& operator<<(std::ostream& out, const Rgba& c);

// The test shader's name, as the overlay materials that createOverlayMaterial makes name it.
extern const char* const kOverlayShaderName;

class FrameTest : public RenderCoreGlTest
{
  protected:
    static constexpr int kSize = 64;

    void SetUp() override;
    // Starts the core at the shader level (2 unless a test asks otherwise) and loads the test shader.
    void start(int shaderLevel);

    ResourceHandle loadText(int type, const char* name, const std::string& text);
    // A pipeline of the given stages (the text inside CommandQueue) and render targets (inside Setup).
    ResourceHandle loadPipeline(const char* name, const std::string& stages, const std::string& targets = "");
    // A Material of the test shader with no textures.
    ResourceHandle flatMaterial(const char* name);
    NodeHandle addCamera(ResourceHandle pipeline);
    CameraNode* camera(NodeHandle handle) const;
    PipelineResource* pipeline(ResourceHandle handle) const;

    // The back buffer's pixel at x, y from the bottom left.
    static Rgba pixel(int x, int y);
    // The back buffer's pixel under the overlay point (u, v), (0, 0) being the top left.
    static Rgba overlayPixel(float u, float v);

    bool started_ = false;
};

// One overlay quad from (x0, y0) to (x1, y1) in overlay space, wound so that it faces the viewer.
void showOverlayRect(float x0, float y0, float x1, float y1, float r, float g, float b,
                     ResourceHandle material, int layer);
