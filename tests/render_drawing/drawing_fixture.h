#pragma once

// A render core on a 64 x 64 hidden window with the drawing fixtures (tests/fixtures/drawing) loaded: the lit
// shader and material (AMBIENT, LIGHTING, SHADOWMAP), the attribute shader and material, the forward
// pipelines; models built from model-writer geometry, a camera and a spot light, and pixels read back at the
// point of the screen where a world point lands.

#include "engine/render/api/render_api.h"
#include "engine/render/math/vec3.h"
#include "render_gl/gl_fixture.h"
#include "tools/model_writer/model_writer.h"

#include <string>

class CameraNode;
class LightNode;

namespace drawing_test
{

namespace mw = model_writer;

struct Rgb
{
    int r, g, b;
};

inline int brightness(const Rgb& c)
{
    return c.r + c.g + c.b;
}

const char* const kLitMaterial = "materials\\lit.ema";
const char* const kAttributeMaterial = "materials\\attributes.ema";
const char* const kSkinnedMaterial = "materials\\skinned.ema";
const char* const kForwardPipeline = "pipelines\\forward.epi";
const char* const kForwardNoShadowsPipeline = "pipelines\\forward_no_shadows.epi";

class DrawingTest : public RenderCoreGlTest
{
  protected:
    static constexpr int kSize = 64;

    void SetUp() override;
    void TearDown() override;
    // The shader level the core starts at.
    virtual int shaderLevel() const { return 2; }

    // Adds the named fixture resources (with the shaders and code they name) and loads them from the folder.
    void loadFixtures();
    ResourceHandle resource(int type, const char* name);

    // A Model with one Mesh over the whole geometry, below the root, placed by the transform.
    NodeHandle addModel(const std::string& name, const mw::GeometrySpec& geometry, const char* material);
    // A scene-graph text instantiated below the root (its geometry loaded first under geometryName).
    NodeHandle addGraph(const std::string& name, const std::string& geometryName,
                        const mw::GeometrySpec& geometry, const std::string& xml);
    NodeHandle addCamera(const char* pipeline, float nearPlane, float farPlane);
    CameraNode* camera(NodeHandle handle) const;
    LightNode* light(NodeHandle handle) const;

    // The ground plane (half 5, y = 0) and the unit box standing on it at the origin, both lit.
    void addGroundAndBox();
    // A spot light at (-3, 4, 0) aimed at the origin, fov 40, radius 20, with the given number of splits.
    NodeHandle addSpotLight(int shadowMapCount);

    // The back buffer's pixel at x, y from the bottom left.
    static Rgb pixel(int x, int y);
    // The back buffer's pixel where the world point lands for the camera; fails the test off screen.
    Rgb pixelAt(NodeHandle cameraHandle, const Vec3& world) const;

    int graphs_ = 0;
};

} // namespace drawing_test
