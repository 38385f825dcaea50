// Save games from any bytes: the listing's header reader and the whole-save check on an exact copy of the
// input, then the file through the save listing and World::LoadGame into a running World with a small game.
// Whatever the file claims, no read may leave its bytes, nothing may crash, and a refused file changes
// nothing.

#include "engine/world/save_header.h"
#include "fuzz/exact_input.h"
#include "fuzz/world_harness.h"
#include "world/save_test_build.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace
{

// The game's folder in engine form, once the game is loaded and running.
const std::string& GameFolder(World* world)
{
    static const std::string& folder = [world]() -> const std::string&
    {
        std::filesystem::create_directory("saves");
        if (std::FILE* file = std::fopen("Game.eb5", "wb"))
        {
            std::fputs(SAVE_TEST_BUILD, file);
            std::fclose(file);
        }
        world->LoadBuild((FuzzWorld::Get().folder() + "\\Game.eb5").c_str());
        world->Play(false);
        return FuzzWorld::Get().folder();
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World* world = FuzzWorld::Get().world();
    if (world == nullptr)
        return 0;
    const std::string& folder = GameFolder(world);
    const ExactInput input = ExactInput::Bytes(data, size);
    SaveHeaderSummary header;
    ReadSaveHeader(input.bytes(), size, &header);
    IsWholeSaveStream(input.bytes(), static_cast<uint32_t>(size));
    if (std::FILE* file = std::fopen("saves/Fuzz.egs", "wb"))
    {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    world->ListGameSaves(0, 4);
    world->LoadGame((folder + "\\saves\\Fuzz.egs").c_str());
    return 0;
}
