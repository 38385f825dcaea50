/*
 * Common ground for the drawing tests: it starts a render core, loads the materials and pipelines
 * from the fixture folders, and offers helpers that build small scenes and read back pixels. A
 * test usually adds models, lights and a camera by handle, draws, and then compares colours
 * through pixel or pixelAt. Model helpers funnel into addGraph, which turns a geometry description
 * and XML into loaded resources and a scene node. Helper failures are mostly reported as non-fatal
 * expectations, so the test goes on after them.
 */
#include "drawing_fixture.h"

#include "engine/render/api/render_core.h"
#include "engine/render/gl/gl_headers.h"
#include "engine/render/math/matrix4.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/resource/geometry_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/scene/camera_node.h"
#include "engine/render/scene/light_node.h"
#include "engine/render/scene/scene_manager.h"

namespace drawing_test
{

void DrawingTest::SetUp()
{
    RenderCoreGlTest::SetUp();
    ASSERT_TRUE(startRenderCore(shaderLevel())) << log.all();
    // The shared empty buffers of the Geometry type.
    GeometryResource::initModule(*coreResourceManager());
    // A square window matches the aspect ratio of 1 that addCamera sets.
    resize(0, 0, kSize, kSize, false);
    log.messages.clear(); // below level 20 the start-up reports the missing shadow map
    // Has to follow the clear above, since it fails if the log holds any message of level 1.
    loadFixtures();
}

void DrawingTest::TearDown()
{
    // Undoes initModule through the resource manager, so it must run before the base class tears
    // down.
    GeometryResource::releaseModule(*coreResourceManager());
    RenderCoreGlTest::TearDown();
}

void DrawingTest::loadFixtures()
{
    // The resources are registered by name first; the directory load further down then supplies
    // their data.
    for (const char* material : {kLitMaterial, kAttributeMaterial, kSkinnedMaterial})
        addResource(RESOURCE_MATERIAL, material, 0);
    for (const char* pipeline : {kForwardPipeline, kForwardNoShadowsPipeline})
        addResource(RESOURCE_PIPELINE, pipeline, 0);
    // The lit shader includes the core shaders' lighting code, from the core content's folder.
    const std::string source = VELMOTH_SOURCE_DIR;
    // The '|' separates the two folders to search.
    const std::string folders = source + "/tests/fixtures/drawing|" + source + "/engine/host/core_content";
    loadResourcesFromDirectories(folders.c_str());
    log.drain();
    ASSERT_EQ(log.count(1), 0) << log.all();
    for (const char* name : {kLitMaterial, kAttributeMaterial, kSkinnedMaterial})
        ASSERT_TRUE(isResourceLoaded(resource(RESOURCE_MATERIAL, name))) << name;
}

ResourceHandle DrawingTest::resource(int type, const char* name)
{
    return findResource(type, name);
}

// Loads the geometry and the XML as resources and adds the resulting nodes to the scene. A
// geometry name already in use is reused and the geometry passed in is ignored, so one name must
// always stand for the same data.
NodeHandle DrawingTest::addGraph(const std::string& name, const std::string& geometryName,
                                 const mw::GeometrySpec& geometry, const std::string& xml)
{
    const mw::Bytes bytes = mw::writeGeometry(geometry);
    ResourceHandle g = findResource(RESOURCE_GEOMETRY, geometryName.c_str());
    if (g == 0)
    {
        g = addResource(RESOURCE_GEOMETRY, geometryName.c_str(), 0);
        EXPECT_TRUE(
            loadResource(g, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())));
    }
    // The counter keeps graph names unique, so adding the same model twice makes two graphs over
    // one geometry.
    const std::string graphName = name + "_graph" + std::to_string(++graphs_);
    const ResourceHandle graph = addResource(RESOURCE_SCENE_GRAPH, graphName.c_str(), 0);
    // The length includes the string's terminating zero.
    EXPECT_TRUE(loadResource(graph, xml.c_str(), static_cast<int>(xml.size()) + 1));
    const NodeHandle node = addNodes(1, graph);
    log.drain();
    EXPECT_NE(node, 0) << log.all();
    return node;
}

