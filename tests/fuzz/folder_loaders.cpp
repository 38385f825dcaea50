// The two readers of loose resource files: the render core's loadResourcesFromDirectories and the pack
// manager's folder loader. The input is a type byte, a pack-type byte, the resource's name up to a NUL, and
// then the file's bytes, which are written to "Thing.bin" in the folder the pack manager looks in for that
// pair. A file lies beside the data folder too; no name may read it, nor any other file outside the folders:
// every loaded resource must have a name that stays inside.

#include "engine/host/base/path_helpers.h"
#include "engine/host/services/packs/pack_manager.h"
#include "engine/host/services/packs/pack_paths.h"
#include "engine/host/services/texts/text_registry.h"
#include "engine/render/api/render_api.h"
#include "engine/render/api/render_core.h"
#include "tests/fuzz/sink_pack_host.h"
#include "tests/platform/temp_folder.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace
{

const int kTypes[] = {RESOURCE_SCENE_GRAPH, RESOURCE_GEOMETRY, RESOURCE_ANIMATION, RESOURCE_MATERIAL,
                      RESOURCE_CODE,        RESOURCE_SHADER,   RESOURCE_TEXTURE,   RESOURCE_PARTICLE_EFFECT,
                      RESOURCE_PIPELINE,    RESOURCE_EIA,      RESOURCE_ESA,       RESOURCE_EFO,
                      RESOURCE_ETE,         RESOURCE_EFI};
const int kPackTypes[] = {0, 10, 12, 13, 14, 17};

template <typename T, size_t N> T Pick(const T (&table)[N], uint8_t byte)
{
    return table[byte % N];
}

// No resource may be loaded under a name that leaves the folders: such a file was read from outside.
void CheckLoadedNames()
{
    for (ResourceHandle res = getNextResource(0); res != 0; res = getNextResource(res))
    {
        if (isResourceLoaded(res) && !IsContainedName(getResourceName(res)))
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TempFolder folder;
    static const bool planted = (folder.Write("secret.bin", "<Secret/>"), true);
    (void)planted;
    if (size < 2)
        return 0;
    const int type = Pick(kTypes, data[0]);
    const int packType = Pick(kPackTypes, data[1]);
    const char* rest = reinterpret_cast<const char*>(data + 2);
    const size_t restSize = size - 2;
    const char* nul = static_cast<const char*>(std::memchr(rest, '\0', restSize));
    const std::string name(rest, nul != nullptr ? static_cast<size_t>(nul - rest) : restSize);
    const std::string content = nul != nullptr ? std::string(nul + 1, rest + restSize) : std::string();

    const std::string sub = PackFolderName(packType, type);
    const std::string data_folder = "DataPC" + (sub.empty() ? "" : "/" + sub);
    folder.Write(data_folder + "/Thing.bin", content);

    if (!initRenderCoreWithoutRenderer())
        return 0;
    setOption(1, 0.0f); // no messages
    SinkPackHost host(folder.Path().c_str());
    TextRegistry texts;
    {
        PackManager packs(&host, &texts, nullptr);
        const ResourceHandle res = addResource(type, name.c_str(), 0);
        if (res != 0)
        {
            setResourcePackType(res, static_cast<unsigned char>(packType));
            packs.LoadResourceFromFolder(res);
            CheckLoadedNames();
            packs.UnloadResource(res);
        }
        // The render core's loader takes every resource still unloaded, and those that loads name.
        const std::string folders = (folder / data_folder) + "|" + (folder / "DataPC");
        loadResourcesFromDirectories(folders.c_str());
        CheckLoadedNames();
    }
    releaseRenderCore();
    return host.sum == 0xFFFFFFFFu ? 1 : 0;
}
