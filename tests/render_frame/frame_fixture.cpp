/*
 * Builds pipelines and materials by wrapping short XML strings, loads them into a running core and
 * reads the drawn result back from GL. A derived fixture calls SetUp() and then start(), which
 * must come before flatMaterial() is used because it loads the shader those materials name. Text
 * resources pass through loadText(), which fails the test if the log then counts a level 1
 * message. The log is shared by the whole test, so start() empties it before the first load.
 */
#include "frame_fixture.h"

#include "engine/render/api/render_core.h"
#include "engine/render/gl/gl_headers.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/resource/pipeline_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/scene/camera_node.h"
#include "engine/render/scene/scene_manager.h"

#include <ostream>

const char* const kOverlayShaderName = "shaders\\overlay2.esh";

namespace
{

// The contexts share one vertex shader that uses GL's fixed-function matrix and the first texture
// coordinate set. FLAT samples nothing, so flatMaterial() needs no texture; QUAD leaves olayColor
// out, so its quad shows the map unchanged.
const char* const kOverlayShader =
    R"(Overlay test shader: OVERLAY draws the albedo map in the overlay colour, FLAT the colour alone, QUAD the map
alone.

[[FX]]
<Sampler id="albedoMap">
	<StageConfig filtering="NONE" />
</Sampler>
<Context id="OVERLAY">
	<Shaders vertex="VS_QUAD" fragment="FS_TEXTURED" />
</Context>
<Context id="FLAT">
	<Shaders vertex="VS_QUAD" fragment="FS_FLAT" />
</Context>
<Context id="QUAD">
	<Shaders vertex="VS_QUAD" fragment="FS_MAP" />
</Context>

[[VS_QUAD]]
varying vec2 vUv;
void main()
{
	vUv = gl_MultiTexCoord0.xy;
	gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}

[[FS_TEXTURED]]
uniform sampler2D albedoMap;
uniform vec4 olayColor;
varying vec2 vUv;
void main()
{
	gl_FragColor = texture2D(albedoMap, vUv) * olayColor;
}

[[FS_MAP]]
uniform sampler2D albedoMap;
varying vec2 vUv;
void main()
{
	gl_FragColor = texture2D(albedoMap, vUv);
}

[[FS_FLAT]]
uniform vec4 olayColor;
void main()
{
	gl_FragColor = olayColor;
}
)";

} // namespace

// Channels may differ by up to 2 to absorb rounding: 253 matches 255, 252 does not.
bool operator==(const Rgba& a, const Rgba& b)
{
    auto near = [](int x, int y) { return x - y <= 2 && y - x <= 2; };
    return near(a.r, b.r) && near(a.g, b.g) && near(a.b, b.b) && near(a.a, b.a);
}

std::ostream& operator<<(std::ostream& out, const Rgba& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

void FrameTest::SetUp()
{
    RenderCoreGlTest::SetUp();
}

void FrameTest::start(int shaderLevel)
{
    ASSERT_TRUE(startRenderCore(shaderLevel)) << log.all();
    resize(0, 0, kSize, kSize, false);
    log.messages.clear(); // the start-up's own errors (no shadow map below level 20) are not the test's
    const ResourceHandle shader = loadText(RESOURCE_SHADER, kOverlayShaderName, kOverlayShader);
    ASSERT_TRUE(isResourceLoaded(shader)) << log.all();
    started_ = true;
}

ResourceHandle FrameTest::loadText(int type, const char* name, const std::string& text)
{
    const ResourceHandle handle = addResource(type, name, 0);
    // The size counts the terminating null that c_str() guarantees. A failed load is reported but
    // does not stop the test, and the handle is returned either way.
    EXPECT_TRUE(loadResource(handle, text.c_str(), static_cast<int>(text.size()) + 1)) << name;
    log.drain();
    EXPECT_EQ(log.count(1), 0) << log.all();
    return handle;
}

ResourceHandle FrameTest::loadPipeline(const char* name, const std::string& stages,
                                       const std::string& targets)
{
    // Both strings are pasted in as they are, so they must be well-formed XML.
    return loadText(RESOURCE_PIPELINE, name,
                    "<Pipeline><Setup>" + targets + "</Setup><CommandQueue>" + stages +
                        "</CommandQueue></Pipeline>");
}

ResourceHandle FrameTest::flatMaterial(const char* name)
{
    return loadText(RESOURCE_MATERIAL, name,
                    std::string("<Material><Shader source=\"") + kOverlayShaderName + "\" /></Material>");
}

NodeHandle FrameTest::addCamera(ResourceHandle pipelineHandle)
{
    const NodeHandle handle = addCameraNode(1, "camera", pipelineHandle);
    log.drain();
    return handle;
}

CameraNode* FrameTest::camera(NodeHandle handle) const
{
    return static_cast<CameraNode*>(coreSceneManager()->resolveNode(handle));
}

PipelineResource* FrameTest::pipeline(ResourceHandle handle) const
{
    return resourceAs<PipelineResource>(coreResourceManager()->resolve(handle));
}

Rgba FrameTest::pixel(int x, int y)
{
    unsigned char p[4] = {0, 0, 0, 0};
    // Render-target reads leave their framebuffer bound.
    coreRenderer()->device.bindRenderSurface(nullptr);
    // GL_BACK names a buffer of the window's own framebuffer, so this has to follow the bind
    // above.
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

Rgba FrameTest::overlayPixel(float u, float v)
{
    // Overlay v runs down and GL's y runs up, hence the flip: v = 0.1 gives 0.9 * 64 = 57.6, row
    // 57. A v of 0 or a u of 1 would give 64, one past the last pixel.
    return pixel(static_cast<int>(u * kSize), static_cast<int>((1.0f - v) * kSize));
}

void showOverlayRect(float x0, float y0, float x1, float y1, float r, float g, float b,
                     ResourceHandle material, int layer)
{
    // Bottom left, bottom right, top right, top left: counter-clockwise on screen.
    showOverlay(x0, y1, 0, 1, x1, y1, 1, 1, x1, y0, 1, 0, x0, y0, 0, 0, r, g, b, 1, material, layer);
}
