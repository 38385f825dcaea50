/*
 * Keeps the list of packs and decides when their resources are loaded and unloaded. A load tries
 * the pack's file, under its variant name first where one applies, and falls back to loose files
 * when no pack file could be read. An unload drops only resources that no other loaded pack holds.
 * A pack's index is both its position in the list and the id that resources carry, so removing one
 * renumbers the later packs in the list, resources and entities together.
 */
#include "engine/host/services/packs/pack_manager.h"

#include "engine/host/base/engine_log.h"
#include "engine/host/base/path_helpers.h"
#include "engine/host/services/packs/pack_paths.h"
#include "engine/host/services/texts/text_registry.h"

#include <map>

PackManager::PackManager(WorldServices* world, TextRegistry* texts, SampleStopper* samples)
    : world_(world), texts_(texts), samples_(samples), ignore_pack_files_(false)
{
}

PackManager::~PackManager() = default;

Pack* PackManager::AddPack(const char* name)
{
    // Indices run from 0 to 254, so each fits the uint8_t that LoadedPacksOf stores.
    if (packs_.size() >= MAX_PACKS)
    {
        return nullptr;
    }
    std::unique_ptr<Pack> pack = std::make_unique<Pack>();
    pack->name = name != nullptr && name[0] != '\0' ? name : "Noname";
    pack->index = static_cast<uint32_t>(packs_.size());
    packs_.push_back(std::move(pack));
    // The list holds pointers, so this address survives later additions; it ends when RemovePack
    // erases the pack.
    return packs_.back().get();
}

uint32_t PackManager::FindPack(const char* name) const
{
    for (const std::unique_ptr<Pack>& pack : packs_)
    {
        if (pack->name == name)
        {
            return pack->index;
        }
    }
    return PACK_NONE;
}

Pack* PackManager::GetPack(uint32_t index) const
{
    // PACK_NONE is past any possible list, so a failed FindPack can be passed on to LoadPack or
    // UnloadPack, which then do nothing.
    return index < packs_.size() ? packs_[index].get() : nullptr;
}

void PackManager::SetPackVariant(const EngineString& match, const EngineString& prefix)
{
    variant_match_ = match;
    variant_prefix_ = prefix;
}

bool PackManager::ReadPackOfName(Pack& pack)
{
    const char* name = pack.name.CStr();
    const int pack_id = static_cast<int>(pack.index);
    if (!IsContainedName(name))
    {
        EngineLog(0, "PackResources: pack name '%s' leaves the packs folder: not read", name);
        return false;
    }
    const EngineString base = world_->GetBaseFolder();
    const EngineString data = world_->GetDataFolder();
    // The match must sit at the very start of the name. With match "level" and prefix "hd_", pack
    // "level1" is first tried as "hd_level1".
    if (!variant_match_.IsEmpty() && name[0] != '\0' && !variant_prefix_.IsEmpty() &&
        StrStrNoCase(name, variant_match_.CStr()) == name)
    {
        // A variant is optional: only one that is there is read (and named in the log when it is damaged).
        const EngineString variant = EngineString::Format("%s%s", variant_prefix_.CStr(), name);
        const EngineString variant_path = PackFilePath(base, data, variant.CStr());
        // The joined name is checked again, as the prefix could lead out of the packs folder even
        // when the name does not.
        if (IsContainedName(variant.CStr()) && FileExists(variant_path))
        {
            const bool read = ReadPackFileUntold(variant_path.CStr(), pack_id);
            // Told before the plain file is tried, because the next read clears the kept fault.
            TellPackFault(&pack);
            // A variant with skipped entries still counts as read, so the plain file is tried only
            // when the variant could not be opened or its directory not read.
            if (read)
            {
                return true;
            }
        }
    }
    const bool read = ReadPackFileUntold(PackFilePath(base, data, name).CStr(), pack_id);
    TellPackFault(&pack);
    return read;
}

