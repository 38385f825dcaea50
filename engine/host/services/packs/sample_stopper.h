#pragma once

// What the pack manager asks of the host's sound service before it unloads a sample. CoreRender answers it.

#include "engine/render/api/render_api.h"

class SampleStopper
{
  public:
    virtual ~SampleStopper() = default;

    // Stops the sample on every channel, when the sound service exists.
    virtual void StopSample(ResourceHandle sample) = 0;
};
