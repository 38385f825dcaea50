// The node functions of the flat API: check the handle, then forward to the node or the scene manager.

#include "engine/render/api/handle_checks.h"
#include "engine/render/api/render_api.h"
#include "engine/render/api/render_core.h"
#include "engine/render/core/core_modules.h"
#include "engine/render/resource/material_resource.h"
#include "engine/render/resource/pipeline_resource.h"
#include "engine/render/scene/camera_node.h"
#include "engine/render/scene/emitter_node.h"
#include "engine/render/scene/group_node.h"
#include "engine/render/scene/light_node.h"
#include "engine/render/scene/model_node.h"
#include "engine/render/scene/scene_graph_resource.h"
#include "engine/render/scene/scene_manager.h"

namespace
{

// Keeps null out of the %s arguments of the messages, where it would be undefined, and out of the
// context names of a light.
const char* textOrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// An optional resource argument: no resource at all counts as none; a resource of another type refuses.
bool optionalResourceOf(int handle, int type, Resource** out)
{
    // The look-up is silent: 0 or a handle that no longer resolves gives null and true, so the
    // node is made without the resource. On a refusal *out still holds the resource of the wrong
    // type, so callers must test the result before using it.
    Resource* res = lookupResource(handle);
    *out = res;
    return res == nullptr || res->type == type;
}

} // namespace

NodeHandle addGroupNode(NodeHandle parent, const char* name)
{
    SceneNode* parentNode = checkParentNode(parent, "addGroupNode");
    if (parentNode == nullptr)
        return 0;
    // Asked first, so that the message call and its arguments are skipped when info messages are
    // not queued.
    if (coreLevelQueued(MessageInfo))
        queueInfo("Adding Group node '%s'", textOrEmpty(name));
    // An entity's presence makes one group node: the template in between is skipped when the registered
    // factory is the one that would read it.
    if (coreSceneManager()->makesWith(GroupNode::TYPE, &GroupNode::create))
        return coreSceneManager()->addNode(new (coreSceneManager()->nodePool()) GroupNode(name), parentNode);
    // With another factory registered for the type, the node has to come from that factory, which
    // reads its settings from the template.
    SceneNodeTemplate tpl(GroupNode::TYPE, name);
    return coreSceneManager()->addFromTemplate(tpl, parentNode);
}

NodeHandle addLightNode(NodeHandle parent, const char* name, ResourceHandle material,
                        const char* lightingContext, const char* shadowContext)
{
    SceneNode* parentNode = checkParentNode(parent, "addLightNode");
    if (parentNode == nullptr)
        return 0;
    Resource* mat = nullptr;
    // A resource of the wrong type stops the call before any node is made.
    if (!optionalResourceOf(material, MaterialResource::TYPE, &mat))
    {
        queueDebug("Invalid Material resource %i in addLightNode", material);
        return 0;
    }
    if (coreLevelQueued(MessageInfo))
        queueInfo("Adding Light node '%s'", textOrEmpty(name));
    // The same shortcut as in addGroupNode. The constructor here and the template below carry the
    // same name, contexts and material; a setting added to one has to be added to the other, or
    // lights would differ with the registered factory.
    if (coreSceneManager()->makesWith(LightNode::TYPE, &LightNode::create))
        return coreSceneManager()->addNode(
            new (coreSceneManager()->nodePool())
                LightNode(name, textOrEmpty(lightingContext), textOrEmpty(shadowContext), mat),
            parentNode);
    LightNodeTemplate tpl(name, textOrEmpty(lightingContext), textOrEmpty(shadowContext));
    tpl.material.set(mat);
    return coreSceneManager()->addFromTemplate(tpl, parentNode);
}

NodeHandle addCameraNode(NodeHandle parent, const char* name, ResourceHandle pipeline)
{
    SceneNode* parentNode = checkParentNode(parent, "addCameraNode");
    if (parentNode == nullptr)
        return 0;
    Resource* pipe = nullptr;
    // As with a light's material, a handle that resolves to nothing is accepted and leaves the
    // camera without a pipeline.
    if (!optionalResourceOf(pipeline, PipelineResource::TYPE, &pipe))
    {
        queueDebug("Invalid Pipeline resource %i in addCameraNode", pipeline);
        return 0;
    }
    queueInfo("Adding Camera node '%s'", textOrEmpty(name));
    CameraNodeTemplate tpl(name);
    tpl.pipeline.set(pipe);
    return coreSceneManager()->addFromTemplate(tpl, parentNode);
}