void PackManager::LoadPack(uint32_t index, bool do_not_count)
{
    Pack* pack = GetPack(index);
    if (pack == nullptr)
    {
        return;
    }
    if (pack->requests >= 0 && !pack->loaded)
    {
        // Set before reading: a texts resource that already names this pack is parsed with the ids
        // of loaded packs, and this one must be among them.
        pack->loaded = 1;
        bool read = false;
        if (pack->from_file && !ignore_pack_files_)
        {
            read = ReadPackOfName(*pack);
        }
        if (!read)
        {
            // Resources without a file show the render core's placeholders: the pack names them once, with
            // the first. A film is not counted: its player reads it from the films folder, not its resource.
            uint32_t missing = 0;
            ResourceHandle first_missing = 0;
            for (ResourceHandle res = getNextResource(0); res != 0; res = getNextResource(res))
            {
                // The order of the tests matters: LoadFromFolder runs for films too, and only then
                // are they left out of the count. With three files absent, missing ends at 3 and
                // first_missing keeps the first.
                if (isResourceInPack(res, static_cast<int>(index)) && !isResourceLoaded(res) &&
                    !LoadFromFolder(res) && getResourceType(res) != RESOURCE_EFI && missing++ == 0)
                {
                    first_missing = res;
                }
            }
            if (missing != 0 && !pack->told_missing)
            {
                pack->told_missing = 1;
                EngineLog(-1,
                          "PackResources: pack '%s' is read from its folders, which lack %u of its "
                          "resources (the first: '%s')",
                          pack->name.CStr(), missing, getResourceName(first_missing));
            }
            const EngineString folders = EngineString::Format("%s\\%s\\", world_->GetBaseFolder().CStr(),
                                                              world_->GetDataFolder().CStr());
            loadResourcesFromDirectories(folders.CStr());
        }
        world_->PacksChanged();
    }
    // Counted even when the pack was already loaded: after two counted loads from 0, the first
    // UnloadPack lowers 2 to 1 and the second unloads.
    if (!do_not_count)
    {
        ++pack->requests;
    }
}

bool PackManager::IsListedAndLoaded(int pack_id) const
{
    return pack_id >= 0 && static_cast<uint32_t>(pack_id) < packs_.size() && packs_[pack_id]->loaded;
}

// Whether a pack other than index keeps res in memory. A listed pack that is not loaded does not
// hold it.
bool PackManager::IsHeldElsewhere(ResourceHandle res, uint32_t index) const
{
    const int count = getResourcePackCount(res);
    for (int i = 0; i < count; ++i)
    {
        const int id = getResourcePack(res, i);
        if (static_cast<uint32_t>(id) == index)
        {
            continue;
        }
        // An id outside the list (the core packs' 253) is held by something that never unloads.
        if (id < 0 || static_cast<uint32_t>(id) >= packs_.size() || packs_[id]->loaded)
        {
            return true;
        }
    }
    return false;
}

std::vector<uint8_t> PackManager::LoadedPacksOf(ResourceHandle res) const
{
    std::vector<uint8_t> ids;
    const int count = getResourcePackCount(res);
    for (int i = 0; i < count; ++i)
    {
        const int id = getResourcePack(res, i);
        if (IsListedAndLoaded(id))
        {
            ids.push_back(static_cast<uint8_t>(id));
        }
    }
    return ids;
}

void PackManager::UnloadPass(uint32_t index, bool skip_texts)
{
    for (ResourceHandle res = getNextResource(0); res != 0; res = getNextResource(res))
    {
        if (!isResourceInPack(res, static_cast<int>(index)) || !isResourceLoaded(res))
        {
            // Skipping what is not loaded lets UnloadPack run this pass twice without unloading a
            // resource again.
            continue;
        }
        if (skip_texts && getResourceType(res) == RESOURCE_ETE)
        {
            continue;
        }
        if (!IsHeldElsewhere(res, index))
        {
            UnloadResource(res);
        }
    }
}

