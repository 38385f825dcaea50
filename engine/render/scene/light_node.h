#pragma once

// A light source. Its lighting and shadow computations are not part of the render core yet: the node keeps
// the settings its template gave it.

#include "engine/render/math/matrix4.h"
#include "engine/render/math/vec3.h"
#include "engine/render/resource/resource_ref.h"
#include "engine/render/scene/scene_node.h"
#include "engine/render/scene/scene_node_template.h"

#include <string>

struct LightNodeTemplate : SceneNodeTemplate
{
    explicit LightNodeTemplate(const char* name) : SceneNodeTemplate(5, name) {}

    ResourceRef material;
    std::string lightingContext;
    std::string shadowContext;
    float radius = 100.0f;
    float fov = 90.0f;
    float colR = 1.0f;
    float colG = 1.0f;
    float colB = 1.0f;
    float intensity = 1.0f;
    int shadowMapCount = 0;
    float shadowSplitLambda = 0.5f;
    float shadowMapBias = 0.005f;
    float shadowPower = 0.6f;
};

class LightNode : public SceneNode
{
  public:
    static constexpr int TYPE = 5;

    explicit LightNode(const LightNodeTemplate& tpl);

    static SceneNodeTemplate* parse(const NodeAttributeMap&) { return new LightNodeTemplate(""); }
    static SceneNode* create(const SceneNodeTemplate& tpl);

    Matrix4 viewMatrix;
    Vec3 position;
    Vec3 direction;
    ResourceRef material;
    std::string lightingContext;
    std::string shadowContext;
    float radius;
    float coneAngle;
    float colR;
    float colG;
    float colB;
    float intensity;
    int shadowMapCount;
    float shadowSplitLambda;
    float shadowMapBias;
    float shadowPower;
};
