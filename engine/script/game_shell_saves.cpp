// The shell's way to the World's save games and node files.

#include "engine/script/game_shell.h"

#include "engine/world/world.h"

#include <cstdio>
#include <cstring>

bool GameShell::SaveGame(int index, const char* title)
{
    return world_.SaveGameSave(index, title != nullptr ? title : "");
}

bool GameShell::LoadGameSlot(int slot)
{
    return world_.LoadGameSlot(slot);
}

void GameShell::LoadNodeFile(const EngineString& path)
{
    world_.LoadNode(path);
}

// Only the part after the last slash or backslash is scanned, and at most four characters of the
// number are read: "saves/Save0012.dat" gives 12, "Save12345" gives 1234. A null path or a name of
// another shape gives -1.
int32_t SaveNumberOfPath(const char* path)
{
    if (path == nullptr)
        return -1;
    const char* name = path;
    for (const char* c = path; *c != '\0'; ++c)
        if (*c == '\\' || *c == '/')
            name = c + 1;
    int number = 0;
    return std::sscanf(name, "Save%4d", &number) == 1 ? number : -1;
}
