#pragma once

// OpenAL's wave backend for a test program: the process writes its mix (mono, 22050 Hz, 16-bit, no limiter or
// dither) into a WAVE file named by an alsoft config file of its own. The backend and its config are read
// once, at OpenAL's first call in the process, so a program registers the environment before any:
//   ::testing::Environment* const g_wave = ::testing::AddGlobalTestEnvironment(new WaveBackend);

#include "platform/temp_folder.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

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

    // The mixed samples so far: the data after the file's "data" chunk header (the sizes in the header are
    // only written when the device closes).
    static std::vector<int16_t> MixedSamples()
    {
        std::ifstream in(OutputPath(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t data = bytes.find("data");
        std::vector<int16_t> samples;
        if (data == std::string::npos)
            return samples;
        for (size_t at = data + 8; at + 1 < bytes.size(); at += 2)
            samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) |
                                                   (static_cast<uint8_t>(bytes[at + 1]) << 8)));
        return samples;
    }

    // Gives the mix once done says it holds what the test waits for, or what it holds at the deadline. The
    // mixer's thread writes the file as it mixes: each write wakes the wait (an inotify event on the folder),
    // so the mix is read again only when it grew, never on a timer.
    static std::vector<int16_t> WaitForMix(const std::function<bool(const std::vector<int16_t>&)>& done,
                                           int seconds = 30)
    {
        const int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (watcher >= 0)
            inotify_add_watch(watcher, Folder().Path().c_str(), IN_MODIFY | IN_CREATE);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        std::vector<int16_t> mixed = MixedSamples();
        while (!done(mixed))
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (watcher < 0 || left.count() <= 0)
                break;
            pollfd event = {watcher, POLLIN, 0};
            if (poll(&event, 1, static_cast<int>(left.count())) <= 0)
                break;
            char drained[4096];
            while (read(watcher, drained, sizeof drained) > 0)
            {
            }
            mixed = MixedSamples();
        }
        if (watcher >= 0)
            close(watcher);
        return mixed;
    }

  private:
    static TempFolder& Folder()
    {
        static TempFolder folder;
        return folder;
    }
};
