/*
 * Checks the HTML log page byte for byte, from the queueing of a message to the row in the file. A
 * MessageQueue formats each text and stamps it with the clock's time; CoreLogFile::write then
 * opens the page on first need and moves the queued messages into it, unless the level passed is
 * negative. Most tests build both objects themselves with a clock they control. The last of the
 * page tests goes through a running core, whose level is set by the host and outlives it.
 */
#include "engine/render/api/render_api.h"
#include "engine/render/api/render_core.h"
#include "engine/render/core/core_log.h"
#include "engine/render/core/core_modules.h"
#include "platform/temp_folder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace
{

namespace fs = std::filesystem;

// The exact start of each page, so any change to the header, down to a line break, must be made
// here too. It ends inside an open table: rows are appended as the program runs and the closing
// tags are never written.
const char kGoldenHeader[] = R"(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8" />
<title>Core Log</title>
<style type="text/css">
body, html {
background: #000000;
width: 1000px;
font-family: Arial;
font-size: 16px;
color: #C0C0C0;
}
h1 {
color : #FFFFFF;
border-bottom : 1px dotted #888888;
}
.box {
border : 1px dotted #818286;
padding : 5px;
margin: 5px;
width: 950px;
background-color : #292929;
}
.err {
color: #EE1100;
font-weight: bold
}
.warn {
color: #FFCC00;
font-weight: bold
}
.info {
color: #C0C0C0;
}
.debug {
color: #CCA0A0;
}
</style>
</head>

<body>
<h1>Core Log</h1>
<h3>Vantor 1.0.0 Beta3</h3>
<div class="box">
<table>
)";

// Builds the expected bytes of one row. The class stands for the message level, the time is in
// seconds with three decimals, and the text is put in without any escaping.
std::string Row(const char* time, const char* cls, const char* text)
{
    return std::string("<tr>\n<td width=\"100\">") + time + "</td>\n<td class=\"" + cls + "\">" + text +
           "</td>\n</tr>\n";
}

// Global because the queue takes its clock as a plain function, which can't carry a state of its
// own.
uint32_t gNowMs = 0;
uint32_t FakeClock()
{
    return gNowMs;
}

// Gives each test its own folder and page path, so no page is left over from another test.
class CoreLogPageTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir_.Path().empty());
        // The clock is shared by all tests, so it is set back before each.
        gNowMs = 0;
    }

    // The tests read while the CoreLogFile still has the page open, so write must have passed its
    // rows on to the file by the time it returns.
    std::string ReadPage() const { return TempFolder::Read(path_); }

    // Must stay above path_, which is initialised from it; members are built in the order of their
    // declaration.
    TempFolder dir_;
    const std::string path_ = dir_ / "CoreLog.html";
};

TEST_F(CoreLogPageTest, HeaderOnceThenOneRowPerMessage)
{
    MessageQueue queue(FakeClock);
    // The clock moves between the adds and all messages are written later in one go, so the
    // different times in the rows prove that the stamp is taken when a message is added. 1234 ms
    // becomes "1.234".
    gNowMs = 1234;
    queue.add(MessageError, "Texture resource '%s': %s", "wall.dds", "bad header");
    gNowMs = 2000;
    queue.add(MessageWarning, "careful");
    gNowMs = 12345;
    // The markup characters in the argument must reach the page unchanged.
    queue.add(MessageInfo, "Loading resource '%s'", "a<b>&c");
    queue.add(MessageDebug, "Invalid node handle %i in setNodeTransform", 7);
    // A level outside the known ones is written like a debug message and not dropped.
    queue.add(7, "unknown level");

    {
        CoreLogFile page(path_.c_str());
        EXPECT_TRUE(page.write(queue, 0));
        EXPECT_EQ(queue.size(), 0u);
        const std::string firstRows = Row("1.234", "err", "Texture resource 'wall.dds': bad header") +
                                      Row("2.000", "warn", "careful") +
                                      Row("12.345", "info", "Loading resource 'a<b>&c'") +
                                      Row("12.345", "debug", "Invalid node handle 7 in setNodeTransform") +
                                      Row("12.345", "debug", "unknown level");
        EXPECT_EQ(ReadPage(), kGoldenHeader + firstRows);

        // Later frames append rows; no closing tags, no second header.
        EXPECT_TRUE(page.write(queue, 2));
        gNowMs = 60000;
        queue.add(MessageError, "later");
        EXPECT_TRUE(page.write(queue, 0));
        EXPECT_EQ(ReadPage(), kGoldenHeader + firstRows + Row("60.000", "err", "later"));
    }
}

