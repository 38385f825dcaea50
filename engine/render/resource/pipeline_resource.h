#pragma once

// A render pipeline: render targets and stages. Its reader is not part of the render core yet: a load only
// marks the resource loaded, and it has no render targets to read back.

#include "engine/render/resource/resource.h"

class PipelineResource : public Resource
{
  public:
    static constexpr int TYPE = 9;

    PipelineResource(const char* name, int flags) : Resource(TYPE, name, flags) {}
    static Resource* create(const char* name, int flags) { return new PipelineResource(name, flags); }

    // Copies a buffer of a named render target into buffer (at most bufferSize bytes); false when there is
    // none.
    virtual bool readRenderTarget(const char* target, int bufferIndex, int* width, int* height,
                                  int* components, void* buffer, int bufferSize);
    // Builds the render targets anew for the current output size.
    virtual void recreateRenderTargets() {}
};
