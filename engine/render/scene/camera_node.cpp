#include "engine/render/scene/camera_node.h"

CameraNode::CameraNode(const CameraNodeTemplate& tpl)
    : SceneNode(tpl), pipeline(tpl.pipeline), outputTexture(tpl.outputTexture), leftPlane(tpl.leftPlane),
      rightPlane(tpl.rightPlane), bottomPlane(tpl.bottomPlane), topPlane(tpl.topPlane),
      outputBufferIndex(tpl.outputBufferIndex), orthographic(tpl.orthographic),
      noEnvironment(tpl.noEnvironment), nearPlane(tpl.nearPlane), farPlane(tpl.farPlane), fov(tpl.fov),
      aspect(tpl.aspect)
{
}

SceneNode* CameraNode::create(const SceneNodeTemplate& tpl)
{
    if (tpl.type != TYPE)
        return nullptr;
    return new CameraNode(static_cast<const CameraNodeTemplate&>(tpl));
}

bool CameraNode::setupView(float fieldOfView, float aspectRatio, float nearDist, float farDist)
{
    fov = fieldOfView;
    aspect = aspectRatio;
    nearPlane = nearDist;
    farPlane = farDist;
    markDirty();
    return true;
}
