// Pack files through the pack manager's reader, into the real render core (without its renderer), then a
// forced unload of the pack. Whatever the directory claims, no read may leave the bytes, and every texts
// block handed on must end with its terminator.

#include "engine/host/services/packs/pack_manager.h"
#include "engine/host/services/texts/text_registry.h"
#include "engine/render/api/render_api.h"
#include "engine/render/api/render_core.h"
#include "tests/fuzz/exact_input.h"
#include "tests/fuzz/sink_pack_host.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ExactInput block = ExactInput::Bytes(data, size);
    if (!initRenderCoreWithoutRenderer())
        return 0;
    SinkPackHost host("fuzz");
    TextRegistry texts;
    PackManager packs(&host, &texts, nullptr);
    packs.AddPack("fuzz")->loaded = 1;
    MemoryPackSource source(block.bytes(), block.size());
    packs.ReadPack(source, "fuzz.erp", 0);
    packs.UnloadPack(0, true);
    packs.RemoveAllPacks();
    releaseRenderCore();
    return host.sum == 0xFFFFFFFFu ? 1 : 0;
}
