#include "host_core/core_fixture.h"

#include <cstdlib>

void CoreFixture::RestartInScratchFolder(const std::string& prepare, int shader_level)
{
    delete world_;
    world_ = nullptr;
    ASSERT_EQ(std::system(prepare.c_str()), 0) << prepare;
    world_ = new World(nullptr, 320, 240, shader_level, folder_.c_str(), "DataPC", 1, "packs/Loading.eim");
}
