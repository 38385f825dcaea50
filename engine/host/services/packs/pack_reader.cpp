// The ".erp" reader of the pack manager. Pack files come from outside: the directory is checked against the
// file's size before it is read, and each entry's data before its bytes are, so that a truncated or damaged
// pack still delivers every sound entry and never reads outside the file.

#include "engine/host/base/byte_cursor.h"
#include "engine/host/base/engine_log.h"
#include "engine/host/base/name_id.h"
#include "engine/host/base/path_helpers.h"
#include "engine/host/services/packs/memory_poisoning.h"
#include "engine/host/services/packs/pack_file_entry.h"
#include "engine/host/services/packs/pack_manager.h"
#include "engine/host/services/packs/streamed_entry.h"
#include "platform/large_block.h"
#include "platform/path.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

// The render core copies what it keeps of a block before loadResource returns, so one block serves every
// entry of a pack that the source does not lend: a fresh block for each entry would cost an allocation and,
// for large entries, a page fault for every page, each time. It grows to the largest such entry and is never
// cleared: each read fills it.
// Under AddressSanitizer the bytes past the entry are marked unreadable, so a reader that reads past its
// block is still caught.
struct PackManager::EntryBlock
{
    struct Free
    {
        void operator()(char* block) const { platform::FreeLargeBlock(block); }
    };
    std::unique_ptr<char, Free> bytes;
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
            bytes.reset(platform::AllocateLargeBlock(n));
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

namespace
{

struct EntryGroup
{
    static constexpr uint64_t kSize = 16;
    PackFileEntry entries[kSize];
    uint32_t name_ids[kSize];
    size_t count = 0;
};

// The entries of the directory from first on (none past usable) with their name ids, whose index entries
// are asked into the cache, and the directory's bytes of the group after them too: between two groups the
// entries' data streams through the cache and would push them out. The index entries are asked for a group
// ahead: far enough for the fetches to arrive, near enough that the data read meanwhile leaves them in the
// cache.
void DecodeGroup(uint8_t* directory, uint64_t usable, uint64_t first, EntryGroup& group)
{
    group.count = first < usable ? static_cast<size_t>(std::min(usable - first, EntryGroup::kSize)) : 0;
    const char* names[EntryGroup::kSize];
    size_t lengths[EntryGroup::kSize];
    for (size_t k = 0; k < group.count; ++k)
    {
        DecodePackFileEntry(directory + (first + k) * PACK_ENTRY_SIZE, group.entries[k]);
        names[k] = group.entries[k].name;
        lengths[k] = group.entries[k].name_length;
    }
    static_assert(PACK_NAME_FIELD == NAME_FIELD_BYTES, "entry names are hashed in their fields");
    HashNameFields(names, lengths, group.name_ids, group.count);
    expectResourceLookups(group.name_ids, group.count);
    const uint64_t next = first + EntryGroup::kSize;
    if (next < usable)
    {
        const uint64_t end = std::min(usable, next + EntryGroup::kSize) * PACK_ENTRY_SIZE;
        for (uint64_t at = next * PACK_ENTRY_SIZE; at < end; at += 64)
        {
            __builtin_prefetch(directory + at);
        }
    }
}

} // namespace

void PackManager::NotePackFault(const char* path, const EngineString& cause)
{
    last_pack_fault_ = EngineString::Format("PackResources: '%s' %s", ShownPath(path).CStr(), cause.CStr());
}

void PackManager::TellPackFault(Pack* pack)
{
    if (last_pack_fault_.IsEmpty())
    {
        return;
    }
    if (pack != nullptr)
    {
        if (pack->told_fault == last_pack_fault_)
        {
            return;
        }
        pack->told_fault = last_pack_fault_;
    }
    EngineLog(-1, "%s", last_pack_fault_.CStr());
}

bool PackManager::ReadPackFile(const char* path, int pack_id)
{
    const bool read = ReadPackFileUntold(path, pack_id);
    TellPackFault(nullptr);
    return read;
}

bool PackManager::ReadPack(PackSource& source, const char* path, int pack_id)
{
    const bool read = ReadPackUntold(source, path, pack_id);
    TellPackFault(nullptr);
    return read;
}

bool PackManager::ReadPackFileUntold(const char* path, int pack_id)
{
    last_pack_fault_ = "";
    if (path == nullptr || path[0] == '\0')
    {
        return false;
    }
    errno = 0;
    FILE* file = platform::OpenFile(path, "rb");
    if (file == nullptr)
    {
        NotePackFault(path, EngineString::Format("cannot be opened: %s",
                                                 errno != 0 ? std::strerror(errno) : "it is no file"));
        return false;
    }
    FilePackSource source(file);
    return ReadPackUntold(source, path, pack_id);
}

template <class Source>
void PackManager::ReadEntries(Source& source, const char* path, int pack_id, uint8_t* directory,
                              uint64_t usable, uint64_t& skipped, EngineString& first_fault)
{
    // Entries are decoded a group at a time and their names hashed side by side; each id then serves the
    // look-up, the duplicate check and the index of a new resource. The next group is decoded before the
    // current one is read and its index entries fetched meanwhile: the look-ups land all over the index, and
    // would otherwise each wait on memory while the entries' data streams through the cache.
    EntryGroup groups[2];
    EntryBlock block;
    DecodeGroup(directory, usable, 0, groups[0]);
    for (uint64_t first = 0, current = 0; first < usable; first += EntryGroup::kSize, current ^= 1)
    {
        EntryGroup& group = groups[current];
        DecodeGroup(directory, usable, first + EntryGroup::kSize, groups[current ^ 1]);
        for (size_t k = 0; k < group.count; ++k)
        {
            const PackFileEntry& entry = group.entries[k];
            const char* fault = ReadEntry(source, path, pack_id, entry, group.name_ids[k], block);
            if (fault != nullptr && skipped++ == 0 && first_fault.IsEmpty())
            {
                first_fault = EngineString::Format("entry '%s' (type %d) skipped: %s", entry.name,
                                                   static_cast<int>(entry.type), fault);
            }
        }
    }
}

bool PackManager::ReadPackUntold(PackSource& source, const char* path, int pack_id)
{
    last_pack_fault_ = "";
    uint8_t count_bytes[PACK_COUNT_SIZE];
    if (!source.ReadAt(0, count_bytes, sizeof count_bytes))
    {
        NotePackFault(path, "is damaged: it is too short for its entry count");
        return false;
    }
    const uint32_t count = formats::ByteCursor(count_bytes, sizeof count_bytes).readU32();
    EngineLog(0, "PackResources %d", static_cast<int>(count));
    // Only the entries that lie inside the file are read. What the pack lost is told in one line, by its
    // first fault and the number of entries skipped.
    const uint64_t room = (source.Size() - PACK_COUNT_SIZE) / PACK_ENTRY_SIZE;
    const uint64_t usable = count < room ? count : room;
    EngineString first_fault;
    if (usable < count)
    {
        first_fault = EngineString::Format("its directory holds %llu of its %u entries",
                                           static_cast<unsigned long long>(usable), count);
    }
    // Not zero-filled: the read fills every byte.
    const size_t directory_size = static_cast<size_t>(usable * PACK_ENTRY_SIZE);
    std::unique_ptr<uint8_t[]> directory(new (std::nothrow) uint8_t[directory_size]);
    if (directory == nullptr && directory_size != 0)
    {
        NotePackFault(path, "cannot be read: out of memory for its directory");
        return false;
    }
    if (directory_size != 0 && !source.ReadAt(PACK_COUNT_SIZE, directory.get(), directory_size))
    {
        NotePackFault(path, "cannot be read: its directory does not read");
        return false;
    }
    uint64_t skipped = 0;
    // Every entry may be a new resource: room for them all at once.
    reserveResources(usable < INT_MAX ? static_cast<int>(usable) : INT_MAX);
    if (FilePackSource* file = dynamic_cast<FilePackSource*>(&source))
        ReadEntries(*file, path, pack_id, directory.get(), usable, skipped, first_fault);
    else
        ReadEntries(source, path, pack_id, directory.get(), usable, skipped, first_fault);
    if (!first_fault.IsEmpty())
    {
        NotePackFault(
            path, EngineString::Format("is damaged: %s; %llu of %u entries skipped", first_fault.CStr(),
                                       static_cast<unsigned long long>(skipped + (count - usable)), count));
    }
    return true;
}

template <class Source>
const char* PackManager::ReadEntry(Source& source, const char* path, int pack_id, const PackFileEntry& entry,
                                   uint32_t name_id, EntryBlock& block)
{
    if (entry.in_use == 0)
    {
        return nullptr;
    }
    // A small entry of data that the source lends is taken before its resource is found, so that a new
    // resource is made and loaded in one call; any other is read only once its resource is known to need it.
    const size_t size = static_cast<size_t>(entry.size);
    char* early = nullptr;
    if (size <= FilePackSource::kLargestWindowRead && entry.type != RESOURCE_EFI &&
        entry.type != RESOURCE_ETE)
        early = source.LendAt(entry.offset, size);
    // What a source lends lies inside it, and a small entry's size fits the readers' int: only the data of
    // an entry that was not lent needs checking against the file.
    if (early == nullptr)
    {
        if (const char* fault = CheckPackEntryData(entry, source.Size()))
        {
            EngineLog(0, "PackResources: entry '%s' skipped: %s", entry.name, fault);
            return fault;
        }
    }
    PackEntryData early_data{early, static_cast<int>(size + 1), pack_id};
    char early_after = '\0';
    if (early != nullptr)
    {
        early_after = early[size];
        early[size] = '\0';
    }
    // The look-up, the duplicate check and the index of a new resource all take the one id.
    bool loaded = false;
    bool ready = false;
    const char* shared_with = nullptr;
    const ResourceHandle res = addPackEntryResource(
        entry.type, entry.name, entry.name_length, entry.name_has_colon, name_id, entry.pack_type, &loaded,
        &ready, &shared_with, early != nullptr ? &early_data : nullptr);
    if (early != nullptr)
        early[size] = early_after;
    if (shared_with != nullptr)
    {
        // Both load; whatever finds resources by id alone finds the first of them.
        EngineLog(-1, "PackResources: '%s' and '%s' share the name id %08x", shared_with, entry.name,
                  name_id);
    }
    // Asked first: the line is for every entry, and off at the usual levels.
    if (GetLogLevel(LOG_CHANNEL_ENGINE) >= 2)
        EngineLog(2, ">>Pack<< [%d] %s", loaded ? 1 : 0, entry.name);
    if (res == 0)
    {
        EngineLog(0, "PackResources: entry '%s' of type %d skipped: no such resource", entry.name,
                  entry.type);
        return "no such resource";
    }
    if (!ready)
    {
        if (early != nullptr)
        {
            // Loaded with the pack id by the call above.
            return nullptr;
        }
        if (entry.type == RESOURCE_EFI)
        {
            // Streamed: the film player reads the data from the pack file itself.
            RecordStreamedEntry(res, entry.offset, path);
            loadResource(res, nullptr, 0);
        }
        else
        {
            // One NUL after the data, counted in the size the render core gets. An entry that the source
            // lends is read where the source holds it, the byte after it standing in for the NUL meanwhile;
            // any other is read into the pack's block.
            char* data = source.LendAt(entry.offset, size);
            const bool lent = data != nullptr;
            if (!lent)
            {
                data = block.Room(size + 1);
                if (data == nullptr)
                {
                    EngineLog(0, "PackResources: entry '%s' skipped: out of memory", entry.name);
                    return "out of memory";
                }
                if (!source.ReadAt(entry.offset, data, size))
                {
                    EngineLog(0, "PackResources: entry '%s' skipped: short read", entry.name);
                    return "short read";
                }
            }
            const char after = data[size];
            data[size] = '\0';
            if (entry.type != RESOURCE_ETE)
            {
                // The load and the pack id in one call.
                loadPackEntryResource(res, data, static_cast<int>(size + 1), pack_id);
                data[size] = after;
                return nullptr;
            }
            world_->ParseTexts(data, size, res, LoadedPacksOf(res));
            setResourceLoadState(res, true, true);
            data[size] = after;
        }
    }
    addResourcePack(res, pack_id);
    return nullptr;
}
