#pragma once

// OpenAL's wave backend for a test program: the process writes its mix (mono, 22050 Hz, 16-bit, no limiter or
// dither) into a WAVE file named by an alsoft config file of its own. The backend and its config are read
// once, at OpenAL's first call in the process, so a program registers the environment before any:
//   ::testing::Environment* const g_wave = ::testing::AddGlobalTestEnvironment(new WaveBackend);

#include "platform/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

class WaveBackend : public ::testing::Environment
{
  public:
    static const int RATE = 22050;

    void SetUp() override
    {
        const std::string config = Folder() / "alsoft.conf";
        std::ofstream out(config);
        out << "[general]\ndrivers = wave\nchannels = mono\nfrequency = " << RATE
            << "\nsample-type = int16\noutput-limiter = false\ndither = false\n\n[wave]\nfile = "
            << OutputPath() << "\n";
        out.close();
        setenv("ALSOFT_CONF", config.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    static std::string OutputPath() { return Folder() / "mix.wav"; }

  private:
    static TempFolder& Folder()
    {
        static TempFolder folder;
        return folder;
    }
};
