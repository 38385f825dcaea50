#include "engine/render/api/render_core.h"

#include "engine/render/api/render_api.h"
#include "engine/render/core/core_log.h"
#include "engine/render/core/core_modules.h"
#include "engine/render/gl/gl_proc_lookup.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/resource/animation_resource.h"
#include "engine/render/resource/code_resource.h"
#include "engine/render/resource/data_resource.h"
#include "engine/render/resource/efo_resource.h"
#include "engine/render/resource/eia_resource.h"
#include "engine/render/resource/esa_resource.h"
#include "engine/render/resource/geometry_resource.h"
#include "engine/render/resource/material_resource.h"
#include "engine/render/resource/particle_effect_resource.h"
#include "engine/render/resource/pipeline_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/resource/shader_resource.h"
#include "engine/render/resource/texture_resource.h"
#include "engine/render/scene/camera_node.h"
#include "engine/render/scene/emitter_node.h"
#include "engine/render/scene/group_node.h"
#include "engine/render/scene/joint_node.h"
#include "engine/render/scene/light_node.h"
#include "engine/render/scene/mesh_node.h"
#include "engine/render/scene/model_node.h"
#include "engine/render/scene/scene_graph_resource.h"
#include "engine/render/scene/scene_manager.h"

#include <string>
#include <vector>

RenderCore* gRenderCore = nullptr;

namespace
{

struct ResourceTypeRow
{
    int id;
    const char* typeString;
    ResourceTypeFunc setUp;
    ResourceTypeFunc tearDown;
    PooledResourceFactory factory;
};

struct NodeTypeRow
{
    int id;
    const char* typeString;
    NodeParseFunc parse;
    NodeFactoryFunc factory;
    NodeRenderFunc render;
};

// Registration order matters: "Esa" comes before "Eia", "Efi" before "Ete".
const ResourceTypeRow RESOURCE_TYPES[] = {
    {SceneGraphResource::TYPE, "SceneGraph", nullptr, nullptr, SceneGraphResource::create},
    {GeometryResource::TYPE, "Geometry", GeometryResource::initModule, GeometryResource::releaseModule,
     GeometryResource::create},
    {AnimationResource::TYPE, "Animation", nullptr, nullptr, AnimationResource::create},
    {MaterialResource::TYPE, "Material", nullptr, nullptr, MaterialResource::create},
    {CodeResource::TYPE, "Code", nullptr, nullptr, CodeResource::create},
    {ShaderResource::TYPE, "Shader", nullptr, nullptr, ShaderResource::create},
    {TextureResource::TYPE, "Texture", TextureResource::initModule, TextureResource::releaseModule,
     TextureResource::create},
    {ParticleEffectResource::TYPE, "ParticleEffect", nullptr, nullptr, ParticleEffectResource::create},
    {PipelineResource::TYPE, "Pipeline", nullptr, nullptr, PipelineResource::create},
    {EsaResource::TYPE, "Esa", nullptr, nullptr, EsaResource::create},
    {EiaResource::TYPE, "Eia", nullptr, nullptr, EiaResource::create},
    {EfoResource::TYPE, "Efo", nullptr, nullptr, EfoResource::create},
    {DataResource::TYPE, "Efi", nullptr, nullptr, DataResource::create},
    {DataResource::TEXTS_TYPE, "Ete", nullptr, nullptr, DataResource::create},
};

const NodeTypeRow NODE_TYPES[] = {
    {GroupNode::TYPE, "Group", GroupNode::parse, GroupNode::create, nullptr},
    {ModelNode::TYPE, "Model", ModelNode::parse, ModelNode::create, renderModelNodes},
    {MeshNode::TYPE, "Mesh", MeshNode::parse, MeshNode::create, nullptr},
    {JointNode::TYPE, "Joint", JointNode::parse, JointNode::create, nullptr},
    {LightNode::TYPE, "Light", LightNode::parse, LightNode::create, nullptr},
    {CameraNode::TYPE, "Camera", CameraNode::parse, CameraNode::create, nullptr},
    {EmitterNode::TYPE, "Emitter", EmitterNode::parseXml, EmitterNode::create, renderEmitterNodes},
};

bool registerTypesAndExtensions(RenderCore& core)
{
    for (const ResourceTypeRow& row : RESOURCE_TYPES)
        core.resourceManager->registerType(row.id, row.typeString, row.setUp, row.tearDown, row.factory);
    for (const NodeTypeRow& row : NODE_TYPES)
        core.sceneManager->registerType(row.id, row.typeString, row.parse, row.factory, row.render);
    for (const RenderCoreExtension& extension : core.extensions)
        if (extension.install != nullptr && !extension.install())
            return false;
    return true;
}

} // namespace

