/*
 * Deletes the old World before the command lays out its folder, and clears the pointer because a
 * failed ASSERT returns early.
 */
#include "host_core/core_fixture.h"

#include <cstdlib>

void CoreFixture::RestartInScratchFolder(const std::string& prepare, int shader_level, int use_pack_files)
{
    delete world_;
    world_ = nullptr;
    ASSERT_EQ(std::system(prepare.c_str()), 0) << prepare;
    world_ = new World(nullptr, 320, 240, shader_level, folder_.Path().c_str(), "DataPC", use_pack_files,
                       "packs/Loading.eim");
}