TEST_F(CoreLogPageTest, NegativeCoreLevelWritesNothingAndKeepsTheMessages)
{
    MessageQueue queue(FakeClock);
    queue.add(MessageError, "kept");
    CoreLogFile page(path_.c_str());
    // A negative level counts as success, not failure: the file isn't created and the message
    // waits. The write with level 0 below then delivers it with its original time.
    EXPECT_TRUE(page.write(queue, -1));
    EXPECT_FALSE(page.isOpen());
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_EQ(queue.size(), 1u);

    EXPECT_TRUE(page.write(queue, 0));
    EXPECT_EQ(ReadPage(), kGoldenHeader + Row("0.000", "err", "kept"));
}

TEST_F(CoreLogPageTest, AnOldPageIsEmptiedWhenOpened)
{
    {
        std::ofstream old(path_);
        old << "from the last run";
    }
    MessageQueue queue(FakeClock);
    CoreLogFile page(path_.c_str());
    // The queue is empty, yet the call still opens the page, which empties it and writes the
    // header.
    EXPECT_TRUE(page.write(queue, 0));
    EXPECT_EQ(ReadPage(), kGoldenHeader);
}

TEST_F(CoreLogPageTest, AnEmptyTextEndsTheDrainUntilTheNextCall)
{
    MessageQueue queue(FakeClock);
    queue.add(MessageInfo, "a");
    // The format itself isn't empty, only the finished text is. The first write puts out "a",
    // takes this message without a row and stops; "b" stays queued for the second write.
    queue.add(MessageInfo, "%s", "");
    queue.add(MessageInfo, "b");
    CoreLogFile page(path_.c_str());
    EXPECT_TRUE(page.write(queue, 0));
    EXPECT_EQ(ReadPage(), kGoldenHeader + Row("0.000", "info", "a"));
    EXPECT_TRUE(page.write(queue, 0));
    EXPECT_EQ(ReadPage(), kGoldenHeader + Row("0.000", "info", "a") + Row("0.000", "info", "b"));
}

TEST_F(CoreLogPageTest, UnopenablePageFailsAndKeepsTheMessages)
{
    MessageQueue queue(FakeClock);
    queue.add(MessageError, "kept");
    // The folder doesn't exist, and opening a file doesn't create it, so the open must fail.
    const std::string missing = dir_ / "no_such_folder/CoreLog.html";
    CoreLogFile page(missing.c_str());
    EXPECT_FALSE(page.write(queue, 0));
    EXPECT_EQ(queue.size(), 1u);
    // With a negative level the page isn't opened at all, so the same bad path gives no failure.
    EXPECT_TRUE(page.write(queue, -1));
}

// The host sets the level before it starts the core and again at every frame: a level set while no core runs
// holds in the core started next, and the one a core had outlives its release. (The page opens once for the
// whole run, so one test follows it through both cores.)
TEST_F(CoreLogPageTest, TheCorePageFollowsTheHostsCoreLogLevelAcrossStartAndRelease)
{
    // The core's page is made in the current folder, so the test moves into its own and goes back
    // at the end.
    const fs::path previous = fs::current_path();
    fs::current_path(dir_.Path());
    setRenderCoreLogLevel(-1);
    ASSERT_TRUE(initRenderCoreWithoutRenderer());
    queueError("first %s", "frame");
    EXPECT_TRUE(writeCoreLogPage());
    EXPECT_FALSE(fs::exists(path_));

    // Set while the first core still runs. The second core gets no level of its own, so only the
    // kept value can make it write.
    setRenderCoreLogLevel(0);
    releaseRenderCore();
    ASSERT_TRUE(initRenderCoreWithoutRenderer());
    queueError("next %s", "core");
    EXPECT_TRUE(writeCoreLogPage());
    const std::string page = ReadPage();
    // rfind with start 0 can match only at the very beginning, so this asks whether the page
    // starts with the header.
    EXPECT_EQ(page.rfind(kGoldenHeader, 0), 0u);
    // The core stamps with its own clock, so only the text cell is compared and the time is left
    // out.
    EXPECT_NE(page.find("<td class=\"err\">next core</td>"), std::string::npos) << page;
    // The first core's message went with its queue.
    EXPECT_EQ(page.find("first frame"), std::string::npos) << page;

    releaseRenderCore();
    // The level and the current folder both outlive this test, so they are put back for the tests
    // that follow.
    setRenderCoreLogLevel(-1);
    fs::current_path(previous);
}

TEST(CoreBanner, IsTheRenderCoresVersion)
{
    // The same text stands in the golden header above; the two have to be changed together.
    EXPECT_STREQ(CoreVersionString(), "Vantor 1.0.0 Beta3");
}

} // namespace
