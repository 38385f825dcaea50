// Pack files read from disk: the bytes are written to a file, which the pack manager reads through its
// file-backed source, and positioned reads of that source must give exactly what the bytes hold (or fail
// exactly where they do not reach).

#include "engine/host/services/packs/pack_manager.h"
#include "engine/host/services/texts/text_registry.h"
#include "engine/render/api/render_api.h"
#include "engine/render/api/render_core.h"
#include "tests/fuzz/exact_input.h"
#include "tests/fuzz/sink_pack_host.h"
#include "tests/platform/temp_folder.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace
{

// Offsets and counts from the first bytes of the input, so that reads near and past its end are tried.
uint64_t PickNumber(const uint8_t* data, size_t size, size_t at)
{
    uint64_t value = 0;
    for (size_t i = 0; i < 4 && at + i < size; ++i)
        value |= static_cast<uint64_t>(data[at + i]) << (8 * i);
    return value % (size + 8);
}

void CompareReads(const std::string& path, const ExactInput& block)
{
    FilePackSource file(std::fopen(path.c_str(), "rb"));
    MemoryPackSource memory(block.bytes(), block.size());
    if (file.Size() != memory.Size())
        __builtin_trap();
    for (size_t pick = 0; pick < 16; pick += 8)
    {
        const uint64_t offset = PickNumber(block.bytes(), block.size(), pick);
        const size_t count = static_cast<size_t>(PickNumber(block.bytes(), block.size(), pick + 4));
        std::unique_ptr<uint8_t[]> fromFile(new uint8_t[count]);
        std::unique_ptr<uint8_t[]> fromMemory(new uint8_t[count]);
        const bool fileRead = file.ReadAt(offset, fromFile.get(), count);
        const bool memoryRead = memory.ReadAt(offset, fromMemory.get(), count);
        if (fileRead != memoryRead ||
            (fileRead && count != 0 && std::memcmp(fromFile.get(), fromMemory.get(), count) != 0))
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TempFolder folder;
    const std::string path = folder / "fuzz.erp";
    const ExactInput block = ExactInput::Bytes(data, size);
    folder.Write("fuzz.erp", std::string(block.data(), size));
    CompareReads(path, block);

    if (!initRenderCoreWithoutRenderer())
        return 0;
    SinkPackHost host(folder.Path().c_str());
    TextRegistry texts;
    PackManager packs(&host, &texts, nullptr);
    packs.AddPack("fuzz")->loaded = 1;
    packs.ReadPackFile(path.c_str(), 0);
    packs.UnloadPack(0, true);
    packs.RemoveAllPacks();
    releaseRenderCore();
    return host.sum == 0xFFFFFFFFu ? 1 : 0;
}
