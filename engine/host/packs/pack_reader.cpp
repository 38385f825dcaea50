// The ".erp" reader of the pack manager. Pack files come from outside: the directory is checked against the
// file's size before it is read, and each entry's data before its bytes are, so that a truncated or damaged
// pack still delivers every sound entry and never reads outside the file.

#include "engine/host/base/byte_cursor.h"
#include "engine/host/base/engine_log.h"
#include "engine/host/packs/memory_poisoning.h"
#include "engine/host/packs/pack_file_entry.h"
#include "engine/host/packs/pack_manager.h"
#include "platform/path.h"

#include <climits>
#include <memory>
#include <new>
#include <vector>

// The render core copies what it keeps of a block before loadResource returns, so one block serves every
// entry of a pack: a fresh block for each entry would cost an allocation and, for large entries, a page
// fault for every page, each time. It grows to the largest entry and is never cleared: each read fills it.
// Under AddressSanitizer the bytes past the entry are marked unreadable, so a reader that reads past its
// block is still caught.
struct PackManager::EntryBlock
{
    std::unique_ptr<char[]> bytes;
    size_t size = 0;

    ~EntryBlock() { ASAN_UNPOISON_MEMORY_REGION(bytes.get(), size); }

    // Room for exactly n bytes; null when there is not the memory for it.
    char* Room(size_t n)
    {
        if (n > size)
        {
            ASAN_UNPOISON_MEMORY_REGION(bytes.get(), size);
            bytes.reset();
            size = 0;
            bytes.reset(new (std::nothrow) char[n]);
            if (bytes == nullptr)
            {
                return nullptr;
            }
            size = n;
        }
        ASAN_UNPOISON_MEMORY_REGION(bytes.get(), n);
        ASAN_POISON_MEMORY_REGION(bytes.get() + n, size - n);
        return bytes.get();
    }
};

bool PackManager::ReadPackFile(const char* path, int pack_id)
{
    if (path == nullptr || path[0] == '\0')
    {
        return false;
    }
    FILE* file = platform::OpenFile(path, "rb");
    if (file == nullptr)
    {
        return false;
    }
    FilePackSource source(file);
    return ReadPack(source, path, pack_id);
}

bool PackManager::ReadPack(PackSource& source, const char* path, int pack_id)
{
    uint8_t count_bytes[PACK_COUNT_SIZE];
    if (!source.ReadAt(0, count_bytes, sizeof count_bytes))
    {
        EngineLog(0, "PackResources: '%s' has no directory", path);
        return false;
    }
    const uint32_t count = formats::ByteCursor(count_bytes, sizeof count_bytes).readU32();
    EngineLog(0, "PackResources %d", static_cast<int>(count));
    // Only the entries that lie inside the file are read.
    const uint64_t room = (source.Size() - PACK_COUNT_SIZE) / PACK_ENTRY_SIZE;
    const uint64_t usable = count < room ? count : room;
    if (usable < count)
    {
        EngineLog(0, "PackResources: '%s' holds %llu of its %u entries", path,
                  static_cast<unsigned long long>(usable), count);
    }
    // Not zero-filled: the read fills every byte.
    const size_t directory_size = static_cast<size_t>(usable * PACK_ENTRY_SIZE);
    std::unique_ptr<uint8_t[]> directory(new (std::nothrow) uint8_t[directory_size]);
    if (directory == nullptr && directory_size != 0)
    {
        EngineLog(0, "PackResources: '%s' skipped: out of memory", path);
        return false;
    }
    if (directory_size != 0 && !source.ReadAt(PACK_COUNT_SIZE, directory.get(), directory_size))
    {
        EngineLog(0, "PackResources: '%s' has no directory", path);
        return false;
    }
    // Each name is hashed once, up front: the look-up of an entry's resource can then ask for its index entry a
    // few entries ahead, so that the entry's data streaming through the cache does not leave every look-up
    // waiting on memory. Most entries in use are resources not known yet: room for them all at once.
    std::vector<uint32_t> name_ids(static_cast<size_t>(usable), 0);
    uint64_t in_use = 0;
    for (uint64_t i = 0; i < usable; ++i)
    {
        const uint8_t* bytes = directory.get() + i * PACK_ENTRY_SIZE;
        if (formats::ByteCursor(bytes, PACK_ENTRY_SIZE).readU32() != 0)
        {
            name_ids[static_cast<size_t>(i)] = HashName(DecodePackFileEntry(bytes).name);
            ++in_use;
        }
    }
    reserveResources(in_use < INT_MAX ? static_cast<int>(in_use) : INT_MAX);
    const uint64_t kLookAhead = 8;
    EntryBlock block;
    for (uint64_t i = 0; i < usable; ++i)
    {
        if (i + kLookAhead < usable)
        {
            expectResourceLookup(name_ids[static_cast<size_t>(i + kLookAhead)]);
        }
        ReadEntry(source, path, pack_id, directory.get() + i * PACK_ENTRY_SIZE, name_ids[static_cast<size_t>(i)],
                  block);
    }
    return true;
}

