/*
 * Chooses the folder name for a resource's types, builds pack file paths and tests relative names
 * for parts that climb out.
 */
#include "engine/host/packs/pack_paths.h"

#include "engine/render/api/render_api.h"

#include <cstring>

const char* PackFolderName(int pack_type, int resource_type)
{
    switch (pack_type)
    {
    case 10:
        return "images";
    case 12:
    case 13:
        return "models";
    case 14:
        return "samples";
    // Several kinds of resource share this pack type, so only here does resource_type decide the
    // folder.
    case 17:
        switch (resource_type)
        {
        case RESOURCE_SCENE_GRAPH:
            return "particles";
        case RESOURCE_MATERIAL:
            return "materials";
        case RESOURCE_PIPELINE:
            return "pipelines";
        case RESOURCE_EFO:
            return "fonts";
        case RESOURCE_ETE:
            return "texts";
        default:
            return "";
        }
    default:
        return "";
    }
}

EngineString PackFilePath(const EngineString& base, const EngineString& data, const char* pack)
{
    return EngineString::Format("%s\\%s\\packs\\%s.erp", base.CStr(), data.CStr(), pack);
}

// Splits the name at either slash and refuses a ".." part: "a\..\b" fails, while "a..b" and an
// empty name pass.
bool IsContainedName(const char* name)
{
    if (name == nullptr || name[0] == '\\' || name[0] == '/')
    {
        return false;
    }
    const char* part = name;
    while (true)
    {
        const size_t length = std::strcspn(part, "\\/");
        if (length == 2 && part[0] == '.' && part[1] == '.')
        {
            return false;
        }
        // Tested after the ".." check, so that a name ending in ".." is refused as well.
        if (part[length] == '\0')
        {
            return true;
        }
        part += length + 1;
    }
}