void PackManager::UnloadPack(uint32_t index, bool force)
{
    Pack* pack = GetPack(index);
    if (pack == nullptr)
    {
        return;
    }
    // Only the last counted request unloads. A pack at 0, loaded without counting, goes to -1 here
    // and stays loaded unless force is set.
    if (pack->requests != 1 && !force)
    {
        // Below 0 as well: a later counted load then only brings the count back up.
        --pack->requests;
        return;
    }
    // Cleared before the pass, since UnloadResource prunes the texts of packs that are not loaded
    // and must find this one among them.
    pack->loaded = 0;
    // A forced unload leaves the count as it was, so a later LoadPack reads the pack again if the
    // count is not negative.
    if (!force)
    {
        pack->requests = 0;
    }
    UnloadPass(index, false);
    world_->PacksChanged();
    releaseUnusedResources();
    UnloadPass(index, true);
    for (int round = 0; round < 2; ++round)
    {
        world_->PacksChanged();
        releaseUnusedResources();
    }
}

void PackManager::NoteUndeclaredPacks() const
{
    // For each pack id that names no declared pack: how many resources name it, and the first of them.
    struct Undeclared
    {
        uint32_t resources = 0;
        ResourceHandle first = 0;
    };
    // Ordered by id, so the log lines come out in ascending pack id.
    std::map<int, Undeclared> undeclared;
    for (ResourceHandle res = getNextResource(0); res != 0; res = getNextResource(res))
    {
        const int count = getResourcePackCount(res);
        for (int i = 0; i < count; ++i)
        {
            const int id = getResourcePack(res, i);
            const bool listed = id >= 0 && static_cast<uint32_t>(id) < packs_.size();
            // The listed test guards the access to packs_, as a resource may carry an id past the
            // list.
            if (id == CORE_PACK_ID || (listed && packs_[id]->declared))
            {
                continue;
            }
            Undeclared& pack = undeclared[id];
            if (pack.resources++ == 0)
            {
                pack.first = res;
            }
        }
    }
    for (const auto& [id, pack] : undeclared)
    {
        const bool listed = id >= 0 && static_cast<uint32_t>(id) < packs_.size();
        const EngineString name = listed ? EngineString::Format("pack '%s'", packs_[id]->name.CStr())
                                         : EngineString::Format("pack %d", id);
        EngineLog(-1, "PackResources: %s is not declared by the build, yet %u %s it (the first: '%s')",
                  name.CStr(), pack.resources, pack.resources == 1 ? "resource names" : "resources name",
                  getResourceName(pack.first));
    }
}

// Unloads nothing: resources only lose this id and have their later ones lowered. Removing pack 2
// of five turns ids 3 and 4 into 2 and 3, matching the positions after the erase.
void PackManager::RemovePack(uint32_t index)
{
    Pack* pack = GetPack(index);
    if (pack == nullptr)
    {
        return;
    }
    for (ResourceHandle res = getNextResource(0); res != 0; res = getNextResource(res))
    {
        const int at = findResourcePack(res, static_cast<int>(index));
        if (at != RESOURCE_PACK_NONE)
        {
            removeResourcePackAt(res, at);
        }
        // The core packs' id names no list entry and must stay as it is: lowered, it would come to name a
        // pack of the next build, whose unload would then take the core resources with it.
        const bool core = index < static_cast<uint32_t>(CORE_PACK_ID) && isResourceInPack(res, CORE_PACK_ID);
        renumberResourcePacks(res, static_cast<int>(index));
        if (core)
        {
            // The renumbering has just turned 253 into 252, so the core id is looked up there,
            // taken out and added again as 253.
            removeResourcePackAt(res, findResourcePack(res, CORE_PACK_ID - 1));
            addResourcePack(res, CORE_PACK_ID);
        }
    }
    // Comes before the erase, which destroys the pack and the name passed here.
    world_->RemoveEntityPacks(index, pack->name.CStr());
    for (uint32_t later = index + 1; later < packs_.size(); ++later)
    {
        --packs_[later]->index;
    }
    packs_.erase(packs_.begin() + index);
}

void PackManager::RemoveAllPacks()
{
    // Each removal moves the next pack to index 0, so the loop ends with an empty list.
    while (!packs_.empty())
    {
        RemovePack(0);
    }
}
