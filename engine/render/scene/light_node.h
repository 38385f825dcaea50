#pragma once

// A light source: colour, reach, cone, the shader contexts that draw with it and its shadow settings. Each
// update derives its view matrix, position, direction and the frustum of the volume it lights; the light
// loops read these and keep one occlusion query per occlusion set here.

#include "engine/render/core/render_params.h"
#include "engine/render/math/frustum.h"
#include "engine/render/math/matrix4.h"
#include "engine/render/math/vec3.h"
#include "engine/render/resource/resource_ref.h"
#include "engine/render/scene/scene_node.h"
#include "engine/render/scene/scene_node_template.h"
#include "engine/render/scene/short_text.h"

#include <memory>
#include <string>
#include <vector>

class ResourceManager;

// The values of a light that its element or its maker does not set.
struct LightDefaults
{
    static constexpr float RADIUS = 100.0f;
    static constexpr float FOV = 90.0f;
    static constexpr float COLOR = 1.0f;
    static constexpr float INTENSITY = 1.0f;
    static constexpr int SHADOW_MAP_COUNT = 0;
    static constexpr float SHADOW_SPLIT_LAMBDA = 0.5f;
    static constexpr float SHADOW_MAP_BIAS = 0.005f;
    static constexpr float SHADOW_POWER = 0.6f;
};

struct LightNodeTemplate : SceneNodeTemplate
{
    explicit LightNodeTemplate(const char* name) : SceneNodeTemplate(5, name) {}
    // The contexts made in place: addLightNode builds one of these for every light.
    LightNodeTemplate(const char* name, const char* lightingContext, const char* shadowContext)
        : SceneNodeTemplate(5, name), lightingContext(lightingContext), shadowContext(shadowContext)
    {
    }

    ResourceRef material;
    std::string lightingContext;
    std::string shadowContext;
    float radius = LightDefaults::RADIUS;
    float fov = LightDefaults::FOV;
    float colR = LightDefaults::COLOR;
    float colG = LightDefaults::COLOR;
    float colB = LightDefaults::COLOR;
    float intensity = LightDefaults::INTENSITY;
    int shadowMapCount = LightDefaults::SHADOW_MAP_COUNT;
    float shadowSplitLambda = LightDefaults::SHADOW_SPLIT_LAMBDA;
    float shadowMapBias = LightDefaults::SHADOW_MAP_BIAS;
    float shadowPower = LightDefaults::SHADOW_POWER;
};

// What each update derives from a light's absolute transform. A light that has not been updated yet reads
// the values of a fresh node: a zero frustum, an identity view, the origin and the negative z axis.
struct LightVolume
{
    Frustum frustum;
    Matrix4 viewMatrix;
    Vec3 position;
    Vec3 direction{0.0f, 0.0f, -1.0f};
};

// A rectangle of the output in fractions of its size, origin at the lower left.
struct ScreenRect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
};

class LightNode : public SceneNode
{
  public:
    static constexpr int TYPE = 5;
    static constexpr int MAX_SHADOW_MAPS = 4;

    explicit LightNode(const LightNodeTemplate& tpl);
    // As LightNodeTemplate(name, lightingContext, shadowContext) with that material makes it.
    LightNode(const char* name, const char* lightingContext, const char* shadowContext, Resource* material);
    ~LightNode() override;

    // The "Light" element's attributes; null without "lightingContext" or "shadowContext".
    static SceneNodeTemplate* parse(const NodeAttributeMap& attributes, ResourceManager& resources);
    static SceneNode* create(const SceneNodeTemplate& tpl, NodePool& pool);

    void afterUpdate() override;
    float getParamf(int param) override;
    bool setParamf(int param, float value) override;
    int getParami(int param) override;
    bool setParami(int param, int value) override;
    // All of params as the single setters would set them; false when the map count is out of range (the
    // rest is set).
    bool setParams(const LightParams& params);

    // The part of the output the lit volume covers under viewProjection; the whole output when any of its
    // points lies behind the eye.
    ScreenRect calcScreenRect(const Matrix4& viewProjection) const;

    // The lit volume in world space, as the last update derived it.
    const Frustum& frustum() const { return volume().frustum; }
    // The inverse of the absolute transform.
    const Matrix4& viewMatrix() const { return volume().viewMatrix; }
    // The absolute translation.
    const Vec3& position() const { return volume().position; }
    // Unit vector along the negative z axis of the absolute transform.
    const Vec3& direction() const { return volume().direction; }
    const LightVolume& volume() const;
    // The derived values for writing (the update, or a caller that places a light by hand).
    LightVolume& editVolume();

    ResourceRef material;
    ShortText lightingContext;
    ShortText shadowContext;
    float radius;
    float coneAngle; // degrees; 180 or more lights every direction
    float colR;
    float colG;
    float colB;
    float intensity;
    int shadowMapCount;
    float shadowSplitLambda;
    float shadowMapBias;
    float shadowPower;
    // One entry per occlusion set, grown by the light loops; a query of 0 is not made yet.
    std::vector<unsigned>& occlusionQueries() { return editOcclusion().queries; }
    // The frame each set's query was last issued in, beside occlusionQueries.
    std::vector<unsigned>& lastVisibleFrames() { return editOcclusion().lastVisibleFrames; }

  private:
    // Made when the light loops first test the light: only a view with an occlusion set tests lights, and a
    // presented build's thousands of lights would each carry two empty lists otherwise.
    struct Occlusion
    {
        std::vector<unsigned> queries;
        std::vector<unsigned> lastVisibleFrames;
    };
    Occlusion& editOcclusion();

    std::unique_ptr<Occlusion> occlusion_;
    // Made on the first update (or edit): a presented build makes thousands of lights that are not updated
    // until the next frame, and each would otherwise write a frustum and a matrix it has not derived yet.
    std::unique_ptr<LightVolume> volume_;
};

// Inline: the Light handler makes one for every presented entity, always with the same two short context
// texts, which a caller that sees this body copies without measuring them.
inline LightNode::LightNode(const char* name, const char* lightingContext, const char* shadowContext,
                            Resource* material)
    : SceneNode(TYPE, name), material(material),
      lightingContext(lightingContext, __builtin_strlen(lightingContext)),
      shadowContext(shadowContext, __builtin_strlen(shadowContext)), radius(LightDefaults::RADIUS),
      coneAngle(LightDefaults::FOV), colR(LightDefaults::COLOR), colG(LightDefaults::COLOR),
      colB(LightDefaults::COLOR), intensity(LightDefaults::INTENSITY),
      shadowMapCount(LightDefaults::SHADOW_MAP_COUNT), shadowSplitLambda(LightDefaults::SHADOW_SPLIT_LAMBDA),
      shadowMapBias(LightDefaults::SHADOW_MAP_BIAS), shadowPower(LightDefaults::SHADOW_POWER)
{
}
