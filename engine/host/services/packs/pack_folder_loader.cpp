// Single resources: loading one from its loose file below the data folder, and unloading one.

#include "engine/host/base/engine_log.h"
#include "engine/host/base/path_helpers.h"
#include "engine/host/services/packs/pack_manager.h"
#include "engine/host/services/packs/pack_paths.h"
#include "engine/host/services/texts/text_registry.h"
#include "platform/read_whole_file.h"

#include <climits>
#include <memory>

void PackManager::LoadResourceFromFolder(ResourceHandle res)
{
    LoadFromFolder(res);
}

bool PackManager::LoadFromFolder(ResourceHandle res)
{
    if (res == 0)
    {
        return false;
    }
    const int type = getResourceType(res);
    const EngineString name = getResourceName(res);
    const EngineString base = world_->GetBaseFolder();
    const EngineString data_folder = world_->GetDataFolder();
    const char* folder = PackFolderName(getResourcePackType(res), type);
    const EngineString path =
        folder[0] != '\0'
            ? EngineString::Format("%s\\%s\\%s\\%s", base.CStr(), data_folder.CStr(), folder, name.CStr())
            : EngineString::Format("%s\\%s\\%s", base.CStr(), data_folder.CStr(), name.CStr());
    const bool contained = IsContainedName(name.CStr());
    if (!contained)
    {
        EngineLog(0, "Resource name '%s' leaves the data folder: not read", name.CStr());
    }
    size_t size = 0;
    // Read-only, texts too: nothing here writes to the data folder.
    std::unique_ptr<char[]> data = contained ? platform::ReadWholeFile(path.CStr(), &size) : nullptr;
    const bool found = data != nullptr;
    if (data != nullptr && type == RESOURCE_ETE)
    {
        world_->ParseTexts(data.get(), size, res, LoadedPacksOf(res));
        setResourceLoadState(res, true, true);
        data.reset();
    }
    if (data != nullptr && size >= static_cast<size_t>(INT_MAX))
    {
        EngineLog(0, "Resource file '%s' is too large", ShownPath(path.CStr()).CStr());
        data.reset();
    }
    // The file as it lies on this system; asked first, as the line is for every resource and off at the usual
    // levels.
    if (GetLogLevel(LOG_CHANNEL_ENGINE) >= 2)
        EngineLog(2, ">>Dir<< %s", ShownPath(path.CStr()).CStr());
    if (data != nullptr)
    {
        loadResource(res, data.get(), static_cast<int>(size + 1));
    }
    else
    {
        // The resource keeps its default content; the render core warns.
        loadResource(res, nullptr, 0);
    }
    return found;
}

void PackManager::UnloadResource(ResourceHandle res)
{
    if (res == 0)
    {
        return;
    }
    EngineLog(2, ">>Unload<< %s", getResourceName(res));
    const int type = getResourceType(res);
    if (type == RESOURCE_ESA && samples_ != nullptr && getResourceData(res, ESA_PARAM_PCM) != nullptr)
    {
        samples_->StopSample(res);
    }
    unloadResource(res);
    if (type == RESOURCE_ETE && texts_ != nullptr)
    {
        texts_->PrunePacks([this](uint32_t pack_id)
                           { return pack_id < packs_.size() && !packs_[pack_id]->loaded; });
    }
}
