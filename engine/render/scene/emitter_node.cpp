/*
 * Builds emitter nodes from attributes or templates, holds their settings and sizes the per-slot
 * arrays. parseXml fills a template, create makes a node from it in the pool, and the constructor
 * copies the settings and allocates the slots. Afterwards the setters change single values, while
 * advanceTime only gathers time that afterUpdate later spends. maxCount and the lengths of the
 * arrays must change together, because the simulation indexes the arrays up to maxCount without a
 * check.
 */
#include "engine/render/scene/emitter_node.h"

#include "engine/render/core/core_modules.h"
#include "engine/render/formats/scene_graph_file.h"
#include "engine/render/resource/material_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/scene/scene_manager.h"
#include "engine/render/scene/scene_render_services.h"

#include <cmath>

namespace
{

// The three values are lowest start, highest start and end rate. The rate is a factor on the drawn
// start: {2, 4, 0.5} starts between 2 and 4 and ends at half of what was drawn.
ParticleChannel channelOf(const float (&values)[3])
{
    ParticleChannel channel;
    channel.startMin = values[0];
    channel.startMax = values[1];
    channel.endRate = values[2];
    return channel;
}

// The constructor, parseXml and setParami share this test, so a count meets the same limits by
// every way in: 0 and 65536 pass, -1 and 65537 do not.
bool isAcceptedCount(int count)
{
    return count >= 0 && count <= EmitterNode::MAX_PARTICLE_COUNT;
}

} // namespace

EmitterNode::EmitterNode(const SceneNodeTemplate& tpl) : SceneNode(tpl)
{
    renderable = true;
    // create checks only the type number, so a plain template can arrive here; the cast then gives
    // null and the member defaults stay.
    if (const EmitterNodeTemplate* emitter = dynamic_cast<const EmitterNodeTemplate*>(&tpl))
    {
        material = emitter->material;
        // A template filled in code has not passed parseXml's test. A refused count becomes 0, not
        // the nearest limit: 70000 makes no slots.
        maxCount = isAcceptedCount(emitter->maxCount) ? emitter->maxCount : 0;
        respawnCount = emitter->respawnCount;
        delay = emitter->delay;
        emissionRate = emitter->emissionRate;
        spreadAngle = emitter->spreadAngle;
        forceX = emitter->forceX;
        forceY = emitter->forceY;
        forceZ = emitter->forceZ;
        config = emitter->config;
    }
    allocParticles(maxCount);
}

EmitterNode::~EmitterNode()
{
    SceneRenderServices* render = renderServices();
    if (render == nullptr)
        return;
    // An entry of 0 holds no query.
    for (unsigned query : occlusionQueries)
        if (query != 0)
            render->freeSampleQuery(query);
}

SceneNodeTemplate* EmitterNode::parseXml(const NodeAttributeMap& attributes, ResourceManager& resources)
{
    formats::EmitterElement element;
    // Both refusals come before the template is allocated and the material is added, so a bad
    // element leaves nothing behind.
    if (!formats::readEmitterElement(attributes, element) || !isAcceptedCount(element.maxCount))
        return nullptr;
    EmitterNodeTemplate* tpl = new EmitterNodeTemplate("");
    tpl->material.set(MaterialResource::addByName(&resources, element.material));
    tpl->maxCount = element.maxCount;
    tpl->respawnCount = element.respawnCount;
    tpl->delay = element.delay;
    tpl->emissionRate = element.emissionRate;
    tpl->spreadAngle = element.spreadAngle;
    tpl->forceX = element.force[0];
    tpl->forceY = element.force[1];
    tpl->forceZ = element.force[2];
    EmitterParticleConfig& config = tpl->config;
    config.lifeMin = element.lifeMin;
    config.lifeMax = element.lifeMax;
    // The order must match that of element.channels, or values land in the wrong channel without
    // an error. If the count grows, a pointer must be added here too: a missing one is null and
    // the loop writes through it.
    ParticleChannel* const channels[formats::kEmitterChannelCount] = {
        &config.moveVel, &config.rotVel, &config.size, &config.colR,
        &config.colG,    &config.colB,   &config.colA};
    for (int c = 0; c < formats::kEmitterChannelCount; ++c)
        *channels[c] = channelOf(element.channels[c]);
    config.startXMin = element.startX[0];
    config.startXMax = element.startX[1];
    config.startYMin = element.startY[0];
    config.startYMax = element.startY[1];
    config.startZMin = element.startZ[0];
    config.startZMax = element.startZ[1];
    config.startRotMin = element.startRot[0];
    config.startRotMax = element.startRot[1];
    config.aspect = element.aspect;
    return tpl;
}

