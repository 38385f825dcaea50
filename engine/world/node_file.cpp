// Node files: the whole state of one entity subtree, written by the scripts and read back into the running
// world.

#include "engine/world/world.h"

#include "engine/host/base/engine_log.h"
#include "engine/world/build_reader.h"
#include "engine/world/build_writer.h"

#include <cstring>

namespace
{

// Whether a file name below the saves folder stays inside it: each ".." must climb out of a folder that an
// earlier part of the name went into, and the name must end in a file, not in a separator, "." or "..".
bool StaysInsideTheSavesFolder(const char* file)
{
    int depth = 0;
    const char* part = file;
    for (;;)
    {
        const size_t length = std::strcspn(part, "\\/");
        const bool last = part[length] == '\0';
        const bool up = length == 2 && part[0] == '.' && part[1] == '.';
        const bool here = length == 0 || (length == 1 && part[0] == '.');
        if (last)
        {
            return !up && !here && depth >= 0;
        }
        depth += up ? -1 : here ? 0 : 1;
        if (depth < 0)
        {
            return false;
        }
        part += length + 1;
    }
}

} // namespace

EngineString World::MakeNodeFilePath(const char* file) const
{
    // A script names a file in the saves folder or in a folder below it, never a place elsewhere on the disk.
    if (file == nullptr || !StaysInsideTheSavesFolder(file))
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
