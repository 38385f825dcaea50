/*
 * Starts the renderer up and shuts it down, and keeps the GL state that drawing begins and ends
 * with. initialize() brings up the device first, reports what it found, then sets default state
 * and builds the shaders, shadow target and scratch arrays that need a working GL. Two callbacks
 * lead back into the renderer, one from the device and one from the engine configuration, and the
 * destructor withdraws both before freeing GL objects. clearTarget() and restoreFrameState() both
 * work on the device's current output.
 */
#include "engine/render/renderer/renderer.h"

#include "engine/render/core/core_modules.h"
#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/gl/gl_extensions.h"
#include "engine/render/scene/camera_node.h"

namespace
{

// glGetString returns null on an error; the empty string keeps that null out of the %s arguments
// of the messages.
const char* glText(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// The shadow-map-size option's resizer, set with the renderer that started last as its owner.
bool resizeShadowMap(void* owner, int size)
{
    // owner must have been stored as a Renderer pointer: the class has two bases, and a base
    // pointer passed through void* could come back with the wrong address.
    Renderer& renderer = *static_cast<Renderer*>(owner);
    renderer.freeShadowTarget();
    return renderer.makeShadowTarget(size, size);
}

// The start-up checks that only write messages: a missing feature is an error or a warning, never a stop.
struct FeatureCheck
{
    // A pointer to member, so that one loop can test a different flag of the device's features for
    // each row.
    bool GlFeatures::*present;
    int level;
    const char* message;
};

const FeatureCheck kFeatureChecks[] = {
    {&GlFeatures::hasFramebufferObject, MessageError, "Extension EXT_framebuffer_object not supported"},
    {&GlFeatures::hasAnisotropicFilter, MessageError,
     "Extension EXT_texture_filter_anisotropic not supported"},
    {&GlFeatures::hasS3tcCompression, MessageError, "Extension EXT_texture_compression_s3tc not supported"},
    {&GlFeatures::hasFloatTextures, MessageWarning, "Extension ARB_texture_float not supported"},
    {&GlFeatures::hasNpotTextures, MessageWarning, "Extension ARB_texture_non_power_of_two not supported"},
    {&GlFeatures::hasMultisampleBlit, MessageWarning,
     "Extension EXT_framebuffer_multisample and/or EXT_framebuffer_blit not supported"},
};

} // namespace

Renderer::Renderer(RenderDevice& renderDevice, CoreModules& coreModules, ResourceManager& resources,
                   SceneManager& scene)
    : device(renderDevice), modules(coreModules), resourceManager(resources), sceneManager(scene)
{
    // Room for 1000 records up front, so that the queue does not reallocate while it grows to that
    // size.
    overlayQueue.reserve(1000);
    // A combination built on the device (a resource's, or one of the renderer's own) leaves its program in
    // use, so the one bound here is no longer GL's: the next binding makes its own current again.
    device.setProgramListener([this] { currentShader_ = nullptr; });
}

Renderer::~Renderer()
{
    // The listener captures this and the device outlives the renderer, so it has to go before
    // anything else is torn down.
    device.setProgramListener(nullptr);
    modules.engineConfig->dropShadowMapResizer(this);
    freeShadowTarget();
    if (blankShadowTexture != 0)
        device.freeTexture(blankShadowTexture, TEXTURE_KIND_2D);
    clearOverlayQueue();
    // Zero means the program was not built, and the fixed-function marker is no program to free.
    // The loop takes addresses to avoid copying the variants.
    for (const ShaderVariant* builtIn : {&colorShader, &occlusionShader})
        if (builtIn->program != 0 && builtIn->program != SHADER_VARIANT_FIXED_FUNCTION_PROGRAM)
            device.freeProgram(builtIn->program);
    billboards.clear();
    spots.clear();
}

bool Renderer::initialize(int shaderLevel, GlProcLookup lookup)
{
    // The result is only kept here, so that the messages below are still written before a failed
    // start returns.
    const bool failed = !device.initDevice(lookup);
    // Lowered before any program or target is made, so that all later set-up sees the final level.
    if (device.features.featureLevel == 20 && shaderLevel < 2)
        device.features.featureLevel = 14;

    queueInfo("Initializing OpenGL renderer using OGL '%s' by '%s' on '%s'", glText(GL_VERSION),
              glText(GL_VENDOR), glText(GL_RENDERER));
    // Logged only: the start goes on unless initDevice itself failed.
    if (device.features.majorVersion < 2)
        queueError("OpenGL 2.0 not supported");
    for (const FeatureCheck& check : kFeatureChecks)
    {
        if (!(device.features.*check.present))
            queueMessage(check.level, "%s", check.message);
    }
    if (failed)
    {
        queueError("Failed to init renderer, debug info following");
        queueInfo("Supported extensions: '%s'", glText(GL_EXTENSIONS));
        return false;
    }

    setDefaultGLState();
    device.buildShaderVariant(colorShaderVertexSource, colorShaderFragmentSource, colorShader);
    device.buildShaderVariant(occlusionShaderVertexSource, occlusionShaderFragmentSource, occlusionShader);

    const int shadowMapSize = options().shadowMapSize;
    if (!makeShadowTarget(shadowMapSize, shadowMapSize))
        queueError("Failed to create shadow map");
    // Registered even when the target could not be made, so a later change of the size option can
    // try again.
    modules.engineConfig->setShadowMapResizer(resizeShadowMap, this);

    makeBlankShadowTexture();
    allocateParticleScratch();
    // Building the programs and targets can leave a program or buffer bound; this puts the state
    // back to what a frame expects.
    restoreFrameState();
    // Started last, so that the first frame time does not include the set-up above.
    modules.statManager->frameTimer().start();
    return true;
}

const EngineConfig& Renderer::options() const
{
    return *modules.engineConfig;
}

void Renderer::setOutputViewport(int x, int y, int width, int height)
{
    device.setOutputViewport(x, y, width, height);
    device.bindRenderSurface(device.currentSurface);
}

void Renderer::setDefaultGLState()
{
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Rows are tightly packed: five pixels of three bytes take 15 bytes, where GL's default
    // alignment of 4 would step 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    // Equal depth passes, so a later pass can draw over the same geometry again.
    glDepthFunc(GL_LEQUAL);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_MULTISAMPLE);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glClearDepth(1.0);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void Renderer::clearTarget(bool depth, bool color0, bool color1, bool color2, bool color3, float r, float g,
                           float b, float a)
{
    // Saves the blend switch, clear colour and draw-buffer choice. The depth mask and scissor
    // state are not in this group, so depth writes stay on after the call.
    glPushAttrib(GL_COLOR_BUFFER_BIT);
    glDisable(GL_BLEND);
    // glClear obeys the depth mask; with writes off the depth buffer would keep its contents.
    glDepthMask(GL_TRUE);
    glClearColor(r, g, b, a);

    GLbitfield mask = 0;
    if (device.currentSurface != nullptr && device.currentSurface->framebuffer != 0)
    {
        if (depth && device.currentSurface->depthBuffer != 0)
            mask |= GL_DEPTH_BUFFER_BIT;
        const bool asked[RENDER_SURFACE_MAX_COLOR_BUFFERS] = {color0, color1, color2, color3};
        GLenum listed[RENDER_SURFACE_MAX_COLOR_BUFFERS];
        int listedCount = 0;
        for (int i = 0; i < RENDER_SURFACE_MAX_COLOR_BUFFERS; ++i)
        {
            // Buffers the surface lacks are skipped and the list stays dense: asking for 0 and 2
            // with both present lists two attachments.
            if (asked[i] && device.currentSurface->colorBuffers[i] != 0)
                listed[listedCount++] = GL_COLOR_ATTACHMENT0_EXT + i;
        }
        if (listedCount > 0)
        {
            mask |= GL_COLOR_BUFFER_BIT;
            if (device.features.shaderPath())
                gl::DrawBuffers(listedCount, listed);
        }
    }
    else
    {
        // Colours 1-3 mean nothing on the back buffer; only the viewport part of it is cleared.
        if (depth)
            mask |= GL_DEPTH_BUFFER_BIT;
        if (color0)
            mask |= GL_COLOR_BUFFER_BIT;
        // glClear ignores the viewport but obeys the scissor box, so the box is set to the
        // viewport's area.
        glScissor(device.viewportX, device.viewportY, device.viewportWidth, device.viewportHeight);
        glEnable(GL_SCISSOR_TEST);
    }
    if (mask != 0)
        glClear(mask);
    // Switched off by hand, because the glPopAttrib below does not restore it.
    glDisable(GL_SCISSOR_TEST);
    glPopAttrib();
}

void Renderer::restoreFrameState()
{
    if (device.features.shaderPath())
        device.bindRenderSurface(nullptr);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Forgotten together with the program unbound below; otherwise the cache would name a
    // combination that GL no longer has in use.
    currentShader_ = nullptr;
    if (device.features.shaderPath())
    {
        gl::UseProgram(0);
        gl::BindBuffer(GL_ARRAY_BUFFER, 0);
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    if (currentCamera != nullptr)
        loadCameraMatrices(*currentCamera);
}

// glLoadMatrixf expects column-major data, as Matrix4 stores it, so nothing is transposed. The
// matrix mode is left at GL_MODELVIEW.
void Renderer::loadCameraMatrices(const CameraNode& camera)
{
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(camera.projectionMatrix.m);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(camera.viewMatrix.m);
}

void Renderer::closeFrameTimer()
{
    modules.statManager->endFrame();
}

void Renderer::allocateParticleScratch()
{
    // 64 particles of four corners make 256 vertices, hence 1024 colour floats and 512 texture
    // coordinates.
    const int vertices = PARTICLE_BATCH_SIZE * 4;
    particlePositions.assign(vertices, Vec3());
    particleColors.assign(vertices * 4, 0.0f);
    particleTexCoords.assign(vertices * 2, 0.0f);
    static const float kCorner[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    // The corner pattern is the same for every quad, eight floats each, so quad 3 fills elements
    // 24 to 31.
    for (int quad = 0; quad < PARTICLE_BATCH_SIZE; ++quad)
    {
        for (int i = 0; i < 8; ++i)
            particleTexCoords[quad * 8 + i] = kCorner[i];
    }
}
