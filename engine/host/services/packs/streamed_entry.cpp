/*
 * Stores a streamed entry's offset and pack path in its resource's parameters and reads them back.
 */
#include "engine/host/services/packs/streamed_entry.h"

#include <cstring>

void RecordStreamedEntry(ResourceHandle resource, uint32_t offset, const char* pack_path)
{
    int32_t bits = 0;
    // Offset 0x80000000 is stored as INT32_MIN; the cast in StreamedEntryOffset restores it.
    std::memcpy(&bits, &offset, sizeof bits);
    setResourceParami(resource, DATA_PARAM_VALUE, bits);
    setResourceParamstr(resource, DATA_PARAM_TEXT, pack_path);
}

uint32_t StreamedEntryOffset(ResourceHandle resource)
{
    return static_cast<uint32_t>(getResourceParami(resource, DATA_PARAM_VALUE));
}

const char* StreamedEntryPackPath(ResourceHandle resource)
{
    return getResourceParamstr(resource, DATA_PARAM_TEXT);
}
