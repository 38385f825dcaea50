// The core resources: the second core pack, the placeholders, proxies, fonts and pipelines that the engine
// itself draws with, each held by one extra user reference for the whole run.

#include "engine/host/services/core_render.h"

#include "engine/host/base/engine_log.h"

#include <algorithm>

const CoreResourceName CORE_RESOURCE_NAMES[CORE_RESOURCE_COUNT] = {
    {RESOURCE_SHADER, "shaders\\movie.esh"},
    {RESOURCE_PIPELINE, "pipelines\\nocamera.epi"},
    {RESOURCE_MATERIAL, "core\\font2.ema"},
    {RESOURCE_TEXTURE, "core\\NoResource.dds"},
    {RESOURCE_TEXTURE, "core\\NotLoaded.dds"},
    {RESOURCE_MATERIAL, "core\\Checker.ema"},
    {RESOURCE_SCENE_GRAPH, "core\\NoModel.emo"},
    {RESOURCE_SCENE_GRAPH, "core\\NotLoaded.emo"},
    {RESOURCE_SCENE_GRAPH, "core\\ProxyBox.emo"},
    {RESOURCE_SCENE_GRAPH, "core\\SpotBox.emo"},
    {RESOURCE_SHADER, "shaders\\proxy.esh"},
    {RESOURCE_SHADER, "shaders\\spot.esh"},
    {RESOURCE_SHADER, "shaders\\proxyWithShadow.esh"},
    {RESOURCE_SHADER, "shaders\\proxyVisible.esh"},
    {RESOURCE_SHADER, "shaders\\proxyVisibleWithShadow.esh"},
    {RESOURCE_SHADER, "shaders\\proxyLighting.esh"},
    {RESOURCE_SHADER, "shaders\\proxyLightingWithShadow.esh"},
    {RESOURCE_TEXTURE, "core\\ambientMap.eim"},
    {RESOURCE_MATERIAL, "materials\\proxy.ema"},
    {RESOURCE_MATERIAL, "materials\\spot.ema"},
    {RESOURCE_MATERIAL, "materials\\proxyWithShadow.ema"},
    {RESOURCE_EFO, "fonts\\Velmoth.efo"},
};

namespace
{

// The PackType of fonts, under which the label kinds look them up.
const int CORE_FONT_PACK_TYPE = 17;

// Older core packs lack these three; they are added so that the spot drawing always finds them.
const CoreResource LATE_CORE_RESOURCES[] = {CORE_SPOT_MATERIAL, CORE_SPOT_SHADER, CORE_SPOT_BOX};

} // namespace

void CoreRender::LoadCoreResources(bool use_pack_files)
{
    if (!render_core_started_)
    {
        return; // nothing to load them into
    }
    if (use_pack_files)
    {
        ReadCorePack("core2");
        for (int i = 0; i < CORE_RESOURCE_COUNT; ++i)
        {
            core_resources_[i] = findResource(CORE_RESOURCE_NAMES[i].type, CORE_RESOURCE_NAMES[i].name);
            // A missing one is 0, which the render core refuses with its invalid-handle message.
            addResourceRef(core_resources_[i]);
        }
        for (CoreResource late : LATE_CORE_RESOURCES)
        {
            if (core_resources_[late] == 0)
            {
                core_resources_[late] =
                    addResource(CORE_RESOURCE_NAMES[late].type, CORE_RESOURCE_NAMES[late].name, 0);
                addResourceRef(core_resources_[late]);
            }
        }
        // A pack that reads whole may still not be the core pack (a name with a flipped byte, another game's
        // pack): without these the engine has nothing to draw its own text and models with.
        for (int i = 0; i < CORE_RESOURCE_COUNT; ++i)
        {
            if (core_resources_[i] == 0)
            {
                NoteMissingCoreResource("core2", CORE_RESOURCE_NAMES[i].name);
            }
        }
        NoteFailedCoreLoads("core2");
    }
    else
    {
        for (int i = 0; i < CORE_RESOURCE_COUNT; ++i)
        {
            core_resources_[i] = addResource(CORE_RESOURCE_NAMES[i].type, CORE_RESOURCE_NAMES[i].name, 0);
            addResourceRef(core_resources_[i]);
        }
        loadResourcesFromDirectories(DataFolders().CStr());
    }
    // Labels bind fonts through the lookup table, which otherwise holds only what a build lists.
    lookup_.FileLasting(core_resources_[CORE_LABEL_FONT], CORE_FONT_PACK_TYPE);
}

void CoreRender::NoteFailedCoreLoads(const char* pack)
{
    // The core pipeline and the overlay shader, which the first pack brings, then the table; each is looked
    // up, since the second pack's resources are not there yet when the first one is read.
    const CoreResourceName first_pack[] = {{RESOURCE_PIPELINE, "pipelines\\adventure.epi"},
                                           {RESOURCE_SHADER, "shaders\\overlay2.esh"}};
    for (const CoreResourceName& core : first_pack)
    {
        NoteFailedCoreLoad(pack, core);
    }
    for (const CoreResourceName& core : CORE_RESOURCE_NAMES)
    {
        NoteFailedCoreLoad(pack, core);
    }
}

void CoreRender::NoteFailedCoreLoad(const char* pack, const CoreResourceName& core)
{
    const ResourceHandle res = findResource(core.type, core.name);
    // Only what a core pack held: a resource that no pack brings and the folders lack is the pack's own
    // fault.
    if (res == 0 || !didResourceLoadFail(res) || !isResourceInPack(res, CORE_PACK_ID) ||
        std::find(failed_core_loads_.begin(), failed_core_loads_.end(), res) != failed_core_loads_.end())
    {
        return;
    }
    failed_core_loads_.push_back(res);
    const EngineString line =
        CorePackLine(pack, EngineString::Format("holds '%s', which did not load", core.name));
    if (res == core_pipeline_)
    {
        // Every camera draws through it: without it the game would play in a black window.
        NoteCorePackFault(line);
        return;
    }
    // The engine goes on without it (a film or the load screen shows black, a placeholder is missing).
    EngineLog(-1, "%s", line.CStr());
}

void CoreRender::ShowProxyModels(bool visible)
{
    const ResourceHandle shader = core_resources_[visible ? CORE_PROXY_VISIBLE_SHADER : CORE_PROXY_SHADER];
    setResourceParami(core_resources_[CORE_PROXY_MATERIAL], MATERIAL_PARAM_SHADER, shader);
}
