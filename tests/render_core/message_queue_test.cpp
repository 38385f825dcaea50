/*
 * Checks the engine's message queue in three settings: a MessageQueue alone, a queue paired with
 * an EngineConfig that filters by level, and the free functions that reach the running core. Time
 * comes from a fake clock reading a global, so the tests that check times set it before
 * constructing the queue and again before adding. Results are read back by popping, either one
 * message at a time through Pop or as one joined string through Drain. The last two tests depend
 * on core state: one expects no core to be running, the next starts and releases it twice.
 */
#include "engine/render/api/render_api.h"
#include "engine/render/api/render_core.h"
#include "engine/render/core/core_modules.h"
#include "engine/render/core/message_queue.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

// Milliseconds, shared by the whole file. Tests that don't set it run with whatever value an
// earlier test left, so they must not check times.
uint32_t gNowMs = 0;
uint32_t FakeClock()
{
    return gNowMs;
}

struct Popped
{
    std::string text;
    int level;
    float time;
};

// Takes one message off the queue and copies its text into a std::string, so the result doesn't
// depend on how long the queue keeps the returned pointer valid.
Popped Pop(MessageQueue& queue)
{
    // The -99 values are sentinels: pop on an empty queue leaves its outputs alone, so a caller
    // still seeing -99 knows that nothing was written.
    Popped p{"", -99, -99.0f};
    p.text = queue.pop(&p.level, &p.time);
    return p;
}

TEST(MessageQueue, FirstInFirstOutWithLevelAndSecondsSinceCreation)
{
    gNowMs = 1000;
    MessageQueue queue(FakeClock);
    // The stamp is taken when a message is added and counts from the queue's construction: (3500 -
    // 1000) / 1000 = 2.5 s here and 2.75 s for the second message. Popping later doesn't change
    // it.
    gNowMs = 3500;
    queue.add(MessageWarning, "loaded %d of %s", 3, "textures");
    gNowMs = 3750;
    queue.add(MessageDebug, "second");

    Popped first = Pop(queue);
    EXPECT_EQ(first.text, "loaded 3 of textures");
    EXPECT_EQ(first.level, MessageWarning);
    EXPECT_FLOAT_EQ(first.time, 2.5f);
    Popped second = Pop(queue);
    EXPECT_EQ(second.text, "second");
    EXPECT_EQ(second.level, MessageDebug);
    EXPECT_FLOAT_EQ(second.time, 2.75f);
}

TEST(MessageQueue, TimeSurvivesTheTickCountWrapping)
{
    // The clock passes its 32-bit end between construction and add. Unsigned subtraction still
    // gives the true distance: 0x100 - 0xFFFFFF00 = 0x200 = 512 ms, or 0.512 s. Widening the
    // values before subtracting would break this.
    gNowMs = 0xFFFFFF00u;
    MessageQueue queue(FakeClock);
    gNowMs = 0x100u;
    queue.add(MessageInfo, "after the wrap");
    EXPECT_FLOAT_EQ(Pop(queue).time, 0.512f);
}

TEST(MessageQueue, EmptyQueueGivesEmptyTextAndLeavesTheOutputsAlone)
{
    MessageQueue queue(FakeClock);
    const Popped p = Pop(queue);
    EXPECT_EQ(p.text, "");
    EXPECT_EQ(p.level, -99);
    EXPECT_EQ(p.time, -99.0f);

    queue.add(MessageError, "no outputs wanted");
    // Both output pointers are optional, so callers that want only the text may pass null.
    EXPECT_STREQ(queue.pop(nullptr, nullptr), "no outputs wanted");
    EXPECT_EQ(queue.size(), 0u);
}

TEST(MessageQueue, TheSlotBeforeTheLastSaysTheQueueIsFull)
{
    MessageQueue queue(FakeClock);
    // With three slots, "one" and "two" are stored, "three" is replaced by the full marker in the
    // last slot, and "four" is dropped. The marker carries the error level, not the level of the
    // message it replaced.
    queue.setCapacity(3);
    queue.add(MessageInfo, "one");
    queue.add(MessageDebug, "two");
    queue.add(MessageInfo, "three");
    queue.add(MessageInfo, "four");
    ASSERT_EQ(queue.size(), 3u);

    EXPECT_EQ(Pop(queue).text, "one");
    EXPECT_EQ(Pop(queue).text, "two");
    const Popped full = Pop(queue);
    EXPECT_EQ(full.text, "Message queue is full");
    EXPECT_EQ(full.level, MessageError);
    EXPECT_EQ(Pop(queue).text, "");

    // Drained, it takes messages again.
    queue.add(MessageInfo, "five");
    EXPECT_EQ(Pop(queue).text, "five");
}

