/*
 * Maps pack and resource types to the folders of loose files, and builds the paths of pack files.
 */
#include "engine/host/services/packs/pack_paths.h"

#include "engine/render/api/render_api.h"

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
    case 17:
        // This pack type is shared by several kinds of resource, so the resource type picks the
        // folder; for the other pack types it is ignored.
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
