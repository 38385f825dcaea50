/*
 * Checks the log channels by what a message leaves behind: the channel's file, its ring of recent
 * lines, its level and standard error. The logs are global state shared by the tests, so the
 * fixture resets them and points them at a temp folder of the test's own before each one. A test
 * then sends messages and compares file and ring, which can differ, since ring lines may be
 * stamped, cut or replaced.
 */
#include "engine/host/base/engine_log.h"

#include "platform/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace
{

class Logs : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ResetLogs();
        SetLogFolder(folder_.Path().c_str());
    }
    // Runs before folder_ is destroyed, so the logs let go of the folder while it still exists.
    void TearDown() override
    {
        ResetLogs();
        SetLogFolder(nullptr);
    }

    std::string EngineFile() const { return folder_ / "Engine.log"; }
    std::string ScriptFile() const { return folder_ / "Script.log"; }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    // Ring lines in age order, oldest first, as the overlay shows them.
    static std::vector<std::string> Lines(LogChannel channel)
    {
        // write_pos is the slot written next, which in a full ring holds the oldest line: at 1,
        // the walk goes 1 to 7, then 0.
        const LogRing& ring = GetLogRing(channel);
        std::vector<std::string> lines;
        for (int i = 0; i < LOG_RING_LINES; ++i)
            lines.push_back(ring.lines[(ring.write_pos + i) % LOG_RING_LINES]);
        return lines;
    }
    // A ring line without its time stamp; fails when the stamp is not "[hh:mm:ss] ".
    static std::string Unstamped(const std::string& line)
    {
        static const std::regex stamp("^\\[[0-2][0-9]:[0-5][0-9]:[0-6][0-9]\\] ");
        EXPECT_TRUE(std::regex_search(line, stamp)) << line;
        // The stamp is 11 characters, the space included. A failed EXPECT does not end the
        // function, so a shorter line is returned whole instead of making substr throw.
        return line.size() < 11 ? line : line.substr(11);
    }

    TempFolder folder_;
};

TEST_F(Logs, StartLevels)
{
    EXPECT_EQ(GetLogLevel(LOG_CHANNEL_CORE), -1);
    EXPECT_EQ(GetLogLevel(LOG_CHANNEL_ENGINE), -1);
    EXPECT_EQ(GetLogLevel(LOG_CHANNEL_SCRIPT), 1);
}

TEST_F(Logs, FileIsCreatedOnlyAtTheFirstPassingMessage)
{
    EngineLog(0, "filtered at the start level");
    // Level -1 passes here, but a null format is dropped: it opens no file and takes no ring slot.
    EngineLog(-1, nullptr);
    EXPECT_FALSE(Exists(EngineFile()));
    EXPECT_FALSE(IsLogFileOpen(LOG_CHANNEL_ENGINE));
    EXPECT_EQ(GetLogRing(LOG_CHANNEL_ENGINE).write_pos, 0);

    EngineLog(-1, "TORV5 Engine %s", "1.0");
    EXPECT_TRUE(IsLogFileOpen(LOG_CHANNEL_ENGINE));
    // Flushed at every line: complete while the file is still open.
    EXPECT_EQ(TempFolder::Read(EngineFile()), "TORV5 Engine 1.0\n");
    EXPECT_FALSE(Exists(ScriptFile()));
}

TEST_F(Logs, LevelsFilterEachChannel)
{
    // A message passes when its level is at most the channel's: 0 lets -1 and 0 through and stops
    // 2, while the script channel keeps its start level of 1.
    SetLogLevel(LOG_CHANNEL_ENGINE, 0);
    EngineLog(-1, "banner");
    EngineLog(0, "info");
    EngineLog(2, ">>Pack<< %s", "core.erp");
    ScriptLog(1, "script %d", 1);
    ScriptLog(2, "script %d", 2);
    ScriptLog(-128, "script %d", 3);
    EXPECT_EQ(TempFolder::Read(EngineFile()), "banner\ninfo\n");
    EXPECT_EQ(TempFolder::Read(ScriptFile()), "script 1\nscript 3\n");
    // Slot 1 holds the third script message, since the filtered second one took no slot.
    EXPECT_EQ(Unstamped(GetLogRing(LOG_CHANNEL_SCRIPT).lines[1]), "script 3\n");
}

TEST_F(Logs, OldFileIsEmptiedAtTheFirstMessage)
{
    folder_.Write("Engine.log", "last run\n");
    EngineLog(0, "filtered");
    EXPECT_EQ(TempFolder::Read(EngineFile()), "last run\n");
    EngineLog(-1, "this run");
    EXPECT_EQ(TempFolder::Read(EngineFile()), "this run\n");
}

TEST_F(Logs, OutsideTextIsWrittenAsItStands)
{
    const char* outside = "100% %s %n %d";
    // The conversions in an argument must stay plain text; formatting the result a second time
    // would read arguments that were never passed.
    EngineLog(-1, "%s", outside);
    EXPECT_EQ(TempFolder::Read(EngineFile()), "100% %s %n %d\n");
    EXPECT_EQ(Unstamped(GetLogRing(LOG_CHANNEL_ENGINE).lines[0]), "100% %s %n %d\n");
}

TEST_F(Logs, RingKeepsTheLastEightStampedLines)
{
    for (int i = 1; i <= 9; ++i)
        ScriptLog(0, "message %d", i);
    // The ninth message went round to slot 0, so the oldest line left is message 2, in slot 1.
    EXPECT_EQ(GetLogRing(LOG_CHANNEL_SCRIPT).write_pos, 1);
    const std::vector<std::string> lines = Lines(LOG_CHANNEL_SCRIPT);
    for (int i = 0; i < LOG_RING_LINES; ++i)
        EXPECT_EQ(Unstamped(lines[i]), "message " + std::to_string(i + 2) + "\n");
    for (const std::string& line : Lines(LOG_CHANNEL_ENGINE))
        EXPECT_EQ(line, "");
}

