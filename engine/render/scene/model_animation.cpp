// The Model's animation: the list of the Mesh and Joint nodes it drives, the entity of each in every stage,
// and the blend of the active stages into the nodes' relative transforms.

#include "engine/render/core/core_modules.h"
#include "engine/render/math/quaternion.h"
#include "engine/render/resource/animation_resource.h"
#include "engine/render/resource/geometry_resource.h"
#include "engine/render/scene/joint_node.h"
#include "engine/render/scene/mesh_node.h"
#include "engine/render/scene/model_node.h"
#include "engine/render/scene/model_part_node.h"
#include "engine/render/scene/scene_walk.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace
{

const float kMinStageWeight = 0.0001f;

// The stage time truncated toward zero. A negative time goes through a signed 64-bit value before it is taken
// as unsigned (converting a negative float to an unsigned type straight away is undefined); a time outside
// the 64-bit range, infinite or NaN counts as 0.
int64_t wholeFrames(float time)
{
    if (!(std::fabs(time) < 9.2e18f))
        return 0;
    return static_cast<int64_t>(time);
}

uint32_t frameIndex(float time, size_t frameCount)
{
    if (frameCount <= 1)
        return 0;
    return static_cast<uint32_t>(wholeFrames(time)) % static_cast<uint32_t>(frameCount);
}

struct Key
{
    Quaternion rotation;
    Vec3 translation;
    Vec3 scale;
};

Key keyOf(const AnimationFrame& frame)
{
    return Key{frame.rotation, frame.translation, frame.scale};
}

// The key of an entity at a stage time: a whole frame, or without that option the blend of a frame and the
// next (the last frame is held, never blended into the first).
Key sampleKey(const AnimationEntity& entity, float time, bool wholeFramesOnly)
{
    const size_t n = entity.frames.size();
    const uint32_t k0 = frameIndex(time, n);
    if (wholeFramesOnly || n == 1)
        return keyOf(entity.frames[k0]);
    const uint32_t k1 = k0 + 1 < n ? k0 + 1 : static_cast<uint32_t>(n - 1);
    const float a = time - static_cast<float>(wholeFrames(time));
    const AnimationFrame& f0 = entity.frames[k0];
    const AnimationFrame& f1 = entity.frames[k1];
    return Key{Quaternion::slerp(f0.rotation, f1.rotation, a),
               f0.translation + (f1.translation - f0.translation) * a, f0.scale + (f1.scale - f0.scale) * a};
}

Vec3 timesEach(const Vec3& a, const Vec3& b)
{
    return Vec3(a.x * b.x, a.y * b.y, a.z * b.z);
}

Vec3 overEach(const Vec3& a, const Vec3& b)
{
    return Vec3(a.x / b.x, a.y / b.y, a.z / b.z);
}

Matrix4 keyMatrix(const Key& key)
{
    return MakeTranslation(key.translation.x, key.translation.y, key.translation.z) * Matrix4(key.rotation) *
           Matrix4::scaling(key.scale.x, key.scale.y, key.scale.z);
}

bool noFrameInterpolation()
{
    return coreOptions().noFrameInterpolation;
}

// The Meshes and Joints below model in pre-order, not entering other nodes.
void collectParts(SceneNode& model, std::vector<AnimNodeEntry>& list, int& meshCount)
{
    walkBelow(model,
              [&](SceneNode& node)
              {
                  if (node.type != MeshNode::TYPE && node.type != JointNode::TYPE)
                      return false;
                  AnimNodeEntry entry;
                  entry.node = &node;
                  list.push_back(entry);
                  if (node.type == MeshNode::TYPE)
                  {
                      ++meshCount;
                      // The Meshes gather at the front, in the order they were met.
                      if (list.size() > static_cast<size_t>(meshCount))
                          std::swap(list.back(), list[meshCount - 1]);
                  }
                  return true;
              });
}

} // namespace

std::vector<AnimNodeEntry>& ModelNode::animNodes()
{
    if (animNodesDirty_)
        rebuildAnimNodes();
    return animNodes_;
}

int ModelNode::meshCount()
{
    animNodes();
    return meshCount_;
}

void ModelNode::rebuildAnimNodes()
{
    animNodes_.clear();
    meshCount_ = 0;
    collectParts(*this, animNodes_, meshCount_);
    animNodesDirty_ = false;
    for (int stage = 0; stage < STAGE_COUNT; ++stage)
        if (stages_[stage] && stages_[stage]->animation)
            mapAnimStage(stage);
}

