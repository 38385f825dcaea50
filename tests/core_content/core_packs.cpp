/*
 * Locates the demo's data and the core packs under the build tree, and holds the tables of core
 * resources. The pack path is built on the data folder, which lies inside the base folder the host
 * class reports, so the folder names in both places must change together.
 */
#include "core_packs.h"

#include <fstream>
#include <iterator>

std::string CoreDataFolder()
{
    return std::string(VELMOTH_BINARY_DIR) + "/demo/DataPC";
}

std::string CorePackPath(const char* pack)
{
    return CoreDataFolder() + "/packs/" + pack + ".erp";
}

const CoreResource CORE_RESOURCES[21] = {
    {6, "shaders\\movie.esh"},
    {9, "pipelines\\nocamera.epi"},
    {4, "core\\font2.ema"},
    {7, "core\\NoResource.dds"},
    {7, "core\\NotLoaded.dds"},
    {4, "core\\Checker.ema"},
    {1, "core\\NoModel.emo"},
    {1, "core\\NotLoaded.emo"},
    {1, "core\\ProxyBox.emo"},
    {1, "core\\SpotBox.emo"},
    {6, "shaders\\proxy.esh"},
    {6, "shaders\\spot.esh"},
    {6, "shaders\\proxyWithShadow.esh"},
    {6, "shaders\\proxyVisible.esh"},
    {6, "shaders\\proxyVisibleWithShadow.esh"},
    {6, "shaders\\proxyLighting.esh"},
    {6, "shaders\\proxyLightingWithShadow.esh"},
    {7, "core\\ambientMap.eim"},
    {4, "materials\\proxy.ema"},
    {4, "materials\\spot.ema"},
    {4, "materials\\proxyWithShadow.ema"},
};

const CoreResource LOAD_SCREEN_RESOURCES[2] = {
    {9, "pipelines\\adventure.epi"},
    {6, "shaders\\overlay2.esh"},
};

EngineString QuietWorldServices::GetBaseFolder() const
{
    return (std::string(VELMOTH_BINARY_DIR) + "/demo").c_str();
}

// A file that can't be opened gives an empty string, just as an empty file does, so callers can't
// tell the two apart.
std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