NodeHandle addNodes(NodeHandle parent, ResourceHandle sceneGraph)
{
    SceneNode* parentNode = checkParentNode(parent, "addNodes");
    if (parentNode == nullptr)
        return 0;
    SceneGraphResource* graph = checkResourceOf<SceneGraphResource>(sceneGraph, "SceneGraph", "addNodes");
    if (graph == nullptr)
        return 0;
    // A graph can exist by name before its data is loaded. The type check passes it, so the loaded
    // state is tested separately.
    if (!graph->loaded)
    {
        queueDebug("Unloaded SceneGraph resource specified for addNodes (handle: %i)", sceneGraph);
        return 0;
    }
    queueInfo("Adding nodes from SceneGraph resource '%s'", graph->name.c_str());
    return coreSceneManager()->addNodes(parentNode, *graph);
}

bool removeNode(NodeHandle node)
{
    queueInfo("Removing node %i", node);
    // The handle goes to the scene manager unresolved, so no message naming this function is
    // queued here. A scene manager must exist, as it is not tested for null.
    return coreSceneManager()->removeNode(node);
}

bool relocateNode(NodeHandle node, NodeHandle parent)
{
    return coreSceneManager()->relocateNode(node, parent);
}

bool isNodeValid(NodeHandle node)
{
    // Uses the silent look-up, since a handle that names nothing is an ordinary answer here and
    // not an error.
    return lookupNode(node) != nullptr;
}

NodeHandle getNodeParent(NodeHandle node)
{
    SceneNode* n = checkNode(node, "getNodeParent");
    // 0 means either a bad handle or a node without a parent; the bad handle alone queues a
    // message.
    return n != nullptr && n->parent != nullptr ? n->parent->handle : 0;
}

const char* getNodeName(NodeHandle node)
{
    SceneNode* n = checkNode(node, "getNodeName");
    // The text belongs to the node, so the pointer must not be kept beyond the node's life or a
    // change of its name.
    return n != nullptr ? n->name.c_str() : "";
}

bool setNodeActivation(NodeHandle node, bool active)
{
    SceneNode* n = checkNode(node, "setNodeActivation");
    if (n == nullptr)
        return false;
    n->setActivation(active);
    return true;
}

bool setNodeTransform(NodeHandle node, float tx, float ty, float tz, float rx, float ry, float rz, float sx,
                      float sy, float sz)
{
    SceneNode* n = checkNode(node, "setNodeTransform");
    if (n == nullptr)
        return false;
    n->setTransform(tx, ty, tz, rx, ry, rz, sx, sy, sz);
    return true;
}

bool getNodeTransformMatrices(NodeHandle node, const float** relative, const float** absolute)
{
    SceneNode* n = checkNode(node, "getNodeTransformMatrices");
    if (n == nullptr)
        return false;
    // The matrices of a dirty node may be out of date, so the scene is updated before they are
    // handed out.
    if (n->dirty)
        coreSceneManager()->updateNodes();
    // Both results point into the node and are not copies: they end with the node, and later
    // updates show through them. Either argument may be null.
    if (relative != nullptr)
        *relative = n->relative.m;
    if (absolute != nullptr)
        *absolute = n->absolute.m;
    return true;
}

bool getNodeBB(NodeHandle node, float* min, float* max)
{
    SceneNode* n = checkNode(node, "getNodeBB");
    if (n == nullptr)
        return false;
    // Unlike getNodeTransformMatrices, this calls the update without asking the node's dirty flag,
    // and it has to come before the box is read.
    coreSceneManager()->updateNodes();
    if (min != nullptr)
    {
        // min and max each need room for three floats; either may be null.
        min[0] = n->boundingBox.min.x;
        min[1] = n->boundingBox.min.y;
        min[2] = n->boundingBox.min.z;
    }
    if (max != nullptr)
    {
        max[0] = n->boundingBox.max.x;
        max[1] = n->boundingBox.max.y;
        max[2] = n->boundingBox.max.z;
    }
    return true;
}

bool setNodeParamf(NodeHandle node, int param, float value)
{
    SceneNode* n = checkNode(node, "setNodeParamf");
    // False covers both a bad handle and a node whose setParamf returns false.
    return n != nullptr && n->setParamf(param, value);
}

int getNodeParami(NodeHandle node, int param)
{
    SceneNode* n = checkNode(node, "getNodeParami");
    // A bad handle gives NODE_PARAM_NONE, so callers have to compare with it before they use the
    // value.
    return n != nullptr ? n->getParami(param) : NODE_PARAM_NONE;
}

bool setNodeParami(NodeHandle node, int param, int value)
{
    SceneNode* n = checkNode(node, "setNodeParami");
    return n != nullptr && n->setParami(param, value);
}