void ModelNode::mapAnimStage(int stage)
{
    ModelAnimStage* record = stages_[stage].get();
    const AnimationResource* animation =
        record != nullptr ? resourceAs<AnimationResource>(record->animation.get()) : nullptr;
    if (animation != nullptr)
        record->mappedEntityList = animation->entityListVersion();
    for (AnimNodeEntry& entry : animNodes())
    {
        const AnimationEntity*& entity = entry.entities[stage];
        entity = nullptr;
        if (animation == nullptr)
            continue;
        if (record->startNode.empty())
        {
            entity = animation->findEntity(entry.node->name.c_str());
            continue;
        }
        for (SceneNode* up = entry.node; up != nullptr && up != this; up = up->parent)
            if (up->name == record->startNode)
            {
                entity = animation->findEntity(entry.node->name.c_str());
                break;
            }
    }
}

void ModelNode::remapChangedStages(const std::vector<int>& stages)
{
    // Unloading the animation's pack empties its entity list and a reload fills a new one, both under the
    // same handle, so whoever set the stage up sees no reason to set it up again.
    for (int stage : stages)
    {
        const AnimationResource* animation = resourceAs<AnimationResource>(stages_[stage]->animation.get());
        if (animation != nullptr && animation->entityListVersion() != stages_[stage]->mappedEntityList)
            mapAnimStage(stage);
    }
}

void ModelNode::updateAnimation()
{
    animNodes();
    if (!animationDirty_)
        return;
    skinningDirty_ = true;
    animationDirty_ = false;

    std::vector<int> active;
    for (int stage = 0; stage < STAGE_COUNT; ++stage)
        if (stages_[stage] && stages_[stage]->animation)
            active.push_back(stage);
    if (active.empty())
    {
        // Back to the bind pose: the rows reset, and a private copy is made again from the base geometry,
        // never from the skinned copy.
        if (GeometryResource* base = baseGeometry())
            setGeometry(base);
        else if (GeometryResource* drawn = geometry())
            setGeometry(drawn);
        return;
    }
    remapChangedStages(active);
    blendStages(active);
    markPartsForUpdate();
}

void ModelNode::markPartsForUpdate()
{
    markSubtreeDirty();
}

void ModelNode::blendStages(const std::vector<int>& active)
{
    const bool wholeFramesOnly = noFrameInterpolation();
    for (AnimNodeEntry& entry : animNodes_)
    {
        ModelPartNode* part = asModelPart(entry.node);
        if (part != nullptr && part->ignoreAnimation)
        {
            part->ignoreAnimation = false;
            continue;
        }
        if (wholeFramesOnly && active.size() == 1)
        {
            const AnimationEntity* entity = entry.entities[active[0]];
            if (entity != nullptr && !entity->frames.empty())
                entry.node->relative =
                    entity->frames[frameIndex(stages_[active[0]]->time, entity->frames.size())].matrix;
            continue;
        }
        Key sum;
        float sumWeight = 0.0f;
        bool taken = false;
        for (int stage : active)
        {
            const ModelAnimStage& record = *stages_[stage];
            const AnimationEntity* entity = entry.entities[stage];
            if ((record.weight < kMinStageWeight && !record.additive) || entity == nullptr ||
                entity->frames.empty())
                continue;
            if (!taken && record.additive)
                continue;
            float w = record.weight;
            if (sumWeight + w > 1.0f)
                w = 1.0f - sumWeight;
            const Key key = sampleKey(*entity, record.time, wholeFramesOnly);
            if (!taken)
            {
                sum = key;
                sumWeight = record.weight;
                taken = true;
            }
            else if (record.additive)
            {
                const AnimationFrame& first = entity->frames[0];
                sum.rotation = sum.rotation * (first.rotation.inverted() * key.rotation);
                sum.translation = sum.translation + (key.translation - first.translation);
                sum.scale = timesEach(sum.scale, overEach(key.scale, first.scale));
            }
            else if (sumWeight < 1.0f)
            {
                const float f = sumWeight / (sumWeight + w);
                sum.rotation = Quaternion::slerp(key.rotation, sum.rotation, f);
                sum.translation = key.translation + (sum.translation - key.translation) * f;
                sum.scale = key.scale + (sum.scale - key.scale) * f;
                sumWeight += record.weight;
            }
        }
        if (taken)
            entry.node->relative = keyMatrix(sum);
    }
}
