/*
 * Makes cameras from scene attributes and keeps their view matrix, projection and frustum in step
 * with the node transform and the view planes. parse fills a template, create builds the node from
 * it, and afterUpdate derives the matrices. setupView and the plane parameters only store values
 * and mark the node dirty, so the matrices stay as they were until afterUpdate runs again. The
 * occlusion set is an index borrowed from the renderer, negative while none is held, and the
 * destructor gives it back.
 */
#include "engine/render/scene/camera_node.h"

#include "engine/render/core/core_modules.h"
#include "engine/render/formats/texture_format.h"
#include "engine/render/resource/pipeline_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/resource/texture_resource.h"
#include "engine/render/scene/scene_manager.h"
#include "engine/render/scene/scene_render_services.h"

#include <cmath>

namespace
{

const double kPi = 3.14159265358979323846;

// The column-major projection of the view planes.
Matrix4 projectionOf(bool orthographic, float l, float r, float b, float t, float n, float f)
{
    Matrix4 p;
    if (orthographic)
    {
        // Maps the view box to -1 to 1 on each axis: left -2 and right 2 give a scale of 0.5 and
        // no offset, so x = 2 lands on 1. Opposite planes must differ, or the divisions have a
        // zero divisor. Entries not written here keep what a default Matrix4 holds.
        p.m[0] = 2.0f / (r - l);
        p.m[5] = 2.0f / (t - b);
        p.m[10] = -2.0f / (f - n);
        p.m[12] = -(r + l) / (r - l);
        p.m[13] = -(t + b) / (t - b);
        p.m[14] = -(f + n) / (f - n);
        return p;
    }
    // Starts from zero because the last diagonal entry has to be 0 for w to depend on depth alone.
    p = Matrix4::zero();
    p.m[0] = 2.0f * n / (r - l);
    p.m[5] = 2.0f * n / (t - b);
    p.m[8] = (r + l) / (r - l);
    p.m[9] = (t + b) / (t - b);
    p.m[10] = -(f + n) / (f - n);
    // Makes w equal to -z, the distance in front of the camera. With near 1 and far 3, entries 10
    // and 14 are -2 and -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1.
    p.m[11] = -1.0f;
    p.m[14] = -2.0f * f * n / (f - n);
    return p;
}

} // namespace

CameraNode::CameraNode(const CameraNodeTemplate& tpl)
    : SceneNode(tpl), pipeline(tpl.pipeline), outputTexture(tpl.outputTexture), leftPlane(tpl.leftPlane),
      rightPlane(tpl.rightPlane), bottomPlane(tpl.bottomPlane), topPlane(tpl.topPlane),
      outputBufferIndex(tpl.outputBufferIndex), orthographic(tpl.orthographic),
      noEnvironment(tpl.noEnvironment), nearPlane(tpl.nearPlane), farPlane(tpl.farPlane), fov(tpl.fov),
      aspect(tpl.aspect)
{
    // Only notes the wish; attachedTo carries it out.
    occlusionCullingAsked_ = tpl.occlusionCulling;
}

void CameraNode::attachedTo(SceneNode*)
{
    // The occlusion set is one of the renderer's, which the camera reaches once its manager has taken it.
    if (occlusionCullingAsked_)
        setOcclusionCulling(true);
    // Cleared so that attaching again does not switch culling back on after setParami has turned
    // it off.
    occlusionCullingAsked_ = false;
}

CameraNode::~CameraNode()
{
    setOcclusionCulling(false);
}

