#pragma once

// The hidden-window World of the world tests, restarted on demand with the scratch folder as its build folder
// (the data folder "DataPC" below it), as the engine starts on a build.

#include "engine/host/services/core_render.h"
#include "world/world_fixture.h"

#include <string>

class CoreFixture : public WorldFixture
{
  protected:
    CoreRender& Core() { return *world_->GetCore(); }

    // Runs the shell command in the scratch folder (to lay out DataPC), then makes a new World there.
    void RestartInScratchFolder(const std::string& prepare, int shader_level = 2, int use_pack_files = 1);
};
