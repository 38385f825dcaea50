#include "engine/render/scene/model_node.h"

#include "engine/render/api/render_core.h"
#include "engine/render/core/core_modules.h"
#include "engine/render/resource/animation_resource.h"
#include "engine/render/resource/resource_manager.h"

bool ModelNode::setupAnimStage(int stage, int animationHandle, const char* startNode, bool additive)
{
    if (stage < 0 || stage >= STAGE_COUNT)
        return false;
    Resource* animation = nullptr;
    if (animationHandle != 0)
    {
        animation = resourceAs<AnimationResource>(gResourceManager->resolve(animationHandle));
        if (animation == nullptr)
        {
            queueDebug("Invalid Animation resource for Model node %i", handle);
            return false;
        }
    }
    if (animation == nullptr)
    {
        stages_[stage].reset();
        markDirty();
        return true;
    }
    if (!stages_[stage])
        stages_[stage].reset(new ModelAnimStage());
    stages_[stage]->animation.set(animation);
    stages_[stage]->startNode = startNode != nullptr ? startNode : "";
    stages_[stage]->additive = additive;
    return setAnimParams(stage, 0.0f, 1.0f);
}

bool ModelNode::setAnimParams(int stage, float time, float weight)
{
    const ModelAnimStage* record = animStage(stage);
    if (record == nullptr || !record->animation)
        return false;
    stages_[stage]->time = time;
    stages_[stage]->weight = weight;
    markDirty();
    return true;
}

const ModelAnimStage* ModelNode::animStage(int stage) const
{
    if (stage < 0 || stage >= STAGE_COUNT)
        return nullptr;
    return stages_[stage].get();
}