RenderCore::RenderCore(bool withRenderer)
{
    sceneManager.reset(new SceneManager());
    resourceManager.reset(new ResourceManager());
    if (withRenderer)
    {
        device.reset(new RenderDevice());
        renderer.reset(new Renderer(*device, *this, *resourceManager, *sceneManager));
    }
    // Each layer reaches the running core's part of its own from here on.
    gCoreModules = this;
    gCoreSceneManager = sceneManager.get();
    gCoreResourceManager = resourceManager.get();
}

RenderCore::~RenderCore()
{
    // Each manager is deleted while its layer's pointer to it is still set: what a manager releases as it
    // goes still reaches the managers and the device through the accessors. The scene goes first, then the
    // resources, then the renderer, which both tell what they release.
    sceneManager.reset();
    gCoreSceneManager = nullptr;
    resourceManager.reset();
    gCoreResourceManager = nullptr;
    renderer.reset();
    device.reset();
    // The modules themselves go with the base, which hands the settings back as the pending ones.
    gCoreModules = nullptr;
}

bool initRenderCore(int shaderLevel)
{
    if (gRenderCore != nullptr)
    {
        if (gRenderCore->renderer != nullptr)
            gRenderCore->renderer->setDefaultGLState();
        return true;
    }
    gRenderCore = new RenderCore(true);
    RenderCore& core = *gRenderCore;
    // The renderer keeps what it has bound and draws with; the managers tell it what goes.
    core.resourceManager->setReleaseListener(core.renderer.get());
    core.sceneManager->setReleaseListener(core.renderer.get());
    // The nodes hold the renderer's occlusion-set slots and sample queries.
    core.sceneManager->setRenderServices(core.renderer.get());
    // Resources create their buffers, textures and targets on the device the renderer draws with.
    core.resourceManager->setRenderDevice(core.device.get());
    if (!core.renderer->initialize(shaderLevel, getGlProcLookup()))
        return false;
    return registerTypesAndExtensions(core);
}

bool initRenderCoreWithoutRenderer()
{
    if (gRenderCore != nullptr)
        return true;
    gRenderCore = new RenderCore(false);
    return registerTypesAndExtensions(*gRenderCore);
}

bool isRenderCoreInitialised()
{
    return gRenderCore != nullptr;
}

Renderer* coreRenderer()
{
    return gRenderCore != nullptr ? gRenderCore->renderer.get() : nullptr;
}

void setRenderCoreLogLevel(int level)
{
    coreSettings().coreLogLevel = level;
}

// The window library's lookup is kept with the host's other settings: handed over before the core starts, it
// is carried into it.
void setWindowProcLookup(RenderCoreProc (*lookup)(const char* name))
{
    coreSettings().windowProcLookup = lookup;
}

void setRenderCoreEngineLog(RenderCoreEngineLogFunc log)
{
    coreSettings().engineLog = log;
}

void setRenderCoreShadowLevel(int level)
{
    coreSettings().shadowLevel = level;
}

int getRenderCoreShadowLevel()
{
    return coreSettings().shadowLevel;
}

void releaseRenderCore()
{
    if (gRenderCore == nullptr)
        return;
    if (gRenderCore->renderer != nullptr)
        gRenderCore->renderer->clearOverlayQueue();
    for (const RenderCoreExtension& extension : gRenderCore->extensions)
        if (extension.release != nullptr)
            extension.release();
    // The pointer stays set while the modules go: a resource released by its manager still finds the
    // manager and the device.
    delete gRenderCore;
    gRenderCore = nullptr;
}

const char* getVersionString()
{
    return CoreVersionString();
}

bool setOption(int optionId, float value)
{
    return setEngineOption(optionId, value);
}

float getStat(int statId, bool reset)
{
    return getEngineStat(statId, reset);
}

bool endFrame()
{
    return endStatFrame();
}

const char* popMessage(int* level, float* time)
{
    return popCoreMessage(level, time);
}

bool writeCoreLog()
{
    return writeCoreLogPage();
}