TEST(MessageQueue, TinyCapacities)
{
    MessageQueue one(FakeClock);
    // The only slot is also the last one, so even the first message becomes the marker. With
    // capacity 0 there is no room for the marker either, and the size stays 0.
    one.setCapacity(1);
    one.add(MessageInfo, "dropped for the full message");
    one.add(MessageInfo, "dropped");
    EXPECT_EQ(one.size(), 1u);
    EXPECT_EQ(Pop(one).text, "Message queue is full");

    MessageQueue none(FakeClock);
    none.setCapacity(0);
    none.add(MessageError, "nothing fits");
    EXPECT_EQ(none.size(), 0u);
}

TEST(MessageQueue, LongTextsAreCutAt2047Bytes)
{
    MessageQueue queue(FakeClock);
    const std::string longText(5000, 'x');
    queue.add(MessageInfo, "%s", longText.c_str());
    EXPECT_EQ(Pop(queue).text, std::string(2047, 'x'));
}

TEST(MessageQueue, OutsideTextIsAnArgumentNeverAFormat)
{
    MessageQueue queue(FakeClock);
    // The name holds conversion specifiers, including %n, which would write to memory if the text
    // were ever used as a format. Passed as an argument, it must come out unchanged.
    const char* name = "%s%n%x<b>";
    queue.add(MessageError, "Texture resource '%s': %s", name, "bad data");
    EXPECT_EQ(Pop(queue).text, "Texture resource '%s%n%x<b>': bad data");
}

// A joined text is the text the same pieces give formatted as "%s" each: the pieces are never formats, a null
// one reads as the formatting writes it, the cut falls at the same byte, and the joined message takes its
// slot as any other does, full marker included.
TEST(MessageQueue, JoinedPiecesGiveTheFormattedText)
{
    MessageQueue joined(FakeClock);
    MessageQueue formatted(FakeClock);
    const std::string longName(3000, 'n');
    const char* nullName = nullptr;
    // The long name shows the cut: the pieces before it take 7 + 8 + 11 = 26 bytes, so 2021 of its
    // 3000 bytes fit into 2047 and the closing quote is lost. A case may have at most five pieces,
    // the size of args below.
    const std::initializer_list<const char*> cases[] = {
        {"Adding ", "Texture", " resource '", "textures\\%s%d.tga", "'"},
        {"Loading resource '", "", "'"},
        {"a", nullName, "b"},
        {"Adding ", "Geometry", " resource '", longName.c_str(), "'"},
        {},
    };
    for (const std::initializer_list<const char*>& pieces : cases)
    {
        joined.addJoined(MessageInfo, pieces);
        // Unused places stay empty strings, so a single five-part format serves the shorter cases
        // too.
        const char* args[5] = {"", "", "", "", ""};
        size_t n = 0;
        for (const char* piece : pieces)
            args[n++] = piece;
        formatted.add(MessageInfo, "%s%s%s%s%s", args[0], args[1], args[2], args[3], args[4]);
        const Popped a = Pop(joined);
        const Popped b = Pop(formatted);
        EXPECT_EQ(a.text, b.text);
        // This matters for the case without pieces: its text is empty like that of an empty queue,
        // but the level shows that a message was really queued.
        EXPECT_EQ(a.level, MessageInfo);
    }

    joined.setCapacity(2);
    joined.addJoined(MessageInfo, {"one"});
    joined.addJoined(MessageInfo, {"two"});
    joined.addJoined(MessageInfo, {"three"});
    ASSERT_EQ(joined.size(), 2u);
    EXPECT_EQ(Pop(joined).text, "one");
    const Popped full = Pop(joined);
    EXPECT_EQ(full.text, "Message queue is full");
    EXPECT_EQ(full.level, MessageError);
}

// A queue and its option store, as a render core holds them, made by the test itself.
class QueuedMessages : public ::testing::Test
{
  protected:
    void QueueOneOfEach()
    {
        queueMessageTo(queue_, config_, MessageError, "error %d", 1);
        queueMessageTo(queue_, config_, MessageWarning, "warning %d", 2);
        queueMessageTo(queue_, config_, MessageInfo, "info %d", 3);
        queueMessageTo(queue_, config_, MessageDebug, "debug %d", 4);
    }

    // Empties the queue into "level:text;" entries, oldest first. An empty text is the stop
    // signal, so a queued message with empty text would end the loop early and leave the rest
    // behind.
    std::string Drain()
    {
        std::string all;
        int level = 0;
        for (const char* t = queue_.pop(&level, nullptr); t[0] != '\0'; t = queue_.pop(&level, nullptr))
            all += std::to_string(level) + ":" + t + ";";
        return all;
    }

    EngineConfig config_;
    MessageQueue queue_;
};

