// What the renderer lets go of when the managers tell it that a resource or node goes.

#include "engine/render/renderer/renderer.h"
#include "engine/render/resource/code_resource.h"
#include "engine/render/resource/material_resource.h"
#include "engine/render/resource/pipeline_resource.h"
#include "engine/render/resource/shader_resource.h"
#include "engine/render/resource/texture_resource.h"
#include "engine/render/scene/camera_node.h"
#include "engine/render/scene/light_node.h"

#include <algorithm>

void Renderer::forget(const Resource& resource)
{
    switch (resource.type)
    {
    case ShaderResource::TYPE:
    case CodeResource::TYPE:
        // The combination may be among those that go, or be compiled anew from the code in the same record.
        currentShader_ = nullptr;
        currentMaterial_ = nullptr;
        break;
    case MaterialResource::TYPE:
    case TextureResource::TYPE:
        // Compared by address: a material released and loaded anew, or one whose texture was, would
        // otherwise count as bound and keep the old objects.
        currentMaterial_ = nullptr;
        break;
    default:
        break;
    }
    if (&resource == currentStageLink)
        currentStageLink = nullptr;
    if (const PipelineResource* pipeline = resourceAs<PipelineResource>(&resource))
    {
        // A resize keeps the target records, and the sampler bindings see the surfaces made anew in them; a
        // release deletes them.
        for (const std::unique_ptr<PipelineRenderTarget>& target : pipeline->renderTargets)
        {
            if (currentTarget == target.get())
                currentTarget = nullptr;
            targetSamplers.erase(std::remove_if(targetSamplers.begin(), targetSamplers.end(),
                                                [&](const TargetSamplerBinding& binding)
                                                { return binding.surface == &target->surface; }),
                                 targetSamplers.end());
        }
    }
}

void Renderer::forget(const SceneNode& node)
{
    // The camera stays current after a frame for the passes that follow it (debug lines, overlays).
    if (&node == currentCamera)
        currentCamera = nullptr;
    if (&node == currentLight)
        currentLight = nullptr;
}