SceneNodeTemplate* CameraNode::parse(const NodeAttributeMap& attributes, ResourceManager& resources)
{
    formats::CameraElement element;
    // Checked before the template is allocated, so a failed read leaves nothing to delete.
    if (!formats::readCameraElement(attributes, element))
        return nullptr;
    CameraNodeTemplate* tpl = new CameraNodeTemplate("");
    {
        // With an empty pipeline name the reference stays empty and no resource is added.
        if (!element.pipeline.empty())
            tpl->pipeline.set(resources.resolve(
                resources.addResource(PipelineResource::TYPE, element.pipeline.c_str(), 0, false)));
        // The output texture is only found, never added.
        if (element.hasOutputTexture)
            tpl->outputTexture.set(
                resources.findByName(TextureResource::TYPE, element.outputTexture.c_str()));
    }
    tpl->outputBufferIndex = element.outputBufferIndex;
    tpl->leftPlane = element.leftPlane;
    tpl->rightPlane = element.rightPlane;
    tpl->bottomPlane = element.bottomPlane;
    tpl->topPlane = element.topPlane;
    tpl->nearPlane = element.nearPlane;
    tpl->farPlane = element.farPlane;
    tpl->orthographic = element.orthographic;
    tpl->occlusionCulling = element.occlusionCulling;
    return tpl;
}

SceneNode* CameraNode::create(const SceneNodeTemplate& tpl, NodePool& pool)
{
    // The type check is what makes the downcast below valid.
    if (tpl.type != TYPE)
        return nullptr;
    return new (pool) CameraNode(static_cast<const CameraNodeTemplate&>(tpl));
}

void CameraNode::afterUpdate()
{
    // Needs the absolute transform to be up to date. The view matrix is its inverse, as it takes
    // world space into camera space, and the frustum comes last because it is built from both
    // matrices.
    position = absolute.getTranslation();
    viewMatrix = absolute.inverted();
    projectionMatrix =
        projectionOf(orthographic, leftPlane, rightPlane, bottomPlane, topPlane, nearPlane, farPlane);
    frustum.buildFromMatrices(viewMatrix, projectionMatrix);
}

bool CameraNode::setupView(float fieldOfView, float aspectRatio, float nearDist, float farDist)
{
    fov = fieldOfView;
    aspect = aspectRatio;
    nearPlane = nearDist;
    farPlane = farDist;
    // The angle is the full vertical one in degrees, so dividing by 360 gives half of it in
    // radians. With 90 degrees, near 2 and aspect 1.5, h is 2 and w is 3, and the planes become
    // -3, 3, -2 and 2.
    const float h = static_cast<float>(std::tan(fieldOfView * kPi / 360.0)) * nearDist;
    const float w = h * aspectRatio;
    leftPlane = -w;
    rightPlane = w;
    bottomPlane = -h;
    topPlane = h;
    markDirty();
    return true;
}

PipelineResource* CameraNode::pipelineResource() const
{
    return resourceAs<PipelineResource>(pipeline.get());
}

TextureResource* CameraNode::outputTextureResource() const
{
    return resourceAs<TextureResource>(outputTexture.get());
}

void CameraNode::setOcclusionCulling(bool on)
{
    // Asking again while a set is held does nothing, so one camera does not take two sets. Without
    // render services the index stays negative and culling stays off.
    if (on && occlusionSet < 0)
    {
        if (SceneRenderServices* render = renderServices())
            occlusionSet = render->allocOcclusionSet();
    }
    else if (!on && occlusionSet >= 0)
    {
        if (SceneRenderServices* render = renderServices())
            render->freeOcclusionSet(occlusionSet);
        // The index is forgotten even when the render services are gone, so it is not given back
        // twice.
        occlusionSet = -1;
    }
}

float CameraNode::getParamf(int param)
{
    switch (param)
    {
    case CAMERA_PARAM_LEFT_PLANE:
        return leftPlane;
    case CAMERA_PARAM_RIGHT_PLANE:
        return rightPlane;
    case CAMERA_PARAM_BOTTOM_PLANE:
        return bottomPlane;
    case CAMERA_PARAM_TOP_PLANE:
        return topPlane;
    case CAMERA_PARAM_NEAR_PLANE:
        return nearPlane;
    case CAMERA_PARAM_FAR_PLANE:
        return farPlane;
    default:
        return SceneNode::getParamf(param);
    }
}

