// Pack files through the pack manager's reader, into the real render core (without its renderer), then a
// forced unload of the pack. Whatever the directory claims, no read may leave the bytes, and every texts
// block handed on must end with its terminator.

#include "engine/host/packs/pack_host.h"
#include "engine/host/packs/pack_manager.h"
#include "engine/host/texts/text_registry.h"
#include "engine/render/api/render_api.h"
#include "engine/render/api/render_core.h"

#include <cstdint>
#include <vector>

namespace
{

class SinkHost : public PackHost
{
  public:
    EngineString GetBaseFolder() const override { return "fuzz"; }
    EngineString GetDataFolder() const override { return "DataPC"; }
    void PacksChanged() override {}
    void RemoveEntityPacks(uint32_t, const char*) override {}
    void ParseTexts(const char* data, size_t size, ResourceHandle, const std::vector<uint8_t>&) override
    {
        if (data[size] != '\0')
            __builtin_trap();
        for (size_t i = 0; i < size; i += 64)
            sum += static_cast<unsigned char>(data[i]);
    }
    void StopSample(ResourceHandle) override {}

    unsigned sum = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's size, so that any read past it is caught.
    std::vector<uint8_t> block(data, data + size);
    if (!initRenderCoreWithoutRenderer())
        return 0;
    SinkHost host;
    TextRegistry texts;
    PackManager packs(&host, &texts);
    packs.AddPack("fuzz")->loaded = 1;
    MemoryPackSource source(block.data(), block.size());
    packs.ReadPack(source, "fuzz.erp", 0);
    packs.UnloadPack(0, true);
    packs.RemoveAllPacks();
    releaseRenderCore();
    return host.sum == 0xFFFFFFFFu ? 1 : 0;
}
