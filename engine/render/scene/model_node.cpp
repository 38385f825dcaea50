/*
 * Holds what a Model draws and how it is animated: its geometry, level distances, skinning rows
 * and animation stages. The setters do little work themselves; they store values and raise
 * skinningDirty_, animationDirty_ or the node's own dirty mark, and updateAnimation later blends
 * the stages into the Meshes and Joints below. A Model with morph targets or software skinning
 * draws a private copy and remembers the geometry it came from as its base. Every change of
 * geometry goes through setGeometry, which keeps drawn geometry, base and rows in step.
 */
#include "engine/render/scene/model_node.h"

#include "engine/render/core/core_modules.h"
#include "engine/render/formats/scene_graph_file.h"
#include "engine/render/resource/animation_resource.h"
#include "engine/render/resource/geometry_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/scene/mesh_node.h"
#include "engine/render/scene/model_part_node.h"
#include "engine/render/scene/scene_manager.h"
#include "engine/render/scene/scene_render_services.h"

ModelNode* asModelNode(SceneNode* node)
{
    return node != nullptr && node->type == ModelNode::TYPE ? static_cast<ModelNode*>(node) : nullptr;
}

ModelNode::ModelNode(const SceneNodeTemplate& tpl) : SceneNode(tpl)
{
    renderable = true;
    const ModelNodeTemplate* model = dynamic_cast<const ModelNodeTemplate*>(&tpl);
    for (int i = 0; i < 4; ++i)
        lodDistances[i] = model != nullptr ? model->lodDistances[i] : kNoLodDistance;
    // Has to be set before setGeometry runs, which reads it to decide whether the Model needs a
    // private copy.
    softwareSkinning_ = model != nullptr && model->softwareSkinning;
    // The template's geometry as it is: no manager has taken the node yet.
    if (model != nullptr && model->geometry)
        setGeometry(resourceAs<GeometryResource>(model->geometry.get()));
}

ModelNode::~ModelNode()
{
    // The queries belong to the render services, so they are freed only while those exist; an
    // entry of 0 holds no query.
    if (SceneRenderServices* render = renderServices())
        for (unsigned query : occlusionQueries)
            if (query != 0)
                render->freeSampleQuery(query);
}

SceneNodeTemplate* ModelNode::parse(const NodeAttributeMap& attributes, ResourceManager& resources)
{
    formats::ModelElement element;
    // Nothing is added or allocated for an element that cannot be read.
    if (!formats::readModelElement(attributes, element))
        return nullptr;
    ModelNodeTemplate* tpl = new ModelNodeTemplate("");
    tpl->geometry.set(
        resources.resolve(resources.addResource(GeometryResource::TYPE, element.geometry.c_str(), 0, false)));
    for (int i = 0; i < 4; ++i)
        tpl->lodDistances[i] = element.lodDistances[i];
    tpl->softwareSkinning = element.softwareSkinning;
    return tpl;
}

SceneNode* ModelNode::create(const SceneNodeTemplate& tpl, NodePool& pool)
{
    return tpl.type == TYPE ? new (pool) ModelNode(tpl) : nullptr;
}

GeometryResource* ModelNode::geometry() const
{
    return resourceAs<GeometryResource>(geometry_.get());
}

// Set only while the Model draws a private copy; null means that the drawn geometry is the shared
// one.
GeometryResource* ModelNode::baseGeometry() const
{
    return resourceAs<GeometryResource>(baseGeometry_.get());
}

bool ModelNode::setGeometry(int geometryHandle)
{
    return setGeometry(resourceAs<GeometryResource>(resolveResource(geometryHandle)));
}

bool ModelNode::setGeometry(GeometryResource* given)
{
    // A failed call leaves the present geometry, its base and the skinning rows untouched.
    if (given == nullptr)
    {
        queueDebug("Invalid Geometry resource for Model node %i", handle);
        return false;
    }
    // Three identity rows per joint put the Model in its bind pose, so 2 joints give 6 rows.
    // updateAnimation relies on this reset when the last stage is gone.
    skinningRows_.clear();
    for (size_t j = 0; j < given->jointMatrices.size(); ++j)
    {
        skinningRows_.push_back(Vec4(1.0f, 0.0f, 0.0f, 0.0f));
        skinningRows_.push_back(Vec4(0.0f, 1.0f, 0.0f, 0.0f));
        skinningRows_.push_back(Vec4(0.0f, 0.0f, 1.0f, 0.0f));
    }
    // Morphing and software skinning change vertices for this Model alone, so it must not draw the
    // geometry that other Models may share.
    if (!given->morphTargets.empty() || softwareSkinning_)
    {
        // The private copy lives beside the geometry it copies.
        ResourceManager* const owner = given->manager;
        baseGeometry_.set(given);
        geometry_.set(owner != nullptr ? owner->resolve(owner->cloneResource(given->handle, "")) : nullptr);
    }
    else
    {
        // The drawn reference is taken before the base is dropped, because given can be the very
        // geometry that baseGeometry_ holds.
        geometry_.set(given);
        baseGeometry_.reset();
    }
    skinningDirty_ = true;
    // The boxes were measured on the old vertices; this also marks the Model for an update.
    invalidateMeshBoxes();
    return true;
}

bool ModelNode::setSoftwareSkinning(bool on)
{
    // Stored before the calls to setGeometry below, which choose between copy and shared geometry
    // by it.
    softwareSkinning_ = on;
    if (on)
    {
        skinningDirty_ = true;
        invalidateMeshBoxes();
    }
    GeometryResource* drawn = geometry();
    GeometryResource* base = baseGeometry();
    // With a base present the Model already draws a private copy, made for morph targets or by an
    // earlier call, and keeps it.
    if (on && base == nullptr && drawn != nullptr)
        setGeometry(drawn);
    // A copy that could not be made (a base without vertices) has no morph targets either.
    else if (!on && base != nullptr && (drawn == nullptr || drawn->morphTargets.empty()))
        setGeometry(base);
    return true;
}

