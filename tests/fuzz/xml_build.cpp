// XML builds through the XML build reader into a real World, then the entity_id fix-up: whatever the
// elements, attributes and values, nothing may crash or read outside the text.

#include "engine/world/entity.h"
#include "engine/world/xml_build_reader.h"
#include "fuzz/world_harness.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World* world = FuzzWorld::Get().world();
    if (world == nullptr)
        return 0;
    // A heap copy of exactly the input and its terminator, so that any read past it is caught.
    std::unique_ptr<char[]> text(new char[size + 1]);
    std::memcpy(text.get(), data, size);
    text[size] = '\0';
    FuzzWorld::Get().Reset();
    world->SetBuildReading(true);
    ReadXmlBuild(text.get(), world->GetRoot());
    world->SetBuildReading(false);
    world->ResolveEntityIds();
    return 0;
}
