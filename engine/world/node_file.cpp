// Node files: the whole state of one entity subtree, written by the scripts and read back into the running
// world.

#include "engine/world/world.h"

#include "engine/host/base/engine_log.h"
#include "engine/world/build_reader.h"
#include "engine/world/build_writer.h"

#include <cstring>

EngineString World::MakeNodeFilePath(const char* file) const
{
    // A script names a file in the saves folder, never a place elsewhere on the disk.
    const bool plain = file != nullptr && file[0] != '\0' && std::strpbrk(file, "\\/:") == nullptr &&
                       std::strcmp(file, ".") != 0 && std::strcmp(file, "..") != 0;
    if (!plain)
    {
        EngineLog(0, "Node file name refused: %s", file != nullptr ? file : "");
        return EngineString();
    }
    return EngineString::Format("%s\\saves\\%s", base_folder_.CStr(), file);
}

bool World::SaveNode(EngineString path, Entity* entity)
{
    EngineLogOverlay(2, "SaveNode file: %s entity: %d", path.CStr(),
                     static_cast<int>(entity != nullptr ? entity->GetHandle() : 0));
    if (entity == nullptr)
    {
        return false;
    }
    BuildWriter writer(this);
    if (!writer.WriteNodeFile(path, entity, true, 0))
    {
        EngineLog(0, "SaveNode: cannot write %s", path.CStr());
        return false;
    }
    return true;
}

bool World::LoadNode(EngineString path)
{
    loading_ = true;
    BuildReader reader(this);
    const bool read = reader.ParseFileDirect(path);
    reader.Close();
    SettleAfterLoading();
    return read;
}
