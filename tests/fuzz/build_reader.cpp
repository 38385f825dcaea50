// Binary builds through the build reader into a real World, in plain and editor mode, then the entity_id
// fix-up: whatever the records claim or target, no read may leave the bytes and nothing may crash.

#include "engine/world/build_reader.h"
#include "fuzz/world_harness.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World* world = FuzzWorld::Get().world();
    if (world == nullptr || size < 1)
        return 0;
    // A heap copy of exactly the input's size (after the mode byte), so that any read past it is caught.
    const size_t stream_size = size - 1;
    std::unique_ptr<uint8_t[]> block(new uint8_t[stream_size ? stream_size : 1]);
    std::memcpy(block.get(), data + 1, stream_size);
    FuzzWorld::Get().Reset();
    world->SetBuildReading(true);
    BuildReader reader(world);
    reader.SetMemory(block.get(), static_cast<uint32_t>(stream_size));
    reader.SetEditorMode(data[0] & 1);
    reader.Parse();
    reader.Close();
    world->SetBuildReading(false);
    world->ResolveEntityIds();
    return 0;
}