float ModelNode::getParamf(int param)
{
    // The four parameters must stay consecutive, as the offset from the first is the index: the
    // third distance is lodDistances[2].
    if (param >= MODEL_PARAM_LOD_DISTANCE_1 && param <= MODEL_PARAM_LOD_DISTANCE_4)
        return lodDistances[param - MODEL_PARAM_LOD_DISTANCE_1];
    return SceneNode::getParamf(param);
}

bool ModelNode::setParamf(int param, float value)
{
    if (param >= MODEL_PARAM_LOD_DISTANCE_1 && param <= MODEL_PARAM_LOD_DISTANCE_4)
    {
        lodDistances[param - MODEL_PARAM_LOD_DISTANCE_1] = value;
        return true;
    }
    return SceneNode::setParamf(param, value);
}

int ModelNode::getParami(int param)
{
    switch (param)
    {
    case MODEL_PARAM_GEOMETRY:
        // While a private copy is drawn this is the handle of the copy, not the one that was
        // passed to setGeometry.
        return geometry_.handle();
    case MODEL_PARAM_SOFTWARE_SKINNING:
        return softwareSkinning_ ? 1 : 0;
    default:
        return SceneNode::getParami(param);
    }
}

bool ModelNode::setParami(int param, int value)
{
    switch (param)
    {
    case MODEL_PARAM_GEOMETRY:
        return setGeometry(value);
    case MODEL_PARAM_SOFTWARE_SKINNING:
        return setSoftwareSkinning(value != 0);
    default:
        return SceneNode::setParami(param, value);
    }
}

int ModelNode::lodLevelAt(const Vec3& viewPoint)
{
    // Measured from the Model's absolute translation, not from its box.
    const float d = (absolute.getTranslation() - viewPoint).length();
    // The first distance greater than d wins, so the distances should ascend. With 10, 20, 40 and
    // 80, a d of 5 gives level 0, exactly 10 gives level 1, and 80 or more gives 4.
    for (int level = 0; level < 4; ++level)
        if (d < lodDistances[level])
            return level;
    return 4;
}

// A handle of 0 clears the stage, while a handle that is no Animation fails and leaves the stage
// as it was.
bool ModelNode::setupAnimStage(int stage, int animationHandle, const char* startNode, bool additive)
{
    if (stage < 0 || stage >= STAGE_COUNT)
        return false;
    Resource* animation = nullptr;
    if (animationHandle != 0)
    {
        animation = resourceAs<AnimationResource>(resolveResource(animationHandle));
        if (animation == nullptr)
        {
            queueDebug("Invalid Animation resource for Model node %i", handle);
            return false;
        }
    }
    if (animation == nullptr)
    {
        // The entity pointers that the parts keep for this stage can stay, because the blend reads
        // only stages with an animation and a new setup maps them again.
        stages_[stage].reset();
        markDirty();
        animationDirty_ = true;
        return true;
    }
    if (!stages_[stage])
        stages_[stage].reset(new ModelAnimStage());
    stages_[stage]->animation.set(animation);
    stages_[stage]->startNode = startNode != nullptr ? startNode : "";
    stages_[stage]->additive = additive;
    // Reads the animation and start node from the record, so both have to be stored first.
    mapAnimStage(stage);
    // A stage that is set up again starts over at time 0 with full weight.
    return setAnimParams(stage, 0.0f, 1.0f);
}

bool ModelNode::setAnimParams(int stage, float time, float weight)
{
    const ModelAnimStage* record = animStage(stage);
    if (record == nullptr || !record->animation)
        return false;
    stages_[stage]->time = time;
    stages_[stage]->weight = weight;
    // A part with ignoreAnimation set is passed over by the next blend; clearing it here makes the
    // new time and weight reach every part.
    for (AnimNodeEntry& entry : animNodes())
        if (ModelPartNode* part = asModelPart(entry.node))
            part->ignoreAnimation = false;
    markDirty();
    // Raised even when time and weight are unchanged, so each successful call leads to a new
    // blend.
    animationDirty_ = true;
    return true;
}

const ModelAnimStage* ModelNode::animStage(int stage) const
{
    if (stage < 0 || stage >= STAGE_COUNT)
        return nullptr;
    return stages_[stage].get();
}

// Stores the upper three rows of a matrix kept column by column, with the translation in the last
// component of each row. The fourth row is dropped.
void ModelNode::setSkinningMatrix(uint32_t joint, const Matrix4& m)
{
    const size_t row = static_cast<size_t>(joint) * 3;
    // A joint outside the geometry is ignored: with 2 joints there are 6 rows, so joint 1 fills
    // rows 3 to 5 and joint 2 would need row 8.
    if (row + 2 >= skinningRows_.size())
        return;
    skinningRows_[row] = Vec4(m.m[0], m.m[4], m.m[8], m.m[12]);
    skinningRows_[row + 1] = Vec4(m.m[1], m.m[5], m.m[9], m.m[13]);
    skinningRows_[row + 2] = Vec4(m.m[2], m.m[6], m.m[10], m.m[14]);
}

void ModelNode::flagMeshBoxes()
{
    // Starts at the direct children that are Meshes; each passes the flag on to the Meshes below
    // it.
    for (SceneNode* child : children)
        if (MeshNode* mesh = asMeshNode(child))
            mesh->invalidateBox();
}

void ModelNode::invalidateMeshBoxes()
{
    flagMeshBoxes();
    // A raised box flag is read only in beforeUpdate, so the Model has to ask for an update as
    // well.
    markDirty();
}
