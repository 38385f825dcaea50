#include "engine/render/resource/pipeline_resource.h"

bool PipelineResource::readRenderTarget(const char*, int, int*, int*, int*, void*, int)
{
    return false;
}
