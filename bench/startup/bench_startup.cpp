// The engine's start on the demo game against a bare window's (startup_bare_window): the time from the exec
// of each program to the moment it is ready, "world running" on the engine's trace (VELMOTH_TRACE=1 writes
// the run states on standard error) and "first frame" on the peer's standard output. Each program is ended
// once it is ready. Starting a program is the work of several processes (the X server, the GL driver's
// threads), so rounds are timed on the wall clock; they alternate between the two, and each side gives the
// median of its rounds.

#include "bench/bench_rounds.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

const int kRounds = 11;
const int kReadyTimeoutMs = 60000;

double WallSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Start
{
    const char* label;
    const char* program;
    const char* argument; // null for none
    const char* folder;   // where it runs
    int stream;           // the one it tells it is ready on: 1 standard output, 2 standard error
    const char* ready;    // the line's text
};

// Seconds from the exec to the ready line; exits the benchmark when the program ends or stays silent.
double TimeStart(const Start& start)
{
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        std::exit(1);
    const double begin = WallSeconds();
    const pid_t child = fork();
    if (child < 0)
        std::exit(1);
    if (child == 0)
    {
        dup2(pipe_ends[1], start.stream);
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        if (chdir(start.folder) != 0)
            _exit(127);
        execl(start.program, start.program, start.argument, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe_ends[1]);
    std::string seen;
    double ready = -1.0;
    char bytes[4096];
    while (ready < 0.0)
    {
        pollfd wait{pipe_ends[0], POLLIN, 0};
        if (poll(&wait, 1, kReadyTimeoutMs) <= 0)
            break;
        const ssize_t got = read(pipe_ends[0], bytes, sizeof bytes);
        if (got <= 0)
            break;
        seen.append(bytes, static_cast<size_t>(got));
        if (seen.find(start.ready) != std::string::npos)
            ready = WallSeconds() - begin;
        // Only the last line may still be cut: earlier ones are kept no longer.
        const size_t end = seen.rfind('\n');
        if (ready < 0.0 && end != std::string::npos)
            seen.erase(0, end + 1);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(pipe_ends[0]);
    if (ready < 0.0)
    {
        std::fprintf(stderr, "bench_startup: %s never told '%s'\n", start.program, start.ready);
        std::exit(1);
    }
    return ready;
}

} // namespace

int main()
{
    if (std::getenv("DISPLAY") == nullptr)
    {
        std::fprintf(stderr, "bench_startup: no DISPLAY (scripts/bench.sh starts a virtual X server)\n");
        return 1;
    }
    setenv("VELMOTH_TRACE", "1", 1);
    // The benchmark measures the engine, not the machine's sound service: without a sound card OpenAL's
    // search for one would take part of the engine's time.
    setenv("ALSOFT_DRIVERS", "null", 0);
    const Start engine{"velmoth Demo.eb5 to \"world running\"",
                       ENGINE_PROGRAM,
                       "Demo.eb5",
                       DEMO_FOLDER,
                       2,
                       "trace: world running"};
    const Start bare{
        "bare window to its first frame", BARE_WINDOW_PROGRAM, nullptr, DEMO_FOLDER, 1, "first frame"};
    // One start of each first, so that both find their files in the cache.
    TimeStart(bare);
    TimeStart(engine);
    std::vector<double> engine_rounds;
    std::vector<double> bare_rounds;
    for (int round = 0; round < kRounds; ++round)
    {
        bare_rounds.push_back(TimeStart(bare));
        engine_rounds.push_back(TimeStart(engine));
    }
    const double engine_seconds = bench::Median(engine_rounds);
    const double bare_seconds = bench::Median(bare_rounds);
    std::printf("bench_startup (exec to ready, wall clock, median of %d rounds)\n", kRounds);
    std::printf("  %-40s %8.1f ms\n", engine.label, engine_seconds * 1e3);
    std::printf("  %-40s %8.1f ms\n", bare.label, bare_seconds * 1e3);
    std::printf("  ratio velmoth start / bare window start = %.2f\n", engine_seconds / bare_seconds);
    return 0;
}
