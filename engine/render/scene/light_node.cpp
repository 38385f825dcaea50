#include "engine/render/scene/light_node.h"

LightNode::LightNode(const LightNodeTemplate& tpl)
    : SceneNode(tpl), material(tpl.material), lightingContext(tpl.lightingContext),
      shadowContext(tpl.shadowContext), radius(tpl.radius), coneAngle(tpl.fov), colR(tpl.colR),
      colG(tpl.colG), colB(tpl.colB), intensity(tpl.intensity), shadowMapCount(tpl.shadowMapCount),
      shadowSplitLambda(tpl.shadowSplitLambda), shadowMapBias(tpl.shadowMapBias), shadowPower(tpl.shadowPower)
{
}

SceneNode* LightNode::create(const SceneNodeTemplate& tpl)
{
    if (tpl.type != TYPE)
        return nullptr;
    return new LightNode(static_cast<const LightNodeTemplate&>(tpl));
}
