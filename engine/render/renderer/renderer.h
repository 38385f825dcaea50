#pragma once

// The render core's one OpenGL renderer: the state that the drawing passes share, drawn through the render
// device it is given (the render core owns the device, and the resources make their GL objects on it too):
// what is being drawn (camera, light, material, shader, target), the pipeline's sampler bindings,
// occlusion-set slots, the overlay, billboard and spot lists, the environment, the shadow-map target and two
// built-in shader variants. The render core's module init constructs it and calls initialize once; the passes
// read and write the members directly, except the binding cache (the material and combination last bound),
// which only the binding itself changes and which the managers empty through forget.

#include "engine/render/core/release_listener.h"
#include "engine/render/device/render_device.h"
#include "engine/render/device/shader_variant.h"
#include "engine/render/math/matrix4.h"
#include "engine/render/math/vec3.h"
#include "engine/render/renderer/billboard.h"
#include "engine/render/renderer/overlay.h"
#include "engine/render/renderer/spot.h"
#include "engine/render/scene/scene_render_services.h"

#include <memory>
#include <string>
#include <vector>

struct BoundingBox;
class CameraNode;
class CoreModules;
class EmitterNode;
class EngineConfig;
class MeshNode;
class LightNode;
class ModelNode;
class MaterialResource;
class Resource;
class ResourceManager;
class SceneManager;
class ShaderResource;
struct ShaderContext;
class Frustum;
class GeometryResource;
struct PipelineRenderTarget;
struct PipelineCommand;

// Fog modes of setEnvironment; the render core tests only for FOG_NONE.
enum FogMode
{
    FOG_NONE = 265,
    FOG_LINEAR = 266,
    FOG_EXPONENTIAL = 267,
    FOG_EXPONENTIAL2 = 268,
};

const int TARGET_SAMPLER_NAME_MAX = 63;
const int SHADOW_SPLIT_COUNT = 4;
const int PARTICLE_BATCH_SIZE = 64; // particles per fixed-function batch, four vertices each

// A render-target buffer that the pipeline bound to a sampler name.
struct TargetSamplerBinding
{
    std::string name;                       // at most TARGET_SAMPLER_NAME_MAX characters
    const RenderSurface* surface = nullptr; // the render target's own record, so a re-created surface is seen
    int bufferIndex = 0;                    // 0-3 colour, RENDER_SURFACE_DEPTH_BUFFER depth
};

// What one scene pass hands each Model node it draws.
struct ModelPass
{
    const char* context;
    const char* className;
    bool debugView;
    const Frustum& frustum;
    const Frustum* secondFrustum;
    int order;
    int occlusionSet;
    Vec3 viewPoint; // from which the level of detail is chosen
};

// The sources of the renderer's built-in programs (Renderer::colorShader and occlusionShader).
extern const char* const colorShaderVertexSource;
extern const char* const colorShaderFragmentSource;
extern const char* const occlusionShaderVertexSource;
extern const char* const occlusionShaderFragmentSource;

// The Model type's render function (renderer_model_drawing.cpp): the drawing renderer's drawModels. The
// renderer hands itself as the scene's services to every type's render function (drawNodeTypes).
void renderModelNodes(SceneRenderServices& renderer, const char* context, const char* className,
                      bool debugView, const Frustum& frustum, const Frustum* secondFrustum, int order,
                      int occlusionSet);
// The Emitter type's render function (renderer_particles.cpp): the queued emitters' particles.
void renderEmitterNodes(SceneRenderServices& renderer, const char* context, const char* className,
                        bool debugView, const Frustum& frustum, const Frustum* secondFrustum, int order,
                        int occlusionSet);

class Renderer : public ReleaseListener, public SceneRenderServices
{
  public:
    // The render core builds the renderer over its modules, managers and device, which are made before it.
    // The managers go before it (they tell it what they release as they go) and the device and modules
    // after it; the renderer uses neither manager once they have started going.
    Renderer(RenderDevice& renderDevice, CoreModules& coreModules, ResourceManager& resources,
             SceneManager& scene);
    ~Renderer() override;

    // Start-up: GL entry points (fetched through lookup), feature level (20 lowered to 14 below shader level
    // 2), the start-up messages, default state, built-in shaders, shadow target, blank shadow texture. False
    // when GL 1.4 is not there.
    bool initialize(int shaderLevel, GlProcLookup lookup);
    // Stores the viewport and re-binds the current surface so that it takes effect at once.
    void setOutputViewport(int x, int y, int width, int height);