TEST_F(QueuedMessages, LevelsAboveTheLimitAreNotQueued)
{
    struct Case
    {
        float limit;
        const char* expected;
    };
    // Levels run from 1 for errors to 4 for debug, and a message passes when its level is not
    // above the limit. Limits outside that range are accepted: 0 and -1 silence everything, 9 lets
    // all four through.
    const Case cases[] = {
        {4, "1:error 1;2:warning 2;3:info 3;4:debug 4;"},
        {2, "1:error 1;2:warning 2;"},
        {1, "1:error 1;"},
        {0, ""},
        {-1, ""},
        {9, "1:error 1;2:warning 2;3:info 3;4:debug 4;"},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(setEngineOption(config_, queue_, OptLogLevelLimit, c.limit));
        for (int level = MessageError; level <= MessageDebug; ++level)
            EXPECT_EQ(messageTaken(queue_, config_, level), level <= c.limit) << c.limit << " " << level;
        QueueOneOfEach();
        EXPECT_EQ(Drain(), c.expected) << "limit " << c.limit;
    }
}

TEST_F(QueuedMessages, QueueMessageTakesAnyLevel)
{
    queueMessageTo(queue_, config_, MessageInfo, "at %s", "three");
    // Level 5 is a legal argument but lies above the default limit, so it is filtered out like any
    // other level that is too high.
    queueMessageTo(queue_, config_, 5, "above debug");
    EXPECT_EQ(Drain(), "3:at three;");
}

TEST_F(QueuedMessages, FilteredMessagesDoNotFillTheQueue)
{
    setEngineOption(config_, queue_, OptMessageQueueSize, 3.0f);
    setEngineOption(config_, queue_, OptLogLevelLimit, 1.0f);
    // The filter must come before the queue takes a slot. If these ten reached the three slots,
    // the full marker would appear and "kept" would be dropped.
    for (int i = 0; i < 10; ++i)
        queueMessageTo(queue_, config_, MessageDebug, "filtered %d", i);
    queueMessageTo(queue_, config_, MessageError, "kept");
    EXPECT_EQ(Drain(), "1:kept;");
}

TEST_F(QueuedMessages, AFullQueueTakesNoMore)
{
    setEngineOption(config_, queue_, OptMessageQueueSize, 3.0f);
    EXPECT_TRUE(messageTaken(queue_, config_, MessageError));
    for (int i = 0; i < 10; ++i)
        queueMessageTo(queue_, config_, MessageError, "error %d", i);
    // messageTaken also looks at the room left, so it refuses an error that passes the level limit
    // once the three slots are used.
    EXPECT_FALSE(messageTaken(queue_, config_, MessageError));
    setEngineOption(config_, queue_, OptMessageQueueSize, 0.0f);
    // Draining rules out waiting messages as the cause: with capacity 0 even an empty queue takes
    // nothing.
    Drain();
    EXPECT_FALSE(messageTaken(queue_, config_, MessageError));
}

// Needs a process state with no core running. Queueing is then a no-op, and popping gives an empty
// string rather than null, with the level left untouched.
TEST(QueuedMessagesWithoutCore, AreIgnored)
{
    queueError("before init %d", 1);
    EXPECT_FALSE(coreMessageTaken(MessageError));
    int level = -5;
    EXPECT_STREQ(popCoreMessage(&level, nullptr), "");
    EXPECT_EQ(level, -5);
}

// The free functions reach the running core's queue and options, and nothing outlives its release.
TEST(QueuedMessagesOfTheCore, GoToTheRunningCoresQueue)
{
    ASSERT_TRUE(initRenderCoreWithoutRenderer());
    // Discards anything the start-up queued, so that the first message popped below is the test's
    // own.
    while (popCoreMessage(nullptr, nullptr)[0] != '\0')
    {
    }
    ASSERT_TRUE(setEngineOption(OptLogLevelLimit, 2.0f));
    EXPECT_TRUE(coreMessageTaken(MessageWarning));
    EXPECT_FALSE(coreMessageTaken(MessageInfo));
    queueError("error %d", 1);
    queueWarning("warning %d", 2);
    queueInfo("info %d", 3);
    queueDebug("debug %d", 4);
    queueMessage(MessageWarning, "at %s", "two");
    int level = 0;
    EXPECT_STREQ(popCoreMessage(&level, nullptr), "error 1");
    EXPECT_EQ(level, MessageError);
    EXPECT_STREQ(popCoreMessage(&level, nullptr), "warning 2");
    EXPECT_STREQ(popCoreMessage(&level, nullptr), "at two");
    EXPECT_STREQ(popCoreMessage(&level, nullptr), "");

    // Left in the queue on purpose: after a release and a new start it must be gone, and the limit
    // of 2 set above must be back at its default of 4.
    queueError("left behind");
    releaseRenderCore();
    ASSERT_TRUE(initRenderCoreWithoutRenderer());
    EXPECT_EQ(coreOptions().logLevelLimit, 4);
    EXPECT_STREQ(popCoreMessage(nullptr, nullptr), "");
    releaseRenderCore();
}

} // namespace
