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
    resourceManager.reset(new ResourceManager());
    // The scene's nodes take their resources from the core's manager, and the scene graphs read their
    // elements through the scene's node types.
    sceneManager.reset(new SceneManager(*resourceManager));
    resourceManager->setNodeTypes(sceneManager.get());
    if (withRenderer)
    {
        device.reset(new RenderDevice());
        renderer.reset(new Renderer(*device, *this, *resourceManager, *sceneManager));
    }
    // The core runs from here on: every layer's messages, options and statistics are this core's.
    gCoreModules = this;
}

RenderCore::~RenderCore()
{
    // The managers are deleted while the core still runs, so that what they release as they go still
    // queues its messages and counts its statistics. The scene goes first, then the resources, then the
    // renderer, which both tell what they release.
    sceneManager.reset();
    resourceManager.reset();
    renderer.reset();
    device.reset();
    // The modules themselves go with the base, which hands the settings back as the pending ones.
    gCoreModules = nullptr;
}

bool initRenderCore(int shaderLevel)
{
    if (RenderCore* running = renderCore())
    {
        if (running->renderer != nullptr)
            running->renderer->setDefaultGLState();
        return true;
    }
    // The core's constructor makes it the running one, which releaseRenderCore deletes.
    RenderCore& core = *new RenderCore(true);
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
    if (renderCore() != nullptr)
        return true;
    return registerTypesAndExtensions(*new RenderCore(false));
}

bool isRenderCoreInitialised()
{
    return renderCore() != nullptr;
}

Renderer* coreRenderer()
{
    return renderCore() != nullptr ? renderCore()->renderer.get() : nullptr;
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
    RenderCore* core = renderCore();
    if (core == nullptr)
        return;
    if (core->renderer != nullptr)
        core->renderer->clearOverlayQueue();
    for (const RenderCoreExtension& extension : core->extensions)
        if (extension.release != nullptr)
            extension.release();
    // The core stops running as the last of it goes (~RenderCore).
    delete core;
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
