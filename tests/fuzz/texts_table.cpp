// The comma-separated texts table into a text registry: whatever the quotes and rows, no read may leave the
// bytes, and every entry made must give twelve terminated columns.

#include "engine/world/texts_table.h"
#include "engine/host/base/engine_string.h"
#include "engine/host/services/texts/text_registry.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A heap copy of exactly the input's size, so that any read past it is caught.
    std::unique_ptr<char[]> block(new char[size]);
    std::memcpy(block.get(), data, size);
    TextRegistry texts;
    ReadTextsTable(block.get(), size, texts);
    size_t sum = 0;
    for (const char* key : {"K", "K.[0]", ".[0]"})
    {
        if (const TextEntry* entry = texts.FindText(HashName(key)))
        {
            for (int c = 0; c < TextEntry::COLUMN_COUNT; ++c)
                sum += std::strlen(entry->GetColumn(c));
        }
    }
    return sum == static_cast<size_t>(-1) ? 1 : 0;
}
