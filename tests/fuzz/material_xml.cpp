// Material files through the material reader.

#include "engine/render/formats/material_xml.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string block(reinterpret_cast<const char*>(data), size);
    block.push_back('\0');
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
    formats::readMaterialXml(reinterpret_cast<const char*>(data), size, material, error);
    return 0;
}