    // A resource or node is going (the managers call these before it is released or deleted): nothing kept
    // here may go on naming it. A material, texture, shader or code resource empties the binding cache, since
    // the bound material draws from all of them; a pipeline takes its targets out of the sampler bindings.
    void forget(const Resource& resource) override;
    void forget(const SceneNode& node) override;

    // The binding cache: the material and the combination the last binding made current (null when none is,
    // or when what they drew from went).
    MaterialResource* boundMaterial() const { return currentMaterial_; }
    ShaderVariant* boundShader() const { return currentShader_; }

    void setDefaultGLState();
    // Makes the variant current; keepFixedFunction uses its state without its program. Null: no program.
    void useShaderVariant(ShaderVariant* variant, bool keepFixedFunction);

    bool makeShadowTarget(int width, int height);
    void freeShadowTarget();
    // Binds the shadow map (or the blank one) to SHADOW_MAP_TEXTURE_UNIT with the comparison sampler state.
    void bindShadowTexture(bool forceBlank);

    // Clears the asked buffers of the current output; on the back buffer only the viewport area.
    void clearTarget(bool depth, bool color0, bool color1, bool color2, bool color3, float r, float g,
                     float b, float a);
    // The state every frame ends with.
    void restoreFrameState();
    // Projection stack := the camera's projection, modelview stack := its view matrix.
    static void loadCameraMatrices(const CameraNode& camera);
    // The options of the core the renderer draws for.
    const EngineConfig& options() const;
    // Whether option 10 (wireframe) is on and option 11 (debug view) off.
    bool wireframeOutsideDebugView() const;
    // Runs every registered node type's render function in ascending type order, with wireframe around it
    // when that option is on outside the debug view.
    void drawNodeTypes(const char* context, const char* className, bool debugView, const Frustum& frustum,
                       const Frustum* secondFrustum, int order, int occlusionSet);

    // Makes the material current for drawing in the named shader context: its combination's program (none
    // with fixedFunction), the context's render state, the per-pass uniforms (once per combination and
    // bindStamp), every sampler's texture and state, the custom uniforms, then the stage link, the light's
    // material and the link chain merged on top. Binding the current material again does nothing and gives
    // true, whatever the context and flag. Null resets the state the drawing passes start from (false).
    bool setMaterial(MaterialResource* material, const char* contextName, bool fixedFunction);
    // One level of a binding. Without a shader it is the top level: shader, context, combination and render
    // state first; with one (the top level's, and its context) only textures and uniforms are set. A material
    // already on the chain being applied is not applied again, so a loop of links ends.
    bool setMaterialRec(MaterialResource* material, const char* contextName, ShaderResource* shader,
                        bool fixedFunction, ShaderContext* context);

    // Pipeline sampler bindings; a null surface empties them and unbinds texture units 0-11.
    void bindTargetSampler(const RenderSurface* surface, const char* name, int bufferIndex);

    int allocOcclusionSet() override;
    void freeOcclusionSet(int index) override;
    void freeSampleQuery(unsigned query) override { device.freeSampleQuery(query); }

    // The overlay queue: the renderer owns each queued record's material reference.
    void queueOverlay(const Overlay& overlay);
    void clearOverlayQueue();

    // Environment (setEnvironment) and the 2D transform of overlays, billboards and text
    // (setOverlayTransform).
    void setEnvironment(const Vec3& ambient, const Vec3& fog, float density, int mode);
    void setOverlayTransform(const float matrix[16]);

    // Immediate-mode boxes of the occlusion queries and the debug outlines.
    static void drawBoxFaces(const Vec3& boxMin, const Vec3& boxMax);
    void drawBoxOutline(const Vec3& boxMin, const Vec3& boxMax, bool saveState);

    // The frame time statistic: milliseconds since the last call; restarts the frame timer.
    void closeFrameTimer();

