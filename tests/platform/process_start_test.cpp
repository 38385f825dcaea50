/*
 * Checks that a started program gets its words unchanged and that one which cannot run is reported
 * with a cause. Since the program is not a child of the test, its output comes back through a
 * named pipe, and waitpid is used only to show that no child remains.
 */
#include "platform/process_start.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

// What a started program writes into the pipe at path, once it has written it whole and closed it; "" when
// nothing comes within the time-out.
std::string ReadFromStartedProgram(const std::string& path)
{
    // Without O_NONBLOCK the open would wait for a writer, and with no time-out.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return "";
    std::string text;
    pollfd wait = {fd, POLLIN, 0};
    // The limit holds for each wait. Reading 0 bytes means no writer is connected: before any text
    // the program may still be starting, after some text it has closed the pipe.
    while (poll(&wait, 1, 10000) > 0)
    {
        char buffer[64];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0)
            text.append(buffer, static_cast<size_t>(n));
        else if (n == 0 && !text.empty())
            break;
        else if (n < 0 && errno != EAGAIN)
            break;
    }
    close(fd);
    return text;
}

TEST(StartProgram, RunsTheProgramWithItsWordsAndLeavesNoChildBehind)
{
    TempFolder folder;
    const std::string pipe_path = folder / "said";
    ASSERT_EQ(mkfifo(pipe_path.c_str(), 0600), 0);
    std::string failure;
    // After the script, sh takes the next word as $0, here the pipe, then "one" as $1 and "two
    // words" as $2; its blank shows that words are not split again.
    ASSERT_TRUE(platform::StartProgram(
        {"sh", "-c", "printf '%s|%s' \"$1\" \"$2\" > \"$0\"", pipe_path, "one", "two words"}, &failure))
        << failure;
    EXPECT_EQ(ReadFromStartedProgram(pipe_path), "one|two words");
    // The program is not this process's child: nothing is left to collect.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(StartProgram, AProgramThatCannotRunIsToldWithTheSystemsCause)
{
    TempFolder folder;
    const std::string plain = folder / "plain.sh";
    FILE* file = fopen(plain.c_str(), "w");
    ASSERT_NE(file, nullptr);
    fputs("#!/bin/sh\n", file);
    fclose(file);
    // No execute bit: the file is there but cannot be run, so missing must be false.
    chmod(plain.c_str(), 0644);
    struct Case
    {
        std::vector<std::string> words;
        const char* cause;
        bool missing;
    };
    const Case cases[] = {
        {{"velmoth-no-such-program"}, "No such file or directory", true},
        {{folder / "missing.sh", "argument"}, "No such file or directory", true},
        {{plain}, "Permission denied", false},
        {{}, "no program named", false},
        {{""}, "no program named", false},
    };
    for (const Case& c : cases)
    {
        std::string failure;
        // Starts as the opposite of what is expected, so a flag that is never written fails.
        bool missing = !c.missing;
        EXPECT_FALSE(platform::StartProgram(c.words, &failure, &missing)) << c.cause;
        EXPECT_EQ(failure, c.cause);
        EXPECT_EQ(missing, c.missing) << c.cause;
    }
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

} // namespace
