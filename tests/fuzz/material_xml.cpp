// Material files through the material reader.

#include "engine/render/formats/material_xml.h"

#include "tests/fuzz/exact_input.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ExactInput block = ExactInput::Text(data, size);
    formats::MaterialDesc material;
    formats::FormatError error;
    if (formats::readMaterialXml(block.data(), block.size(), material, error))
    {
        for (const formats::MaterialSamplerDesc& sampler : material.samplers)
        {
            if (std::memchr(sampler.name, '\0', sizeof(sampler.name)) == nullptr)
                __builtin_trap();
        }
    }
    // The block as the data ends, without a NUL of its own.
    const ExactInput bare = ExactInput::Bytes(data, size);
    formats::readMaterialXml(bare.data(), bare.size(), material, error);
    return 0;
}