    // One frame through the camera's pipeline (renderer_pipeline.cpp): output surface, fog, the camera's
    // view, the fixed-function lights below level 20, then every enabled stage's commands. False only for a
    // null camera. The multisampled target drawn to last is resolved and forgotten at the end, and the
    // sampler bindings are dropped, so no pointer into a pipeline's targets outlives a frame (the pipeline
    // may be released or reloaded before the next one).
    bool render(CameraNode* camera);
    // Below level 20: up to eight visible lights of the light queue as GL_LIGHT0-7 (fixedLightMask).
    void setupFixedLights(const CameraNode& camera);
    // One command of a stage; unknown ids do nothing.
    void runPipelineCommand(const CameraNode& camera, const PipelineCommand& command);
    // Resolves the multisampled target drawn to so far, then binds target (null: the camera's output).
    void switchTarget(const CameraNode& camera, PipelineRenderTarget* target);
    // The scene passes the pipeline commands start; they draw nothing while no node type renders.
    void drawGeometry(const char* context, const char* className, int order, int occlusionSet);
    void drawGeometry2(const char* context, const char* className, int order, int occlusionSet);
    void drawGeometry3(const char* context, const char* className, int order, int occlusionSet);
    void doForwardLightLoop(const char* context, const char* className, bool noShadows, int order,
                            int occlusionSet);
    void doDeferredLightLoop(const char* context, bool noShadows, int occlusionSet);
    void drawSortedRenderables(const char* context, const char* className, bool debugView,
                               const Frustum& frustum, const Frustum* secondFrustum, int order,
                               int occlusionSet);
    void drawSpots(const char* context, const char* className, bool debugView, const Frustum& frustum,
                   const Frustum* secondFrustum, int order, int occlusionSet);
    void drawDebugView();
    // One spot on one mesh: no program, the spot's colour, blend and generated texture coordinates, the
    // mesh's batch drawn from the geometry's client-side arrays with the model's world transform lifted by
    // the spot's depth offset.
    void drawSpotOnMesh(const Spot& spot, const Vec3& spotPosition, const ModelNode& model,
                        const GeometryResource& geometry, const MeshNode& mesh);

    // Shadow maps (renderer_shadow.cpp): the depth of currentLight's casters for currentCamera's view, split
    // by depth into up to four quadrants, with splitDistances and splitMatrices for the lighting shaders.
    void updateShadowMap();
    // The light's projection cropped to one split slice and what it holds. When nothing of the slice's
    // casters overlaps the slice (or a bound is not finite) the crop is empty: *empty becomes true and the
    // result is the light's projection uncropped, so that the split's matrix stays finite. Without a current
    // light and camera: empty, and the identity.
    Matrix4 calcCropMatrix(const Frustum& slice, bool* empty = nullptr);
    // The per-light steps both light loops share after the light was made current and culled
    // (renderer_light_loops.cpp): the occlusion test with the given set, then the light's shadow map unless
    // noShadows or the light has none. False when the test hides the light: it gets no pass.
    bool prepareLightPass(LightNode& light, bool noShadows, int occlusionSet);
    // The light occlusion test (renderer_occlusion.cpp): true when the light is drawn.
    bool lightPassesOcclusionTest(LightNode& light, int occlusionSet);
    // The model's occlusion step for one pass: false when only its box went into the query; withQuery tells
    // whether it is drawn with its query running.
    bool modelOcclusionStep(ModelNode& model, const Frustum& frustum, int occlusionSet, bool& withQuery);
    // The same step for any node with its query lists and its box.
    bool nodeOcclusionStep(std::vector<unsigned>& queries, std::vector<int>& frames, const BoundingBox& box,
                           const Frustum& frustum, int occlusionSet, bool& withQuery);
    // The box into the query with colour and depth writes off, from and back to the state a null material
    // binding leaves.
    void drawOcclusionBox(unsigned query, const Vec3& boxMin, const Vec3& boxMax);

    // Model drawing (renderer_model_drawing.cpp): the Model nodes of the render queue, as the Model type's
    // render function draws them.
    void drawModels(const char* context, const char* className, bool debugView, const Frustum& frustum,
                    const Frustum* secondFrustum, int order, int occlusionSet);
    // One Model with the per-node steps: geometry check, occlusion step, the geometry's buffers unless bound
    // is that geometry already (bound then names it), mesh order, level of detail and every mesh.
    void drawModelNode(ModelNode& model, const ModelPass& pass, const GeometryResource*& bound);
    // At level 20: no vertex or attribute array enabled, no buffer bound, the vertex pointer at offset 0, so
    // that client-side arrays can follow.
    void releaseVertexBuffers();

    // Particle drawing (renderer_particles.cpp): the Emitter nodes of the render queue as camera-facing quads
    // in batches of PARTICLE_BATCH_SIZE, as the Emitter type's render function draws them.
    void drawEmitters(const char* context, const char* className, bool debugView, const Frustum& frustum,
                      const Frustum* secondFrustum, int order, int occlusionSet);
    // The vertex, colour and texture-coordinate arrays on, pointing at the particle scratch arrays; and off.
    void enableParticleArrays();
    static void disableParticleArrays();
    // The steps of one emitter, with right and up the camera-facing axes in world space. False when they
    // left before their end: no slots, class or material refused, hidden by its occlusion test, or the last,
    // shorter batch without a living particle. A query begun is always ended.
    bool drawEmitterParticles(EmitterNode& emitter, const char* context, const char* className,
                              const Frustum& frustum, int occlusionSet, const Vec3& right, const Vec3& up);

