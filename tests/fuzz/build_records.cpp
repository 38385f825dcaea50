// Build record streams through the reader's decoder, in plain and editor mode, from memory: whatever the
// counts claim, no read may leave the bytes, and every record decoded must encode back to as many bytes as
// it was read from (the decoded form keeps every field).

#include "engine/world/build_reader.h"
#include "engine/world/build_writer.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A heap copy of exactly the input's size, so that any read past it is caught.
    std::unique_ptr<uint8_t[]> block(new uint8_t[size]);
    std::memcpy(block.get(), data, size);
    for (uint8_t mode : {0, 1})
    {
        BuildReader reader;
        reader.SetMemory(block.get(), static_cast<uint32_t>(size));
        reader.SetEditorMode(mode);
        BuildRecord record;
        uint32_t start = reader.Tell();
        while (reader.ReadRecord(record))
        {
            const uint32_t end = reader.Tell();
            BuildWriter writer;
            writer.StartMemory(end - start);
            writer.WriteRecord(record, mode);
            if (writer.GetPosition() != end - start)
                __builtin_trap();
            start = end;
        }
    }
    return 0;
}
