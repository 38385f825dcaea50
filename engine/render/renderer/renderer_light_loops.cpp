// What the forward and the deferred light loop do for a light between making it current and drawing its
// pass: the occlusion test, which may skip the light, and the light's shadow map, rendered into the one
// shared map right before the pass that reads it.

#include "engine/render/renderer/renderer.h"
#include "engine/render/scene/light_node.h"

bool Renderer::prepareLightPass(LightNode& light, bool noShadows, int occlusionSet)
{
    if (!lightPassesOcclusionTest(light, occlusionSet))
        return false;
    if (!noShadows && light.shadowMapCount > 0)
        updateShadowMap();
    return true;
}
