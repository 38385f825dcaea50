#pragma once

// The pack manager of CoreRender: the pack list, the ".erp" reader, counted loads and unloads, variants and
// the folder fallback. All file input for game resources goes through it: it adds each resource by type and
// name, sets its PackType and pack ids and hands its bytes to the render core.

#include "engine/host/base/engine_string.h"
#include "engine/host/services/packs/pack.h"
#include "engine/host/services/packs/pack_source.h"
#include "engine/host/services/packs/sample_stopper.h"
#include "engine/host/services/world_services.h"
#include "engine/render/api/render_api.h"

#include <cstdint>
#include <memory>
#include <vector>

class TextRegistry;
struct PackFileEntry;

// The pack id of "core.erp" and "core2.erp". It names no list entry, so nothing ever unloads the core
// resources.
constexpr int CORE_PACK_ID = 253;
constexpr uint32_t MAX_PACKS = 255;
constexpr uint32_t PACK_NONE = 0x0FFFFFFF;

class PackManager
{
  public:
    // world answers the folders, the entity memberships, the texts parse and event 9; samples (may be null)
    // stops a sample before it is unloaded. Both are observed, not owned.
    PackManager(WorldServices* world, TextRegistry* texts, SampleStopper* samples);
    ~PackManager();

    PackManager(const PackManager&) = delete;
    PackManager& operator=(const PackManager&) = delete;

    // Appends a pack; null or "" names it "Noname"; null when 255 packs exist.
    Pack* AddPack(const char* name);
    // The first pack of exactly that name (case-sensitive); PACK_NONE when none.
    uint32_t FindPack(const char* name) const;
    Pack* GetPack(uint32_t index) const;
    uint32_t GetPackCount() const { return static_cast<uint32_t>(packs_.size()); }

    // Reads one ".erp" file and marks every resource in it with the pack id. False when the file is missing
    // or has no readable directory; an entry that is damaged is skipped, the rest loads. A pack that cannot
    // be opened or read whole writes one engine log line naming the file and the cause (for a pack of the
    // list loaded by LoadPack, once: not again at its later loads while the fault stays the same).
    bool ReadPackFile(const char* path, int pack_id);
    // The same over any byte source; path is what streamed entries record as their file.
    bool ReadPack(PackSource& source, const char* path, int pack_id);
    // The log line of the last pack read if that pack could not be opened or read whole; empty when it was.
    const EngineString& GetLastPackFault() const { return last_pack_fault_; }

    // Loads the pack's resources once (its file, else its folders) and, unless do_not_count, counts the
    // request. A pack loaded from folders in which some of its resources have no file names them in one
    // engine log line, the first time.
    void LoadPack(uint32_t index, bool do_not_count);
    // Counts a request down, or unloads the resources no other loaded pack holds.
    void UnloadPack(uint32_t index, bool force);
    // After a build is read: one engine log line for each pack that resources name and the build does not
    // declare (a pack that a resource or an entity only names, or a pack id past the list), naming the pack
    // and the first of those resources. Their data comes from nowhere the build says.
    void NoteUndeclaredPacks() const;
    // Removes the pack from the list and renumbers the later packs in resources and entities.
    void RemovePack(uint32_t index);
    // RemovePack of pack 0 until none is left.
    void RemoveAllPacks();

    void UnloadResource(ResourceHandle res);
    void LoadResourceFromFolder(ResourceHandle res);

    // World::SetPackVariant: a pack whose name begins with match is first looked for as prefix + its name.
    void SetPackVariant(const EngineString& match, const EngineString& prefix);
    const EngineString& GetPackVariantMatch() const { return variant_match_; }
    const EngineString& GetPackVariantPrefix() const { return variant_prefix_; }
    // Set by the build reader: packs then load from folders only.
    void SetIgnorePackFiles(bool ignore) { ignore_pack_files_ = ignore; }
    bool GetIgnorePackFiles() const { return ignore_pack_files_; }

  private:
    // The block that entries are read into, kept for the whole pack (pack_reader.cpp).
    struct EntryBlock;
    // The directory's first usable entries, read in order; the entries that could not be read are counted in
    // skipped and the first of them told in first_fault (when it is still empty). A template on the source,
    // so that a file's window is asked for each entry without a virtual call (pack_reader.cpp).
    template <class Source>
    void ReadEntries(Source& source, const char* path, int pack_id, uint8_t* directory, uint64_t usable,
                     uint64_t& skipped, EngineString& first_fault);
    // name_id: HashName of the entry's name.
    // Why the entry could not be read (its data or its resource), or null when it was read or is unused.
    template <class Source>
    const char* ReadEntry(Source& source, const char* path, int pack_id, const PackFileEntry& entry,
                          uint32_t name_id, EntryBlock& block);
    // ReadPackFile and ReadPack without the log line: the fault is only kept.
    bool ReadPackFileUntold(const char* path, int pack_id);
    bool ReadPackUntold(PackSource& source, const char* path, int pack_id);
    // Keeps the line of the pack's fault.
    void NotePackFault(const char* path, const EngineString& cause);
    // Writes the kept fault line, if any; for a pack of the list only when it is not the one told last.
    void TellPackFault(Pack* pack);
    bool ReadPackOfName(Pack& pack);
    // LoadResourceFromFolder; false when there was no file to read (the resource is then loaded with no
    // data).
    bool LoadFromFolder(ResourceHandle res);
    bool IsHeldElsewhere(ResourceHandle res, uint32_t index) const;
    void UnloadPass(uint32_t index, bool skip_texts);
    // The resource's pack ids whose pack is listed and loaded: the pack list a texts parse runs with.
    std::vector<uint8_t> LoadedPacksOf(ResourceHandle res) const;
    bool IsListedAndLoaded(int pack_id) const;

    WorldServices* world_;
    TextRegistry* texts_;
    SampleStopper* samples_;
    std::vector<std::unique_ptr<Pack>> packs_;
    EngineString variant_match_;
    EngineString variant_prefix_;
    bool ignore_pack_files_;
    EngineString last_pack_fault_;
};