TEST_F(Logs, LongMessagesAreCutAt255Characters)
{
    const std::string long_text(300, 'x');
    EngineLog(-1, "%s", long_text.c_str());
    EXPECT_EQ(TempFolder::Read(EngineFile()), std::string(255, 'x') + "\n");
    // Stamp, text and line feed share one 256-byte line: the text and the line feed give way.
    const std::string line = GetLogRing(LOG_CHANNEL_ENGINE).lines[0];
    // 11 characters of stamp and 244 of text make 255, and the terminator fills the 256th byte.
    EXPECT_EQ(line.size(), 255u);
    EXPECT_EQ(Unstamped(line), std::string(244, 'x'));
}

TEST_F(Logs, FileThatCannotBeCreatedIsRetriedAndEmptiesTheRing)
{
    const std::string missing = folder_ / "not yet";
    SetLogFolder(missing.c_str());
    EngineLog(-1, "lost");
    EXPECT_FALSE(IsLogFileOpen(LOG_CHANNEL_ENGINE));
    EXPECT_EQ(Unstamped(GetLogRing(LOG_CHANNEL_ENGINE).lines[0]), "lost\n");

    folder_.MakeFolder("not yet");
    EngineLog(-1, "kept");
    EXPECT_TRUE(IsLogFileOpen(LOG_CHANNEL_ENGINE));
    EXPECT_EQ(TempFolder::Read(missing + "/Engine.log"), "kept\n");
    const LogRing& ring = GetLogRing(LOG_CHANNEL_ENGINE);
    // Opening the file at last cleared the line "lost" but left write_pos at 1, so "kept" went
    // into slot 1.
    EXPECT_STREQ(ring.lines[0], "");
    EXPECT_EQ(Unstamped(ring.lines[1]), "kept\n");
    EXPECT_EQ(ring.write_pos, 2);
}

// A name taken by a folder cannot be made a file, whoever runs: standard error says so once per channel, not
// at each message that tries again; a fresh start of the logs may say it again.
TEST_F(Logs, FileThatCannotBeWrittenIsToldOnceOnStandardError)
{
    folder_.MakeFolder("Engine.log");
    folder_.MakeFolder("Script.log");
    const std::string engine_told =
        EngineFile() + " cannot be written (Is a directory): its messages are not kept\n";
    const std::string script_told =
        ScriptFile() + " cannot be written (Is a directory): its messages are not kept\n";
    testing::internal::CaptureStderr();
    EngineLog(-1, "one");
    EngineLog(-1, "two");
    ScriptLog(0, "three");
    ScriptLog(0, "four");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), engine_told + script_told);
    EXPECT_FALSE(IsLogFileOpen(LOG_CHANNEL_ENGINE));
    // The ring still takes messages that the file cannot.
    EXPECT_EQ(Unstamped(Lines(LOG_CHANNEL_ENGINE)[LOG_RING_LINES - 1]), "two\n");

    // The reset keeps the log folder, so the same path is named again.
    ResetLogs();
    testing::internal::CaptureStderr();
    EngineLog(-1, "again");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), engine_told);
}

TEST_F(Logs, OverlayReplacesAProgressLineOnce)
{
    EngineLog(-1, "before");
    EngineLogOverlay(-1, "alloc %d%%", 10);
    EngineLogOverlay(-1, "alloc %d%%", 50);
    EngineLogOverlay(-1, "saved");
    EngineLogOverlay(-1, "next");
    EngineLogOverlay(0, "filtered");
    const LogRing& ring = GetLogRing(LOG_CHANNEL_ENGINE);
    EXPECT_EQ(Unstamped(ring.lines[0]), "before\n");
    // "alloc 10%" took slot 1, "alloc 50%" replaced it and "saved" replaced that; "saved" is no
    // progress line, so "next" moved on to slot 2. Overlay lines carry no stamp or line feed and
    // stay out of the file.
    EXPECT_STREQ(ring.lines[1], "saved");
    EXPECT_STREQ(ring.lines[2], "next");
    EXPECT_EQ(ring.write_pos, 3);
    EXPECT_EQ(TempFolder::Read(EngineFile()), "before\n");
}

TEST_F(Logs, OverlayNeverOpensTheFile)
{
    EngineLogOverlay(-1, "progress");
    EXPECT_FALSE(IsLogFileOpen(LOG_CHANNEL_ENGINE));
    EXPECT_FALSE(Exists(EngineFile()));
    EXPECT_STREQ(GetLogRing(LOG_CHANNEL_ENGINE).lines[0], "progress");
}

TEST_F(Logs, LevelStepsWrapInEightBits)
{
    SetLogLevel(LOG_CHANNEL_CORE, -128);
    // -129 does not fit in a signed byte and becomes 127; the step back up gives 128, which
    // becomes -128.
    StepLogLevel(LOG_CHANNEL_CORE, -1);
    EXPECT_EQ(GetLogLevel(LOG_CHANNEL_CORE), 127);
    StepLogLevel(LOG_CHANNEL_CORE, 1);
    EXPECT_EQ(GetLogLevel(LOG_CHANNEL_CORE), -128);
    StepLogLevel(LOG_CHANNEL_SCRIPT, 1);
    EXPECT_EQ(GetLogLevel(LOG_CHANNEL_SCRIPT), 2);
}

} // namespace
