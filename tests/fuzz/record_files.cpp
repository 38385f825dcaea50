// Record streams read straight from a file, as the engine reads a binary texts file (".ete", with its 12-byte
// header) and a script's node file, and the same bytes as the texts of a pack from an exact heap copy. The
// first byte picks the reader. A short read must end the parse: no field may keep a stale byte, nothing may
// crash or read past the copy.

#include "engine/host/base/engine_string.h"
#include "fuzz/exact_input.h"
#include "fuzz/world_harness.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

void WriteInput(const char* name, const uint8_t* data, size_t size)
{
    if (std::FILE* file = std::fopen(name, "wb"))
    {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World* world = FuzzWorld::Get().world();
    if (world == nullptr || size < 1)
        return 0;
    const uint8_t reader = data[0] % 3;
    ++data;
    --size;
    FuzzWorld::Get().Reset();
    if (reader == 0)
    {
        WriteInput("Fuzz.ete", data, size);
        world->LoadTexts(EngineString((FuzzWorld::Get().folder() + "\\Fuzz.ete").c_str()));
    }
    else if (reader == 1)
    {
        WriteInput("Fuzz.node", data, size);
        world->LoadNode(EngineString((FuzzWorld::Get().folder() + "\\Fuzz.node").c_str()));
    }
    else
    {
        const ExactInput block = ExactInput::Bytes(data, size);
        world->ParseTexts(block.data(), block.size(), 0, std::vector<uint8_t>{1, 2});
    }
    world->ResolveEntityIds();
    return 0;
}