SceneNode* EmitterNode::create(const SceneNodeTemplate& tpl, NodePool& pool)
{
    return tpl.type == TYPE ? new (pool) EmitterNode(tpl) : nullptr;
}

void EmitterNode::allocParticles(int count)
{
    // A negative count is treated as 0. assign overwrites every slot, so running particles vanish
    // and their birth counts start again from 0. Sizes and rotations take two floats per slot:
    // slot 3 uses entries 6 and 7.
    const size_t n = static_cast<size_t>(count > 0 ? count : 0);
    particles.assign(n, Particle());
    positions.assign(n, Vec3());
    sizesAndRotations.assign(n * 2, 0.0f);
    colors.assign(n, Vec4(0.0f, 0.0f, 0.0f, 0.0f));
}

bool EmitterNode::advanceTime(float seconds)
{
    if (!std::isfinite(seconds) || seconds < 0.0f)
        return false;
    // Calls before the next update add up: 0.02 twice gives 0.04 s.
    pendingTime += seconds;
    markDirty();
    return true;
}

MaterialResource* EmitterNode::materialResource() const
{
    return resourceAs<MaterialResource>(material.get());
}

float EmitterNode::getParamf(int param)
{
    switch (param)
    {
    case EMITTER_PARAM_DELAY:
        return delay;
    case EMITTER_PARAM_EMISSION_RATE:
        return emissionRate;
    case EMITTER_PARAM_SPREAD_ANGLE:
        return spreadAngle;
    case EMITTER_PARAM_FORCE_X:
        return forceX;
    case EMITTER_PARAM_FORCE_Y:
        return forceY;
    case EMITTER_PARAM_FORCE_Z:
        return forceZ;
    default:
        return SceneNode::getParamf(param);
    }
}

bool EmitterNode::setParamf(int param, float value)
{
    // The cases only pick the field, and one write below serves them all. The next step reads the
    // new value: forces also move particles already alive, while the spread angle matters only at
    // birth.
    float* target = nullptr;
    switch (param)
    {
    case EMITTER_PARAM_DELAY:
        target = &delay;
        break;
    case EMITTER_PARAM_EMISSION_RATE:
        target = &emissionRate;
        break;
    case EMITTER_PARAM_SPREAD_ANGLE:
        target = &spreadAngle;
        break;
    case EMITTER_PARAM_FORCE_X:
        target = &forceX;
        break;
    case EMITTER_PARAM_FORCE_Y:
        target = &forceY;
        break;
    case EMITTER_PARAM_FORCE_Z:
        target = &forceZ;
        break;
    default:
        return SceneNode::setParamf(param, value);
    }
    *target = value;
    return true;
}

int EmitterNode::getParami(int param)
{
    switch (param)
    {
    case EMITTER_PARAM_MATERIAL:
        return material ? material.handle() : 0;
    case EMITTER_PARAM_MAX_COUNT:
        return maxCount;
    case EMITTER_PARAM_RESPAWN_COUNT:
        return respawnCount;
    default:
        return SceneNode::getParami(param);
    }
}

bool EmitterNode::setParami(int param, int value)
{
    switch (param)
    {
    case EMITTER_PARAM_MATERIAL:
    {
        Resource* res = resolveResource(value);
        if (resourceAs<MaterialResource>(res) == nullptr)
        {
            queueDebug("Invalid Material resource for Emitter node %i", handle);
            return false;
        }
        // Reached only with a material, so a refused handle leaves the former one in place.
        material.set(res);
        return true;
    }
    case EMITTER_PARAM_MAX_COUNT:
        if (!isAcceptedCount(value))
            return false;
        maxCount = value;
        // Setting the same count again also clears all particles.
        allocParticles(value);
        return true;
    case EMITTER_PARAM_RESPAWN_COUNT:
        // Each slot compares its own births with this limit. Raising it from 3 to 5 lets a spent
        // slot bear two more; lowering it lets living particles finish.
        respawnCount = value;
        return true;
    default:
        return SceneNode::setParami(param, value);
    }
}
