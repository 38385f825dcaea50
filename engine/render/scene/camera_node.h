#pragma once

// A viewpoint with its pipeline. Its view computations are not part of the render core yet: the node keeps
// the settings its template and setupView gave it.

#include "engine/render/math/matrix4.h"
#include "engine/render/math/vec3.h"
#include "engine/render/resource/resource_ref.h"
#include "engine/render/scene/scene_node.h"
#include "engine/render/scene/scene_node_template.h"

struct CameraNodeTemplate : SceneNodeTemplate
{
    explicit CameraNodeTemplate(const char* name) : SceneNodeTemplate(6, name) {}

    ResourceRef pipeline;
    ResourceRef outputTexture;
    int outputBufferIndex = 0;
    float leftPlane = -0.055228f;
    float rightPlane = 0.055228f;
    float bottomPlane = -0.041421f;
    float topPlane = 0.041421f;
    float nearPlane = 0.1f;
    float farPlane = 1000.0f;
    float fov = 45.0f;
    float aspect = 1.333f;
    bool orthographic = false;
    bool occlusionCulling = false;
    bool noEnvironment = false;
};

class CameraNode : public SceneNode
{
  public:
    static constexpr int TYPE = 6;

    explicit CameraNode(const CameraNodeTemplate& tpl);

    static SceneNodeTemplate* parse(const NodeAttributeMap&) { return new CameraNodeTemplate(""); }
    static SceneNode* create(const SceneNodeTemplate& tpl);

    bool setupView(float fieldOfView, float aspectRatio, float nearDist, float farDist);

    ResourceRef pipeline;
    ResourceRef outputTexture;
    Matrix4 viewMatrix;
    Matrix4 projectionMatrix;
    Vec3 position;
    float leftPlane;
    float rightPlane;
    float bottomPlane;
    float topPlane;
    int outputBufferIndex;
    int occlusionSet = -1;
    bool orthographic;
    bool noEnvironment;
    float nearPlane;
    float farPlane;
    float fov;
    float aspect;
};