// Builds a one-mesh model whose XML covers the whole geometry, taking the vertex and index counts
// from it.
NodeHandle DrawingTest::addModel(const std::string& name, const mw::GeometrySpec& geometry,
                                 const char* material)
{
    const std::string geometryName = name + ".geo";
    const uint32_t vertices = geometry.vertexCount;
    const uint32_t indices = static_cast<uint32_t>(geometry.indices.size());
    return addGraph(name, geometryName, geometry,
                    mw::singleMeshModelXml(name, geometryName, material, vertices, indices));
}

NodeHandle DrawingTest::addCamera(const char* pipeline, float nearPlane, float farPlane)
{
    const NodeHandle handle = addCameraNode(1, "camera", resource(RESOURCE_PIPELINE, pipeline));
    EXPECT_NE(handle, 0);
    setupCameraView(handle, 45.0f, 1.0f, nearPlane, farPlane);
    return handle;
}

// The cast is unchecked, so the handle must belong to a camera node; light below has the same
// rule.
CameraNode* DrawingTest::camera(NodeHandle handle) const
{
    return static_cast<CameraNode*>(coreSceneManager()->resolveNode(handle));
}

LightNode* DrawingTest::light(NodeHandle handle) const
{
    return static_cast<LightNode*>(coreSceneManager()->resolveNode(handle));
}

void DrawingTest::addGroundAndBox()
{
    const NodeHandle ground = addModel("ground", mw::planeGeometry(5.0f), kLitMaterial);
    const NodeHandle box = addModel("box", mw::boxGeometry(0.5f, 0.5f, 0.5f), kLitMaterial);
    setNodeTransform(ground, 0, 0, 0, 0, 0, 0, 1, 1, 1);
    setNodeTransform(box, 0, 0.5f, 0, 0, 0, 0, 1, 1, 1);
}

NodeHandle DrawingTest::addSpotLight(int shadowMapCount)
{
    const NodeHandle handle = addLightNode(1, "spot", 0, "LIGHTING", "SHADOWMAP");
    EXPECT_NE(handle, 0);
    // Pitched down by atan(4 / 3), then turned to face +x: the light looks along (0.6, -0.8, 0).
    setNodeTransform(handle, -3.0f, 4.0f, 0.0f, -53.130102f, -90.0f, 0.0f, 1, 1, 1);
    setNodeParamf(handle, LIGHT_PARAM_FOV, 40.0f);
    setNodeParamf(handle, LIGHT_PARAM_RADIUS, 20.0f);
    setNodeParami(handle, LIGHT_PARAM_SHADOW_MAP_COUNT, shadowMapCount);
    return handle;
}

Rgb DrawingTest::pixel(int x, int y)
{
    unsigned char p[4] = {0, 0, 0, 0};
    // Drawing may have left another surface bound; without this the read could come from that one
    // instead of the window's back buffer. GL counts y from the bottom row.
    coreRenderer()->device.bindRenderSurface(nullptr);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

// Finds the pixel where a world point appears, using the camera's matrices as they are at the time
// of the call, so they must still be those the picture was drawn with.
Rgb DrawingTest::pixelAt(NodeHandle cameraHandle, const Vec3& world) const
{
    const CameraNode& cam = *camera(cameraHandle);
    const Vec4 clip = (cam.projectionMatrix * cam.viewMatrix) * Vec4(world.x, world.y, world.z, 1.0f);
    // After the divide by w, -1 to 1 is mapped to 0 to kSize: a point on the view axis gives 0.5 *
    // kSize, the middle column. Exactly 1 would give kSize, one past the last pixel, which the
    // check below reports.
    const int x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * kSize);
    const int y = static_cast<int>((clip.y / clip.w * 0.5f + 0.5f) * kSize);
    EXPECT_TRUE(clip.w > 0.0f && x >= 0 && x < kSize && y >= 0 && y < kSize)
        << "(" << world.x << ", " << world.y << ", " << world.z << ") is off screen";
    return pixel(x, y);
}

} // namespace drawing_test
