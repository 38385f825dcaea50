// One frame as a camera sees it: the frame's set-up, then the camera's pipeline, stage by stage and command
// by command.

#include "engine/render/core/core_modules.h"
#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/gl/gl_extensions.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/resource/material_resource.h"
#include "engine/render/resource/pipeline_resource.h"
#include "engine/render/resource/texture_resource.h"
#include "engine/render/scene/camera_node.h"

namespace
{

// The surface the camera draws into when no render target is current: its output texture's, or the back
// buffer (null) when it has none.
const RenderSurface* cameraOutputSurface(const CameraNode& camera)
{
    // The pointer refers into the texture resource, so it is fetched anew at each bind and not
    // kept.
    const TextureResource* texture = camera.outputTextureResource();
    return texture != nullptr ? texture->renderSurface : nullptr;
}

// These readers turn a missing parameter into a neutral value ("", 0, false or null), so a command
// with too few parameters still runs. The text points into the command's own parameter and lives
// only as long as that does.
const char* textAt(const PipelineCommand& command, size_t index)
{
    const PipelineTextParam* param = command.textParam(index);
    return param != nullptr ? param->text.c_str() : "";
}

int intAt(const PipelineCommand& command, size_t index)
{
    const PipelineValueParam* param = command.valueParam(index);
    return param != nullptr ? param->asInt() : 0;
}

float floatAt(const PipelineCommand& command, size_t index)
{
    const PipelineValueParam* param = command.valueParam(index);
    return param != nullptr ? param->asFloat() : 0.0f;
}

bool boolAt(const PipelineCommand& command, size_t index)
{
    const PipelineValueParam* param = command.valueParam(index);
    return param != nullptr && param->asBool();
}

// Resources are counted in a list of their own: in PIPELINE_DRAW_QUAD, resource 0 and text 0 are
// two different parameters.
Resource* resourceAt(const PipelineCommand& command, size_t index)
{
    return index < command.resources.size() ? command.resources[index].get() : nullptr;
}

} // namespace

// False only for a null camera, which still replaces currentCamera but does not count as a frame.
bool Renderer::render(CameraNode* camera)
{
    currentCamera = camera;
    if (camera == nullptr)
        return false;
    // The occlusion tests compare a node's noted frame with this count, so it must rise before any
    // stage draws. Two cameras rendered one after the other count as two frames.
    ++renderCount;

    PipelineResource* pipeline = camera->pipelineResource();
    const bool debugView = options().debugView;
    // A camera without a pipeline gets the debug view too. This path binds no output surface and
    // sets no fog.
    if (debugView || pipeline == nullptr)
    {
        drawDebugView();
        restoreFrameState();
        return true;
    }

    device.outputBufferIndex = camera->outputBufferIndex;
    device.bindRenderSurface(cameraOutputSurface(*camera));

    // OpenGL ignores the fourth fog colour component, where the density travels along.
    const GLfloat fog[4] = {fogColor.x, fogColor.y, fogColor.z, fogDensity};
    glFogfv(GL_FOG_COLOR, fog);
    glFogf(GL_FOG_DENSITY, fogDensity);
    // GL_EXP keeps exp(-density * distance) of the fragment's colour: density 0.1 at distance 10
    // keeps about 0.37, and density 0 leaves it unfogged.
    glFogi(GL_FOG_MODE, GL_EXP);

    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(camera->viewMatrix.m);

    // OpenGL transforms a light's position by the modelview matrix current when it is set, so the
    // view matrix has to be loaded before this.
    if (!device.features.shaderPath())
        setupFixedLights(*camera);

    // Stages and commands run in listed order, and the target and sampler bindings carry over from
    // one stage to the next until a command changes them.
    for (const std::unique_ptr<PipelineStage>& stage : pipeline->stages)
    {
        if (!stage->enabled)
            continue;
        currentStageLink = stage->linkMaterial();
        for (const PipelineCommand& command : stage->commands)
            runPipelineCommand(*camera, command);
    }

    // The target drawn to last is resolved now rather than by the next frame's first SwitchTarget: by then
    // its pipeline may have been released or reloaded, and the record would be gone. The sampler bindings
    // point into the same records and go with it.
    if (currentTarget != nullptr && currentTarget->samples > 0)
        device.resolveRenderSurface(currentTarget->multisampleSurface, currentTarget->surface);
    currentTarget = nullptr;
    targetSamplers.clear();

    restoreFrameState();
    return true;
}

