#pragma once

// A viewpoint: its view planes, projection kind, the Pipeline that renders through it, an optional output
// texture and buffer index, and an optional occlusion set. Each update derives its view and projection
// matrices and its frustum.

#include "engine/render/core/render_params.h"
#include "engine/render/math/frustum.h"
#include "engine/render/math/matrix4.h"
#include "engine/render/math/vec3.h"
#include "engine/render/resource/resource_ref.h"
#include "engine/render/scene/scene_node.h"
#include "engine/render/scene/scene_node_template.h"

class ResourceManager;

class PipelineResource;
class TextureResource;

struct CameraNodeTemplate : SceneNodeTemplate
{
    explicit CameraNodeTemplate(const char* name) : SceneNodeTemplate(6, name) {}

    ResourceRef pipeline;
    ResourceRef outputTexture;
    int outputBufferIndex = 0;
    float leftPlane = -0.05522846f;
    float rightPlane = 0.05522846f;
    float bottomPlane = -0.04142135f;
    float topPlane = 0.04142135f;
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

    // Registers an occlusion set with the renderer when the template asks for occlusion culling.
    explicit CameraNode(const CameraNodeTemplate& tpl);
    ~CameraNode() override;
    void attachedTo(SceneNode* parent) override;

    // The "Camera" element's attributes; null without "pipeline".
    static SceneNodeTemplate* parse(const NodeAttributeMap& attributes, ResourceManager& resources);
    static SceneNode* create(const SceneNodeTemplate& tpl, NodePool& pool);

    void afterUpdate() override;
    float getParamf(int param) override;
    bool setParamf(int param, float value) override;
    int getParami(int param) override;
    bool setParami(int param, int value) override;

    // Planes of a vertical field of view (degrees) at the near distance; the projection kind stays.
    bool setupView(float fieldOfView, float aspectRatio, float nearDist, float farDist);

    PipelineResource* pipelineResource() const;
    TextureResource* outputTextureResource() const;

    ResourceRef pipeline;
    ResourceRef outputTexture;
    Matrix4 viewMatrix;
    Matrix4 projectionMatrix;
    Frustum frustum;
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

  private:
    void setOcclusionCulling(bool on);

    // Made from a template with occlusion culling: the set is taken when the manager takes the camera.
    bool occlusionCullingAsked_ = false;
};