bool PackManager::ReadEntry(PackSource& source, const char* path, int pack_id, const uint8_t* bytes,
                            uint32_t name_id, EntryBlock& block)
{
    const PackFileEntry entry = DecodePackFileEntry(bytes);
    if (entry.in_use == 0)
    {
        return false;
    }
    if (const char* fault = CheckPackEntryData(entry, source.Size()))
    {
        EngineLog(0, "PackResources: entry '%s' skipped: %s", entry.name, fault);
        return false;
    }
    // The look-up, the duplicate check and the index of a new resource all take the one id.
    ResourceHandle res = findResourceByHash(entry.type, name_id);
    if (res == 0)
    {
        res = addResourceWithHash(entry.type, entry.name, 0, name_id);
        if (res != 0)
        {
            // One class may serve two types (data and texts tables) and is made as the first: the entry says
            // which this one is.
            setResourceType(res, entry.type);
            setResourcePackType(res, entry.pack_type);
        }
    }
    EngineLog(2, ">>Pack<< [%d] %s", res != 0 && isResourceLoaded(res) ? 1 : 0, entry.name);
    if (res == 0)
    {
        EngineLog(0, "PackResources: entry '%s' of type %d skipped: no such resource", entry.name,
                  entry.type);
        return false;
    }
    if (!isResourceReady(res))
    {
        if (entry.type == RESOURCE_EFI)
        {
            // Streamed: the film player reads the data from the pack file itself.
            setResourceParami(res, DATA_PARAM_VALUE, static_cast<int>(entry.offset));
            setResourceParamstr(res, DATA_PARAM_TEXT, path);
            loadResource(res, nullptr, 0);
        }
        else
        {
            // One NUL after the data, counted in the size the render core gets. A small entry is read where
            // the source holds it, the byte after it standing in for the NUL meanwhile; a large one (or one
            // of a source that lends nothing) is read into the pack's block.
            const size_t size = static_cast<size_t>(entry.size);
            char* data = source.LendAt(entry.offset, size);
            const bool lent = data != nullptr;
            if (!lent)
            {
                data = block.Room(size + 1);
                if (data == nullptr)
                {
                    EngineLog(0, "PackResources: entry '%s' skipped: out of memory", entry.name);
                    return false;
                }
                if (!source.ReadAt(entry.offset, data, size))
                {
                    EngineLog(0, "PackResources: entry '%s' skipped: short read", entry.name);
                    return false;
                }
            }
            const char after = data[size];
            data[size] = '\0';
            if (entry.type == RESOURCE_ETE)
            {
                world_->ParseTexts(data, size, res, LoadedPacksOf(res));
                setResourceLoadState(res, true, true);
            }
            else
            {
                loadResource(res, data, static_cast<int>(size + 1));
            }
            data[size] = after;
        }
    }
    addResourcePack(res, pack_id);
    return true;
}
