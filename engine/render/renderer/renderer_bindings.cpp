/*
 * Holds renderer state that is set apart from the drawing itself: named target samplers, occlusion
 * set slots, queued overlays, environment values and the overlay transform. Setters overwrite or
 * append, and the values stay until they are replaced or cleared.
 */
#include "engine/render/renderer/renderer.h"

#include "engine/render/gl/gl_entry_points.h"

#include <cstring>

void Renderer::bindTargetSampler(const RenderSurface* surface, const char* name, int bufferIndex)
{
    if (surface == nullptr)
    {
        // A null surface drops every binding and unbinds the 2D textures below the shadow map
        // unit, which keeps its own.
        targetSamplers.clear();
        for (int unit = 0; unit < SHADOW_MAP_TEXTURE_UNIT; ++unit)
        {
            gl::ActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        gl::ActiveTexture(GL_TEXTURE0);
        return;
    }
    // Null and empty names share one entry.
    const char* samplerName = name != nullptr ? name : "";
    for (TargetSamplerBinding& binding : targetSamplers)
    {
        if (binding.name == samplerName)
        {
            binding.surface = surface;
            binding.bufferIndex = bufferIndex;
            return;
        }
    }
    TargetSamplerBinding binding;
    binding.name.assign(samplerName, strnlen(samplerName, TARGET_SAMPLER_NAME_MAX));
    binding.surface = surface;
    binding.bufferIndex = bufferIndex;
    targetSamplers.push_back(binding);
}

int Renderer::allocOcclusionSet()
{
    for (size_t i = 0; i < occlusionSets.size(); ++i)
    {
        // The lowest free slot is reused: with 1, 0, 1 the result is 1.
        if (occlusionSets[i] == 0)
        {
            occlusionSets[i] = 1;
            return static_cast<int>(i);
        }
    }
    occlusionSets.push_back(1);
    return static_cast<int>(occlusionSets.size() - 1);
}

void Renderer::freeOcclusionSet(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= occlusionSets.size())
        return;
    // The slot is marked free, not erased, so other sets keep their indices.
    occlusionSets[index] = 0;
}

void Renderer::queueOverlay(const Overlay& overlay)
{
    overlayQueue.push_back(overlay);
}

void Renderer::clearOverlayQueue()
{
    overlayQueue.clear();
}

void Renderer::setEnvironment(const Vec3& ambient, const Vec3& fog, float density, int mode)
{
    ambientColor = ambient;
    fogColor = fog;
    fogDensity = density;
    fogMode = mode;
}

void Renderer::setOverlayTransform(const float matrix[16])
{
    // Null keeps the previous transform.
    if (matrix != nullptr)
        overlayTransform = Matrix4(matrix);
}
