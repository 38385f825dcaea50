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
    // The scratch folder in engine form ("\\" separators), where a target writes the files it reads back.
    const std::string& folder() const { return folder_; }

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
        folder_ = folder;
        for (char& c : folder_)
        {
            c = c == '/' ? '\\' : c;
        }
        empty_build_ = folder_ + "\\Empty.eb5";
        if (window_.ok())
        {
            world_ = new World(nullptr, 64, 64, 2, "", "DataPC", 1, "packs/Loading.eim");
        }
    }

    GlTestWindow window_;
    World* world_ = nullptr; // lives for the process: its end is the fuzzer's exit
    std::string folder_;
    std::string empty_build_;
};

// The World is made before the first input: its making (a GL context, the core resources, their shaders
// compiled by a software renderer) takes longer on a loaded machine than one input may, and libFuzzer
// times only the inputs. Inputs named relative to where the fuzzer started are made absolute first, since
// the World's scratch folder becomes the current one. (Each World target is one source file.)
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    for (int i = 1; i < *argc; ++i)
    {
        if ((*argv)[i][0] != '-')
        {
            if (char* full = realpath((*argv)[i], nullptr))
            {
                (*argv)[i] = full; // kept for the process, as libFuzzer keeps argv
            }
        }
    }
    FuzzWorld::Get();
    return 0;
}