bool CameraNode::setParamf(int param, float value)
{
    // The switch only picks the plane; the write and the dirty mark are shared below.
    float* field = nullptr;
    switch (param)
    {
    case CAMERA_PARAM_LEFT_PLANE:
        field = &leftPlane;
        break;
    case CAMERA_PARAM_RIGHT_PLANE:
        field = &rightPlane;
        break;
    case CAMERA_PARAM_BOTTOM_PLANE:
        field = &bottomPlane;
        break;
    case CAMERA_PARAM_TOP_PLANE:
        field = &topPlane;
        break;
    case CAMERA_PARAM_NEAR_PLANE:
        field = &nearPlane;
        break;
    case CAMERA_PARAM_FAR_PLANE:
        field = &farPlane;
        break;
    default:
        return SceneNode::setParamf(param, value);
    }
    *field = value;
    // The projection is built from these planes, so it has to be computed again.
    markDirty();
    return true;
}

int CameraNode::getParami(int param)
{
    switch (param)
    {
    case CAMERA_PARAM_PIPELINE:
        return pipeline.handle();
    case CAMERA_PARAM_OUTPUT_TEXTURE:
        return outputTexture.handle();
    case CAMERA_PARAM_OUTPUT_BUFFER_INDEX:
        return outputBufferIndex;
    case CAMERA_PARAM_ORTHOGRAPHIC:
        return orthographic ? 1 : 0;
    case CAMERA_PARAM_OCCLUSION_CULLING:
        // Tells whether a set is held, not whether one was asked for: a camera whose template
        // wants culling reads 0 until it is attached.
        return occlusionSet >= 0 ? 1 : 0;
    case CAMERA_PARAM_NO_ENVIRONMENT:
        return noEnvironment ? 1 : 0;
    default:
        return SceneNode::getParami(param);
    }
}

bool CameraNode::setParami(int param, int value)
{
    switch (param)
    {
    case CAMERA_PARAM_PIPELINE:
    {
        Resource* res = resolveResource(value);
        // Anything but a pipeline is refused and the old one stays, so this parameter cannot clear
        // the pipeline.
        if (resourceAs<PipelineResource>(res) == nullptr)
        {
            queueDebug("Invalid Pipeline resource for Camera node %i", handle);
            return false;
        }
        pipeline.set(res);
        return true;
    }
    case CAMERA_PARAM_OUTPUT_TEXTURE:
    {
        Resource* res = resolveResource(value);
        // A handle that resolves to nothing clears the output texture and counts as success.
        if (res == nullptr)
        {
            outputTexture.reset();
            return true;
        }
        const TextureResource* texture = resourceAs<TextureResource>(res);
        // Cube maps are refused, and so is a texture still in its default state, whose kind is
        // cube. The earlier output texture then stays.
        if (texture == nullptr || texture->kind != formats::TEXTURE_KIND_2D)
        {
            queueDebug("Invalid Texture resource for Camera node %i", handle);
            return false;
        }
        outputTexture.set(res);
        return true;
    }
    case CAMERA_PARAM_OUTPUT_BUFFER_INDEX:
        outputBufferIndex = value;
        return true;
    case CAMERA_PARAM_ORTHOGRAPHIC:
        // Only 1 selects the orthographic form; any other value, 2 for instance, gives
        // perspective. The node is marked dirty because the projection changes its form.
        orthographic = value == 1;
        markDirty();
        return true;
    case CAMERA_PARAM_OCCLUSION_CULLING:
        // Here any value but 0 switches on, unlike the two flags around it, which want exactly 1.
        setOcclusionCulling(value != 0);
        return true;
    case CAMERA_PARAM_NO_ENVIRONMENT:
        noEnvironment = value == 1;
        return true;
    default:
        return SceneNode::setParami(param, value);
    }
}
