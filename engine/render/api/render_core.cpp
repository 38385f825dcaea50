#include "engine/render/api/render_core.h"

#include "engine/render/api/render_api.h"
#include "engine/render/core/core_log.h"
#include "engine/render/core/core_modules.h"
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
#include "engine/render/resource/scene_graph_resource.h"
#include "engine/render/resource/shader_resource.h"
#include "engine/render/resource/texture_resource.h"
#include "engine/render/scene/camera_node.h"
#include "engine/render/scene/emitter_node.h"
#include "engine/render/scene/group_node.h"
#include "engine/render/scene/joint_node.h"
#include "engine/render/scene/light_node.h"
#include "engine/render/scene/mesh_node.h"
#include "engine/render/scene/model_node.h"
#include "engine/render/scene/scene_manager.h"

#include <string>
#include <vector>

ResourceManager* gResourceManager = nullptr;
SceneManager* gSceneManager = nullptr;
Renderer* gRenderer = nullptr;

namespace
{

// An add-on module of the render core. None is built in; the registry stays as the hook for one.
struct ExtensionEntry
{
    std::string name;
    bool (*install)();
    void (*release)();
};

struct ResourceTypeRow
{
    int id;
    const char* typeString;
    ResourceTypeFunc setUp;
    ResourceTypeFunc tearDown;
    ResourceFactory factory;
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
    {EmitterNode::TYPE, "Emitter", EmitterNode::parseXml, EmitterNode::create, EmitterNode::renderFunc},
};

bool gInitialised = false;
int gShadowLevel = 2;
std::vector<ExtensionEntry>* gExtensions = nullptr;

void createModules(bool withRenderer)
{
    if (gExtensions == nullptr)
        gExtensions = new std::vector<ExtensionEntry>();
    // The option store, the message queue and the statistics come as one set.
    createCoreModules();
    if (gSceneManager == nullptr)
        gSceneManager = new SceneManager();
    if (gResourceManager == nullptr)
        gResourceManager = new ResourceManager();
    if (withRenderer && gRenderer == nullptr)
        gRenderer = new Renderer();
}

bool registerTypesAndExtensions()
{
    for (const ResourceTypeRow& row : RESOURCE_TYPES)
        gResourceManager->registerType(row.id, row.typeString, row.setUp, row.tearDown, row.factory);
    for (const NodeTypeRow& row : NODE_TYPES)
        gSceneManager->registerType(row.id, row.typeString, row.parse, row.factory, row.render);
    for (const ExtensionEntry& extension : *gExtensions)
        if (extension.install != nullptr && !extension.install())
            return false;
    return true;
}

} // namespace

bool initRenderCore(int shaderLevel)
{
    if (gInitialised)
    {
        if (gRenderer != nullptr)
            gRenderer->setDefaultGLState();
        return true;
    }
    gInitialised = true;
    createModules(true);
    // The renderer keeps what it has bound and draws with; the managers tell it what goes.
    gResourceManager->setReleaseListener(gRenderer);
    gSceneManager->setReleaseListener(gRenderer);
    // Resources create their buffers, textures and targets on the device the renderer draws with.
    gResourceManager->setRenderDevice(gRenderer);
    if (!gRenderer->initialize(shaderLevel))
        return false;
    return registerTypesAndExtensions();
}

bool initRenderCoreWithoutRenderer()
{
    if (gInitialised)
        return true;
    gInitialised = true;
    createModules(false);
    return registerTypesAndExtensions();
}

bool isRenderCoreInitialised()
{
    return gInitialised;
}

void setRenderCoreShadowLevel(int level)
{
    gShadowLevel = level;
}

int getRenderCoreShadowLevel()
{
    return gShadowLevel;
}

void releaseRenderCore()
{
    if (gRenderer != nullptr)
        gRenderer->clearOverlayQueue();
    if (gExtensions != nullptr)
    {
        for (const ExtensionEntry& extension : *gExtensions)
            if (extension.release != nullptr)
                extension.release();
        delete gExtensions;
        gExtensions = nullptr;
    }
    delete gSceneManager;
    gSceneManager = nullptr;
    delete gResourceManager;
    gResourceManager = nullptr;
    delete gRenderer;
    gRenderer = nullptr;
    releaseCoreModules();
    gInitialised = false;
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
