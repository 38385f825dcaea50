// Pipeline files through the pipeline reader, and the sizes of the targets it lists.

#include "engine/render/formats/pipeline_xml.h"

#include "tests/fuzz/exact_input.h"

#include <cstdint>

// The checks apply only to a pipeline the reader accepted; a refused one ends the run early, and a
// broken check traps, which the fuzzer records as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ExactInput block = ExactInput::Text(data, size);
    formats::PipelineDesc pipeline;
    formats::FormatError error;
    if (!formats::readPipelineXml(block.data(), block.size(), 4, pipeline, error))
        return 0;
    // Signed, so that a negative index below is not turned into a huge unsigned number when
    // compared.
    const int targets = static_cast<int>(pipeline.renderTargets.size());
    for (const formats::PipelineRenderTargetDesc& target : pipeline.renderTargets)
    {
        if (target.numColBufs < 0 || target.numColBufs > 4 || target.samples > 4)
            __builtin_trap();
        formats::renderTargetSide(target.width, target.scale, 1280);
        formats::renderTargetSide(target.height, target.scale, 1024);
    }
    for (const formats::PipelineStageDesc& stage : pipeline.stages)
    {
        for (const formats::PipelineCommandDesc& command : stage.commands)
        {
            for (int index : command.targets)
            {
                // With two targets, indexes 0 and 1 pass and 2 traps; kBackBufferTarget itself is
                // the lowest value let through.
                if (index < formats::kBackBufferTarget || index >= targets)
                    __builtin_trap();
            }
        }
    }
    return 0;
}
