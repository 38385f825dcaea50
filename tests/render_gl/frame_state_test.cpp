// The GL state operations the passes call between draws: the state after a frame and the shadow-map binding.

#include "engine/render/api/render_core.h"
#include "engine/render/core/core_modules.h"
#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/math/frustum.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/scene/camera_node.h"
#include "engine/render/scene/light_node.h"
#include "engine/render/scene/scene_manager.h"
#include "gl_fixture.h"

#include <string>
#include <vector>

namespace
{

using FrameState = StartedRenderCoreTest;

// The result starts at -1 because a query that GL rejects leaves the variable alone; -1 matches no
// object name or enum the tests expect, so a failed query cannot pass as a binding of 0.
GLint boundInteger(GLenum name)
{
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

TEST_F(FrameState, RestoreFrameStateLeavesTheFrameAsItStarts)
{
    CameraNode camera{CameraNodeTemplate("camera")};
    camera.projectionMatrix = Matrix4::scaling(2.0f, 3.0f, 4.0f);
    camera.viewMatrix = MakeTranslation(5.0f, 6.0f, 7.0f);
    renderer->currentCamera = &camera;

    // From here to the depth function, each piece of state is moved away from the value checked
    // after restoreFrameState. A piece the restore skipped would therefore still hold its odd
    // value and fail its check.
    RenderSurface surface = device->makeRenderSurface(8, 8, SURFACE_FORMAT_RGBA8, true, 1, 0);
    device->bindRenderSurface(&surface);
    renderer->useShaderVariant(&renderer->colorShader, false);
    // The vertex data stays bound to GL_ARRAY_BUFFER after the upload, which gives the restore a
    // binding to clear. The box outline test relies on the same effect.
    GLuint buffer = device->storeVertexData("abcd", 4, 0);
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);

    renderer->restoreFrameState();

    EXPECT_EQ(device->currentSurface, nullptr);
    EXPECT_EQ(boundInteger(GL_FRAMEBUFFER_BINDING_EXT), 0);
    EXPECT_EQ(renderer->boundShader(), nullptr);
    EXPECT_EQ(boundInteger(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(boundInteger(GL_ARRAY_BUFFER_BINDING), 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(boundInteger(GL_DEPTH_FUNC), GL_LEQUAL);
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(depthWrites, GL_TRUE);
    float projection[16] = {};
    float modelview[16] = {};
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    // GL returns matrices column by column, so index 5 is the y scale (3 of 2, 3, 4) and index 13
    // the y translation (6 of 5, 6, 7). Identity matrices would give 1 and 0 there, so both checks
    // show that the current camera's matrices were loaded.
    EXPECT_EQ(projection[5], 3.0f);
    EXPECT_EQ(modelview[13], 6.0f);

    // The camera lives on this test's stack, while the renderer is only released in TearDown,
    // after the body has returned. Clearing the pointer keeps the renderer from holding a dead
    // camera in between.
    renderer->currentCamera = nullptr;
    device->freeBuffers(buffer, 0);
    device->freeRenderSurface(surface);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FrameState, TheShadowUnitGetsTheLightsMapOrTheBlankOne)
{
    LightNodeTemplate lightTemplate("light");
    lightTemplate.shadowMapCount = 2;
    // The first case holds only if this node took its count of 2 when it was built, because the
    // same template is set to 0 for the next light before the loop runs.
    LightNode shadowed(lightTemplate);
    lightTemplate.shadowMapCount = 0;
    LightNode unshadowed(lightTemplate);

    struct Case
    {
        LightNode* light;
        bool forceBlank;
        bool shadowMap;
    };
    // The shadow map is expected only when a light is set, it has shadow maps and the blank one is
    // not forced. The other three cases break one of these conditions each, the last with no light
    // at all.
    const Case cases[] = {
        {&shadowed, false, true},
        {&shadowed, true, false},
        {&unshadowed, false, false},
        {nullptr, false, false},
    };
    for (const Case& c : cases)
    {
        renderer->currentLight = c.light;
        renderer->bindShadowTexture(c.forceBlank);
        // Binding must leave unit 0 active. GL_TEXTURE_BINDING_2D answers for the active unit
        // only, so the test has to switch to the shadow unit to look, and switches back before the
        // next case.
        EXPECT_EQ(boundInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
        gl::ActiveTexture(GL_TEXTURE0 + SHADOW_MAP_TEXTURE_UNIT);
        const GLuint expected = c.shadowMap ? renderer->shadowTexture : renderer->blankShadowTexture;
        EXPECT_EQ(static_cast<GLuint>(boundInteger(GL_TEXTURE_BINDING_2D)), expected);
        GLint compareMode = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &compareMode);
        // The compare mode belongs to the texture object, so the blank texture needs it as much as
        // the real map. A shadow sampler reading a depth texture without it gives undefined
        // results.
        EXPECT_EQ(compareMode, GL_COMPARE_R_TO_TEXTURE);
        gl::ActiveTexture(GL_TEXTURE0);
    }
    renderer->currentLight = nullptr;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FrameState, UnbindingTheTargetSamplersClearsUnitsZeroToEleven)
{
    RenderSurface surface;
    renderer->bindTargetSampler(&surface, "buf0", 0);
    // Each unit up to and including the shadow unit gets a real texture, so a cleared unit can be
    // told from one that was never bound. The loop also ends with the shadow unit active, so the
    // later check for unit 0 proves that the unbinding call switches back.
    for (int unit = 0; unit <= SHADOW_MAP_TEXTURE_UNIT; ++unit)
    {
        gl::ActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, renderer->blankShadowTexture);
    }
    // A null surface is the request to unbind: it empties the list that the "buf0" call filled and
    // clears the units below the shadow unit, whose own texture has to survive.
    renderer->bindTargetSampler(nullptr, nullptr, 0);
    EXPECT_TRUE(renderer->targetSamplers.empty());
    EXPECT_EQ(boundInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    for (int unit = 0; unit <= SHADOW_MAP_TEXTURE_UNIT; ++unit)
    {
        gl::ActiveTexture(GL_TEXTURE0 + unit);
        EXPECT_EQ(static_cast<GLuint>(boundInteger(GL_TEXTURE_BINDING_2D)),
                  unit < SHADOW_MAP_TEXTURE_UNIT ? 0u : renderer->blankShadowTexture)
            << unit;
    }
    gl::ActiveTexture(GL_TEXTURE0);
}

// What the node types' render functions saw.
struct RenderCall
{
    int type;
    std::string context;
    std::string className;
    bool debugView;
    // Both frustums are kept as addresses, so the test can tell that the caller's own objects were
    // passed on and not copies. They outlive the calls recorded here.
    const Frustum* frustum;
    const Frustum* secondFrustum;
    int order;
    int occlusionSet;
    GLint polygonMode;
    bool culling;
};
// The render functions are plain functions with no user data, so they record into this shared
// list. It has to be cleared before each draw that is checked.
std::vector<RenderCall> renderCalls;

// The type id is not among the arguments a render function receives. Making it a template
// parameter gives each registered type a function of its own that knows its id.
template <int TYPE>
void recordRender(SceneRenderServices& renderer, const char* context, const char* className, bool debugView,
                  const Frustum& frustum, const Frustum* secondFrustum, int order, int occlusionSet)
{
    // The drawing renderer hands itself to every type's render function.
    EXPECT_EQ(&renderer, static_cast<SceneRenderServices*>(coreRenderer()));
    // GL_POLYGON_MODE returns two values, front and back, so a single integer would be overrun.
    GLint modes[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    renderCalls.push_back({TYPE, context, className, debugView, &frustum, secondFrustum, order, occlusionSet,
                           modes[0], glIsEnabled(GL_CULL_FACE) == GL_TRUE});
}

TEST_F(FrameState, NodeTypesRenderInTypeOrderWithTheirArgumentsUnchanged)
{
    // Id 101 is registered before 100, so that calls in registration order would fail the order
    // check.
    coreSceneManager()->registerType(101, "Second", nullptr, nullptr, recordRender<101>);
    coreSceneManager()->registerType(100, "First", nullptr, nullptr, recordRender<100>);
    const Frustum frustum;
    const Frustum second;

    struct Case
    {
        bool wireframe;
        bool debugView;
        GLint modeDuringDraw;
    };
    // Wireframe draws lines only while the debug view option is off. The debugView argument is
    // true in all three passes, and the second still expects lines, so the option decides the
    // polygon mode and not the argument.
    const Case cases[] = {{false, false, GL_FILL}, {true, false, GL_LINE}, {true, true, GL_FILL}};
    for (const Case& c : cases)
    {
        setOption(OptWireframe, c.wireframe ? 1.0f : 0.0f);
        setOption(OptDebugView, c.debugView ? 1.0f : 0.0f);
        renderCalls.clear();
        renderer->drawNodeTypes("LIGHTING", "Translucent", true, frustum, &second, 2, 5);

        // The two types registered here come in ascending id order, after the built-in ones.
        ASSERT_EQ(renderCalls.size(), 2u);
        EXPECT_EQ(renderCalls[0].type, 100);
        EXPECT_EQ(renderCalls[1].type, 101);
        for (const RenderCall& call : renderCalls)
        {
            EXPECT_EQ(call.context, "LIGHTING");
            EXPECT_EQ(call.className, "Translucent");
            EXPECT_TRUE(call.debugView);
            EXPECT_EQ(call.frustum, &frustum);
            EXPECT_EQ(call.secondFrustum, &second);
            EXPECT_EQ(call.order, 2);
            EXPECT_EQ(call.occlusionSet, 5);
            EXPECT_EQ(call.polygonMode, c.modeDuringDraw) << c.wireframe << c.debugView;
            // Culling goes with the fill mode: it is off while lines are drawn, and both must be
            // back to normal once drawNodeTypes returns.
            EXPECT_EQ(call.culling, c.modeDuringDraw == GL_FILL);
        }
        GLint modes[2] = {};
        glGetIntegerv(GL_POLYGON_MODE, modes);
        EXPECT_EQ(modes[0], GL_FILL);
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    }
}

TEST_F(FrameState, ABoxOutlineLeavesTheStateItFound)
{
    // A shader other than colorShader, a bound buffer and a colour with unequal components are set
    // first, so that anything the outline changes and does not put back shows up below.
    renderer->useShaderVariant(&renderer->occlusionShader, false);
    const GLuint buffer = device->storeVertexData("abcd", 4, 0);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_CULL_FACE);
    glColor4f(0.5f, 0.25f, 0.125f, 1.0f);

    renderer->drawBoxOutline(Vec3(0, 0, 0), Vec3(1, 1, 1), true);

    EXPECT_EQ(static_cast<GLuint>(boundInteger(GL_CURRENT_PROGRAM)), renderer->occlusionShader.program);
    EXPECT_EQ(static_cast<GLuint>(boundInteger(GL_ARRAY_BUFFER_BINDING)), buffer);
    GLint modes[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    float color[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, color);
    EXPECT_EQ(color[1], 0.25f);
    device->freeBuffers(buffer, 0);
    renderer->restoreFrameState();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