    // The debug view in place of the pipeline (renderer_debug_view.cpp): the camera's scene as wire frames
    // on the back buffer, models in the colour of their level of detail, node boxes, light volumes and the
    // lights' screen rectangles.
    void drawDebugViewPass();
    // Set-up of the world's debug lines after the frame. Both push the current, lighting, depth, enable,
    // colour and hint attributes and leave the matrices as they set them; the caller pops the attributes
    // with glPopAttrib exactly when the set-up returns true. beginDebug3D draws with currentCamera and does
    // nothing (false) without one; beginDebug2D draws in the unit square (y up) under the matrix and keeps
    // it as overlayTransform.
    bool beginDebug3D();
    bool beginDebug2D(const Matrix4& matrix);

    // The 2D passes (renderer_overlays.cpp, renderer_billboards.cpp). Each starts from the state a null
    // material binding leaves and raises bindStamp.
    void resetMaterialFor2D();
    // An overlay or billboard colour: the "olayColor" uniform at level 20 when the shader has it, else the
    // vertex colour.
    void sendOverlayColor(const float color[4]);
    // Only the uniform; false when it was not sent.
    bool sendOverlayColorUniform(const float color[4]);
    void drawOverlayQueue(const char* context);
    // Nothing unless material is a Material.
    void drawScreenQuad(Resource* material, const char* context);
    void drawBillboardPass(bool backPass);
    // The block's quads as overlays of layer 1 in white with the block's Material, through the overlay
    // transform; nothing without a block or a Material.
    void drawTextBlock(float x, float y, const Billboard* block);
    void drawSceneBillboard(size_t index);

    // What the passes draw with: its buffers, programs, surfaces, queries and the current output.
    RenderDevice& device;
    // The core's options, statistics and settings, and the managers of what the passes draw.
    CoreModules& modules;
    ResourceManager& resourceManager;
    SceneManager& sceneManager;

    std::vector<TargetSamplerBinding> targetSamplers;
    std::vector<unsigned char> occlusionSets; // one used flag per occlusion-set index
    std::vector<Overlay> overlayQueue;
    unsigned renderCount = 0;

    unsigned shadowFramebuffer = 0;
    unsigned shadowTexture = 0;
    unsigned blankShadowTexture = 0;
    // The built-in programs, built by initialize and freed with the renderer: colorShader draws vertex
    // colours through worldMat (outlines, debug lines), occlusionShader draws the occlusion-query boxes.
    ShaderVariant colorShader;
    ShaderVariant occlusionShader;

    MaterialResource* currentStageLink = nullptr;
    CameraNode* currentCamera = nullptr;
    LightNode* currentLight = nullptr;
    PipelineRenderTarget* currentTarget = nullptr;
    unsigned bindStamp = 1;

    float splitDistances[SHADOW_SPLIT_COUNT + 1] = {0, 0, 0, 0, 0};
    Matrix4 splitMatrices[SHADOW_SPLIT_COUNT];

    Vec3 ambientColor{0.0f, 0.0f, 0.0f};
    Vec3 fogColor{0.7f, 0.7f, 0.7f};
    float fogDensity = 0.04f; // follows fogColor: GL reads the two as one four-float colour
    int fogMode = FOG_NONE;

    std::vector<std::unique_ptr<Billboard>> billboards;
    std::vector<std::unique_ptr<Spot>> spots;
    Matrix4 overlayTransform;    // identity until setOverlayTransform
    unsigned fixedLightMask = 0; // bit i: GL_LIGHT0 + i was set up this frame

    // Scratch arrays of the fixed-function particle batches, made by initialize.
    std::vector<Vec3> particlePositions;
    std::vector<float> particleTexCoords; // two per vertex: (0, 0), (1, 0), (1, 1), (0, 1) per quad
    std::vector<float> particleColors;    // four per vertex

  private:
    MaterialResource* currentMaterial_ = nullptr;
    ShaderVariant* currentShader_ = nullptr;

    bool applyMaterialLevel(MaterialResource* material, const char* contextName, ShaderResource* shader,
                            bool fixedFunction, ShaderContext* context, bool topLevel);
    void setContextRenderState(const ShaderContext& context, const MaterialResource& material,
                               bool fixedFunction);
    void sendPerPassUniforms(const ShaderVariant& combination);
    void bindSamplerTexture(const MaterialResource& material, const char* samplerId, bool& hasMipmaps,
                            unsigned& target);

    // The materials of the binding being applied, outermost first.
    std::vector<const MaterialResource*> materialChain_;
    // Whether setMaterial last made currentShader_ current without its program.
    bool currentShaderFixedFunction_ = false;

    void makeBlankShadowTexture();
    void allocateParticleScratch();
};