// Each case fixes which parameter index means what. The camera's occlusionSet goes to the geometry
// passes and light loops; a negative one makes them draw without occlusion tests.
void Renderer::runPipelineCommand(const CameraNode& camera, const PipelineCommand& command)
{
    switch (command.command)
    {
    case formats::PIPELINE_SWITCH_TARGET:
        // No target, or a null one, means the camera's own output.
        switchTarget(camera, command.targets.empty() ? nullptr : command.targets[0]);
        break;
    case formats::PIPELINE_BIND_BUFFER:
        // A missing target is skipped here because a null surface is what PIPELINE_UNBIND_BUFFERS
        // passes. The plain surface is bound even for a multisampled target, whose samples reach
        // it only when switchTarget leaves that target.
        if (!command.targets.empty() && command.targets[0] != nullptr)
            bindTargetSampler(&command.targets[0]->surface, textAt(command, 0), intAt(command, 1));
        break;
    case formats::PIPELINE_UNBIND_BUFFERS:
        bindTargetSampler(nullptr, "", 0);
        break;
    case formats::PIPELINE_CLEAR_TARGET:
        clearTarget(boolAt(command, 0), boolAt(command, 1), boolAt(command, 2), boolAt(command, 3),
                    boolAt(command, 4), floatAt(command, 5), floatAt(command, 6), floatAt(command, 7),
                    floatAt(command, 8));
        break;
    case formats::PIPELINE_DRAW_GEOMETRY:
        drawGeometry(textAt(command, 0), textAt(command, 1), intAt(command, 2), camera.occlusionSet);
        break;
    case formats::PIPELINE_DRAW_GEOMETRY2:
        drawGeometry2(textAt(command, 0), textAt(command, 1), intAt(command, 2), camera.occlusionSet);
        break;
    case formats::PIPELINE_DRAW_GEOMETRY3:
        drawGeometry3(textAt(command, 0), textAt(command, 1), intAt(command, 2), camera.occlusionSet);
        break;
    case formats::PIPELINE_DRAW_OVERLAYS:
        drawOverlayQueue(textAt(command, 0));
        break;
    case formats::PIPELINE_DRAW_OVERLAYS_BACK:
        drawBillboardPass(true);
        break;
    case formats::PIPELINE_DRAW_OVERLAYS_FRONT:
        drawBillboardPass(false);
        break;
    case formats::PIPELINE_DRAW_QUAD:
        drawScreenQuad(resourceAt(command, 0), textAt(command, 0));
        break;
    case formats::PIPELINE_DO_FORWARD_LIGHT_LOOP:
        // The forward loop needs shaders; without them, render has already set up the fixed
        // lights.
        if (device.features.shaderPath())
            doForwardLightLoop(textAt(command, 0), textAt(command, 1), boolAt(command, 2), intAt(command, 3),
                               camera.occlusionSet);
        break;
    case formats::PIPELINE_DO_DEFERRED_LIGHT_LOOP:
        // A missing context arrives as "", which makes each light use its own lighting context.
        doDeferredLightLoop(textAt(command, 0), boolAt(command, 1), camera.occlusionSet);
        break;
    case formats::PIPELINE_SET_UNIFORM:
        // Must come before the draws meant to see the value. Left-out components are set to 0, and
        // a resource that is no material drops the command.
        if (MaterialResource* material = resourceAs<MaterialResource>(resourceAt(command, 0)))
            material->setUniform(textAt(command, 0), floatAt(command, 1), floatAt(command, 2),
                                 floatAt(command, 3), floatAt(command, 4));
        break;
    default:
        break;
    }
}

void Renderer::switchTarget(const CameraNode& camera, PipelineRenderTarget* target)
{
    // Bindings go first, since the new target may be one that is still bound for reading, and
    // sampling a surface while drawing into it is undefined in OpenGL. A pipeline therefore has to
    // bind its buffers after switching targets, not before.
    bindTargetSampler(nullptr, "", 0);
    // Runs while currentTarget is still the old target. One with 0 samples was drawn straight into
    // its plain surface and needs no resolve.
    if (currentTarget != nullptr && currentTarget->samples > 0)
        device.resolveRenderSurface(currentTarget->multisampleSurface, currentTarget->surface);
    currentTarget = target;
    if (target == nullptr)
        device.bindRenderSurface(cameraOutputSurface(camera));
    else if (target->samples > 0)
        device.bindRenderSurface(&target->multisampleSurface);
    else
        device.bindRenderSurface(&target->surface);
}
