/*
 * Draws particle emitters and checks the outcome by reading pixels, counting draw calls and
 * triangles, and looking at the OpenGL state left behind. Tests set up a camera and an emitter,
 * then overwrite particle arrays directly to get exact cases such as dead or turned particles.
 * Most draw a whole frame with render(); others call renderEmitterNodes themselves and must first
 * set the current camera and fill the render queue. takeStat resets the counter it reads, so each
 * count covers only what was drawn since the last read.
 */
#include "scene_fx_fixture.h"

#include "engine/render/api/render_core.h"
#include "engine/render/scene/scene_manager.h"

#include "engine/render/core/stat_manager.h"
#include "engine/render/gl/gl_headers.h"
#include "engine/render/math/frustum.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/resource/material_resource.h"
#include "engine/render/scene/camera_node.h"
#include "engine/render/scene/emitter_node.h"

#include <gtest/gtest.h>

namespace scene_fx_test
{
namespace
{

using ParticleDrawingTest = SceneFxTest;

TEST_F(ParticleDrawingTest, ParticlesShowTheirColourOverTheirQuad)
{
    const NodeHandle cam = addFxCamera(kParticlePipeline);
    // A quad 2 x 0.5 wide and 2 x 0.25 high (aspect 0.5) at z = -5.
    addStillEmitter(1, 0.0f, 0.0f, -5.0f, 0.5f, "1 0 0", 0.5f);
    ASSERT_TRUE(render(cam));
    // The quad reaches 0.5 to each side and 0.25 up and down, so 0.4 along x is inside while 0.4
    // along y and 0.7 along x are outside.
    EXPECT_TRUE(isColor(pixelAt(cam, Vec3(0.0f, 0.0f, -5.0f)), 255, 0, 0));
    EXPECT_TRUE(isColor(pixelAt(cam, Vec3(0.4f, 0.0f, -5.0f)), 255, 0, 0));
    EXPECT_TRUE(isColor(pixelAt(cam, Vec3(0.0f, 0.4f, -5.0f)), 0, 0, 0));
    EXPECT_TRUE(isColor(pixelAt(cam, Vec3(0.7f, 0.0f, -5.0f)), 0, 0, 0));
}

TEST_F(ParticleDrawingTest, BatchesOfSixtyFourWithAShorterLastOne)
{
    const NodeHandle cam = addFxCamera(kParticlePipeline);
    const NodeHandle full = addStillEmitter(64, 0.0f, 0.0f, -5.0f, 0.1f, "0 1 0");
    ASSERT_TRUE(render(cam));
    EXPECT_EQ(takeStat(StatDrawCalls), 1.0f);
    // Two triangles per particle: 64 fill exactly one batch and give 128.
    EXPECT_EQ(takeStat(StatTriangles), 128.0f);

    setNodeParami(full, EMITTER_PARAM_MAX_COUNT, 70);
    advanceEmitterTime(full, 0.01f);
    updateSceneGraph();
    ASSERT_TRUE(render(cam));
    // 70 particles split into 64 and 6, and the short batch adds 6 * 2 = 12 triangles.
    EXPECT_EQ(takeStat(StatDrawCalls), 2.0f);
    EXPECT_EQ(takeStat(StatTriangles), 128.0f + 12.0f);

    // One living particle still draws its whole batch; a batch without one is skipped.
    for (size_t i = 1; i < 70; ++i)
        emitter(full)->particles[i].life = 0.0f;
    ASSERT_TRUE(render(cam));
    // Particle 0 keeps the first batch alive; 64 to 69 are all dead, so the second is not drawn.
    EXPECT_EQ(takeStat(StatDrawCalls), 1.0f);
    EXPECT_EQ(takeStat(StatTriangles), 128.0f);
}

TEST_F(ParticleDrawingTest, CornersTurnWithTheParticleAndFaceTheCamera)
{
    const NodeHandle cam = addFxCamera(kParticlePipeline);
    // Turned by 90 degrees, a wide flat quad (aspect 0.25) stands upright.
    const NodeHandle h = addStillEmitter(1, 0.0f, 0.0f, -5.0f, 0.5f, "0 0 1", 0.25f);
    // Size and rotation alternate in this array, so index 1 is the rotation of particle 0, in
    // degrees. The quad's half extents of 0.5 by 0.125 swap, which puts 0.4 along y inside and 0.4
    // along x outside.
    emitter(h)->sizesAndRotations[1] = 90.0f;
    ASSERT_TRUE(render(cam));
    EXPECT_TRUE(isColor(pixelAt(cam, Vec3(0.0f, 0.4f, -5.0f)), 0, 0, 255));
    EXPECT_TRUE(isColor(pixelAt(cam, Vec3(0.4f, 0.0f, -5.0f)), 0, 0, 0));

    // A camera turned to look along -x still sees the quad face on.
    setNodeTransform(cam, 0, 0, 0, 0, 90, 0, 1, 1, 1);
    setNodeTransform(h, -5.0f, 0, 0, 0, 0, 0, 1, 1, 1);
    // Particle positions are in world space, so the particle is placed by hand beside its node.
    // The bounding box has to follow, or the emitter would be culled by its old place.
    emitter(h)->positions[0] = Vec3(-5.0f, 0.0f, 0.0f);
    emitter(h)->boundingBox = BoundingBox(Vec3(-5.1f, -0.1f, -0.1f), Vec3(-4.9f, 0.1f, 0.1f));
    ASSERT_TRUE(render(cam));
    EXPECT_TRUE(isColor(pixelAt(cam, Vec3(-5.0f, 0.4f, 0.0f)), 0, 0, 255));
}

TEST_F(ParticleDrawingTest, ClassDebugViewAndEmptyEmittersDrawNothing)
{
    const NodeHandle cam = addFxCamera(kParticlePipeline);
    const NodeHandle h = addStillEmitter(8, 0.0f, 0.0f, -5.0f, 0.5f, "1 1 1");
    CameraNode& c = *camera(cam);
    coreRenderer()->currentCamera = &c;
    coreSceneManager()->updateQueues(c.frustum, nullptr, 0, false, true);
    Renderer::loadCameraMatrices(c);
    // Throws away earlier counts, so the zero below belongs to the three calls that follow.
    takeStat(StatDrawCalls);
    // Each of these calls has one reason to draw nothing: a class that does not match, the debug
    // view, and a context the material lacks.
    renderEmitterNodes(*coreRenderer(), "AMBIENT", "Other", false, c.frustum, nullptr, 0, -1);
    renderEmitterNodes(*coreRenderer(), "AMBIENT", "", true, c.frustum, nullptr, 0, -1);
    renderEmitterNodes(*coreRenderer(), "NO_SUCH_CONTEXT", "", false, c.frustum, nullptr, 0, -1);
    EXPECT_EQ(takeStat(StatDrawCalls), 0.0f);
    // Draws with the same queue, which shows that the zero above did not come from an empty one.
    renderEmitterNodes(*coreRenderer(), "AMBIENT", "Fx", false, c.frustum, nullptr, 0, -1);
    EXPECT_EQ(takeStat(StatDrawCalls), 1.0f);
    // The queue is not rebuilt, so the emitter is still listed and has to be skipped for having no
    // particles.
    setNodeParami(h, EMITTER_PARAM_MAX_COUNT, 0);
    renderEmitterNodes(*coreRenderer(), "AMBIENT", "", false, c.frustum, nullptr, 0, -1);
    EXPECT_EQ(takeStat(StatDrawCalls), 0.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ParticleDrawingTest, KeepsTheMatricesThePassSetUp)
{
    // The shadow pass draws with its own projection and view; the particles must land where those put them.
    const NodeHandle cam = addFxCamera(kParticlePipeline);
    addStillEmitter(1, 0.0f, 0.0f, -5.0f, 0.5f, "1 1 0");
    CameraNode& c = *camera(cam);
    coreRenderer()->currentCamera = &c;
    coreRenderer()->device.bindRenderSurface(nullptr);
    coreRenderer()->clearTarget(true, true, false, false, false, 0, 0, 0, 1);
    Frustum everything;
    // Reaches 100 units in every direction, so culling plays no part here.
    everything.buildBoxFrustum(Matrix4::identity(), -100, 100, -100, 100, 100, -100);
    coreSceneManager()->updateQueues(everything, nullptr, 0, false, true);
    // An orthographic view of x from -1 to 3: the particle at x = 0 lands in the left quarter.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.0, 3.0, -2.0, 2.0, 0.1, 50.0);
    float projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    renderEmitterNodes(*coreRenderer(), "AMBIENT", "", false, everything, nullptr, 0, -1);
    float after[16];
    glGetFloatv(GL_PROJECTION_MATRIX, after);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(after[i], projection[i]) << i;
    // x = 0 lies (0 + 1) / 4 = a quarter of the way across the view. The centre pixel shows x = 1,
    // beyond the quad's reach of 0.5; it would be yellow if the camera's own projection had been
    // used.
    EXPECT_TRUE(isColor(pixel(kSize / 4, kSize / 2), 255, 255, 0));
    EXPECT_TRUE(isColor(pixel(kSize / 2, kSize / 2), 0, 0, 0));
}

TEST_F(ParticleDrawingTest, OcclusionQueriesEndAlsoAfterAnEmptyLastBatch)
{
    const NodeHandle cam = addFxCamera(kParticlePipeline);
    setNodeParami(cam, CAMERA_PARAM_OCCLUSION_CULLING, 1);
    const NodeHandle h = addStillEmitter(70, 0.0f, 0.0f, -5.0f, 0.2f, "1 1 1");
    // Only the first, full batch has a living particle.
    for (size_t i = 1; i < 70; ++i)
        emitter(h)->particles[i].life = 0.0f;
    // Several frames are needed because beginning a query while another of the same target is
    // still open is an OpenGL error, so one left open shows up at a later begin.
    for (int frame = 0; frame < 4; ++frame)
    {
        ASSERT_TRUE(render(cam));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "frame " << frame;
    }
    // Makes sure queries were really in use during the frames above.
    EXPECT_FALSE(emitter(h)->occlusionQueries.empty());
    EXPECT_TRUE(isColor(pixelAt(cam, Vec3(0.0f, 0.0f, -5.0f)), 255, 255, 255));
}

} // namespace
} // namespace scene_fx_test