bool setLightParams(NodeHandle node, const LightParams& params)
{
    // Looked up silently, because the single calls below queue their own messages for a bad
    // handle.
    SceneNode* n = lookupNode(node);
    if (n != nullptr && n->type == LightNode::TYPE)
        return static_cast<LightNode*>(n)->setParams(params);
    // Each result is stored before they are combined. Chaining the calls with && would stop at the
    // first failure and leave the later parameters unset. A handle that names nothing therefore
    // fails nine times, eight times in setNodeParamf and once in setNodeParami.
    const bool radius = setNodeParamf(node, LIGHT_PARAM_RADIUS, params.radius);
    const bool fov = setNodeParamf(node, LIGHT_PARAM_FOV, params.fov);
    const bool red = setNodeParamf(node, LIGHT_PARAM_COL_R, params.color[0]);
    const bool green = setNodeParamf(node, LIGHT_PARAM_COL_G, params.color[1]);
    const bool blue = setNodeParamf(node, LIGHT_PARAM_COL_B, params.color[2]);
    const bool intensity = setNodeParamf(node, LIGHT_PARAM_INTENSITY, params.intensity);
    const bool bias = setNodeParamf(node, LIGHT_PARAM_SHADOW_MAP_BIAS, params.shadowMapBias);
    const bool power = setNodeParamf(node, LIGHT_PARAM_SHADOW_POWER, params.shadowPower);
    const bool count = setNodeParami(node, LIGHT_PARAM_SHADOW_MAP_COUNT, params.shadowMapCount);
    return radius && fov && red && green && blue && intensity && bias && power && count;
}

int findNodes(NodeHandle start, const char* name, int type)
{
    SceneNode* n = checkNode(start, "findNodes");
    if (n == nullptr)
        return 0;
    // Clears the earlier results, so that the indices for getNodeFindResult belong to this search.
    // A bad start handle returns before this point and leaves the earlier results in place.
    coreSceneManager()->clearFindResults();
    return coreSceneManager()->findNodes(n, name, type);
}

NodeHandle getNodeFindResult(int index)
{
    return coreSceneManager()->findResult(index);
}

bool updateSceneGraph()
{
    return coreSceneManager()->updateNodes();
}

void updateNode(NodeHandle node)
{
    // A bad handle is ignored without a message.
    if (SceneNode* n = lookupNode(node))
        n->update();
}

bool setupModelAnimStage(NodeHandle model, int stage, ResourceHandle animation, const char* startNode,
                         bool additive)
{
    ModelNode* m = checkNodeOf<ModelNode>(model, "Model", "setupModelAnimStage");
    // The null test comes first, so a handle that is bad or names another node type never reaches
    // the model call.
    return m != nullptr && m->setupAnimStage(stage, animation, startNode, additive);
}

bool setModelAnimParams(NodeHandle model, int stage, float time, float weight)
{
    ModelNode* m = checkNodeOf<ModelNode>(model, "Model", "setModelAnimParams");
    return m != nullptr && m->setAnimParams(stage, time, weight);
}

void getModelAnimStage(NodeHandle model, int stage, ResourceHandle* animation, const char** startNode,
                       bool* additive)
{
    ModelNode* m = checkNodeOf<ModelNode>(model, "Model", "getModelAnimStage");
    // A stage out of range on a valid model leaves all three outputs untouched, while a bad handle
    // goes on and writes 0, null and false. Callers should therefore set their variables
    // beforehand.
    if (m != nullptr && (stage < 0 || stage >= ModelNode::STAGE_COUNT))
        return;
    const ModelAnimStage* record = m != nullptr ? m->animStage(stage) : nullptr;
    if (animation != nullptr)
        *animation = record != nullptr ? record->animation.handle() : 0;
    // Points into the stage's own string, so it holds only while that record and its text stay
    // unchanged.
    if (startNode != nullptr)
        *startNode = record != nullptr ? record->startNode.c_str() : nullptr;
    if (additive != nullptr)
        *additive = record != nullptr && record->additive;
}

bool setupCameraView(NodeHandle camera, float fov, float aspect, float nearPlane, float farPlane)
{
    CameraNode* c = checkNodeOf<CameraNode>(camera, "Camera", "setupCameraView");
    return c != nullptr && c->setupView(fov, aspect, nearPlane, farPlane);
}

bool getCameraProjectionMatrix(NodeHandle camera, float* out)
{
    // A null out skips the look-up and takes the same path as a bad handle: one message and false.
    SceneNode* n = out != nullptr ? lookupNode(camera) : nullptr;
    if (n == nullptr || n->type != CameraNode::TYPE)
    {
        queueDebug("Invalid Camera node handle %i in getCameraProjectionMatrix", camera);
        return false;
    }
    CameraNode* c = static_cast<CameraNode*>(n);
    // Has to precede the copy, so that the matrix is read after pending changes are applied.
    coreSceneManager()->updateNodes();
    // out needs room for 16 floats, which are copied in the matrix's own storage order and stay
    // valid without the camera.
    for (int i = 0; i < 16; ++i)
        out[i] = c->projectionMatrix.m[i];
    return true;
}

bool advanceEmitterTime(NodeHandle emitter, float seconds)
{
    EmitterNode* e = checkNodeOf<EmitterNode>(emitter, "Emitter", "advanceEmitterTime");
    // False can come from a bad handle or from advanceTime itself; here the bad handle alone
    // queues a message.
    return e != nullptr && e->advanceTime(seconds);
}
