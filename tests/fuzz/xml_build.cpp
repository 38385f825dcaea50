// XML builds through the XML build reader into a real World, then the entity_id fix-up: whatever the
// elements, attributes and values, nothing may crash or read outside the text.

#include "engine/world/entity.h"
#include "engine/world/xml_build_reader.h"
#include "fuzz/world_harness.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World* world = FuzzWorld::Get().world();
    if (world == nullptr)
        return 0;
    // A heap copy of exactly the input and its terminator, so that any read past it is caught; every other
    // input goes the loader's way, in a buffer with the reader's tail that is read in place (its NULs kept,
    // the first one ending the text).
    const bool in_place = size % 2 == 0;
    std::unique_ptr<char[]> text(new char[size + 1 + (in_place ? kXmlBuildTail : 0)]());
    std::memcpy(text.get(), data, size);
    FuzzWorld::Get().Reset();
    world->SetBuildReading(true);
    if (in_place)
        ReadXmlBuildInPlace(std::move(text), size, world->GetRoot());
    else
        ReadXmlBuild(text.get(), world->GetRoot());
    world->SetBuildReading(false);
    world->ResolveEntityIds();
    return 0;
}
