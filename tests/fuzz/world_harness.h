#pragma once

// One World for a fuzz target's whole run, on a hidden window's GL context (run under Xvfb), in a scratch
// folder. Reset() empties it the way a new build does (a build of nothing is loaded), so every input starts
// from the same world.

#include "engine/world/world.h"
#include "support/gl_test_window.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

class FuzzWorld
{
  public:
    static FuzzWorld& Get()
    {
        static FuzzWorld instance;
        return instance;
    }

    World* world() const { return world_; }

    void Reset()
    {
        if (world_ != nullptr)
        {
            world_->LoadBuild(empty_build_.c_str());
        }
    }

  private:
    FuzzWorld()
    {
        char folder[] = "/tmp/velmoth_fuzz_world_XXXXXX";
        if (mkdtemp(folder) == nullptr || chdir(folder) != 0)
        {
            return;
        }
        std::FILE* file = std::fopen("Empty.eb5", "wb");
        if (file != nullptr)
        {
            std::fputs("<Root/>", file);
            std::fclose(file);
        }
        empty_build_ = std::string(folder) + "/Empty.eb5";
        for (char& c : empty_build_)
        {
            c = c == '/' ? '\\' : c;
        }
        if (window_.ok())
        {
            world_ = new World(nullptr, 64, 64, 2, "", "DataPC", 1, "packs/Loading.eim");
        }
    }

    GlTestWindow window_;
    World* world_ = nullptr; // lives for the process: its end is the fuzzer's exit
    std::string empty_build_;
};
