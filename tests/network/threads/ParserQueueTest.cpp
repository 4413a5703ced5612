// The JSON parser's queue: texts from several threads are each fed once, in arrival order, by
// one worker; a full queue drops its oldest waiting texts and says so once.
#include "Shapes.h"
#include "TestSupport.h"
#include "Variants.h"
#include "WaitUntil.h"
#include "XAlarm.h"
#include "XJsonParser.h"

#include <gtest/gtest.h>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Builds a live parser with one tag on path "n", so that a text given to SetValue is queued and
// ends in the tag's handler, which appends the tag's value to fed. The handler runs off the test's
// thread, so both sides touch fed only while holding lock. Tests write first, wait for Idle, and
// only then judge fed; read earlier, it could still be growing.
struct ParserQueue : ::testing::Test
{
    TRectangle scheme;
    TXJsonParser *parser = new TXJsonParser(&scheme);
    TXAlarm *errors = new TXAlarm(&scheme);
    TXJPTag *tag = new TXJPTag(&scheme);
    std::mutex lock;
    std::vector<QString> fed;

    ParserQueue()
    {
        parser->SetName(QStringLiteral("JsonParser1"));
        parser->SetParent(&scheme);
        parser->SetAlarmError(errors);
        tag->SetName(QStringLiteral("JPTag1"));
        tag->SetPath(QStringLiteral("n"));
        tag->SetParent(parser);
        parser->IRAfterRun();
    }
    ~ParserQueue() override { parser->IRClose(); }
    static QString Message(int Writer, int N) { return QStringLiteral(R"({"n":"%1-%2"})").arg(Writer).arg(N); }
};

TEST_F(ParserQueue, FourWritersEachMessageFedOnceInOrder)
{
    tag->SetOnParseValue(TXLangEvent(nullptr, [this] {
        std::lock_guard guard(lock);
        fed.push_back(VarToStr(tag->Value()));
    }));
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([this, w] {
            for (int n = 0; n < 100; ++n)
                parser->SetValue(Message(w, n));
        });
    for (std::thread &t : writers)
        t.join();
    ASSERT_TRUE(WaitUntil([this] { return parser->Idle(); }));
    std::lock_guard guard(lock);
    ASSERT_EQ(fed.size(), 400u);
    // next[w] is the number expected from writer w. After a mismatch it restarts from the number
    // seen, so one gap is reported once: for 0, 1, 3, 4 only the 3 fails.
    int next[4] = {0, 0, 0, 0};
    for (const QString &v : fed) {
        const int w = v.section(u'-', 0, 0).toInt(), n = v.section(u'-', 1).toInt();
        EXPECT_EQ(n, next[w]) << "writer " << w;
        next[w] = n + 1;
    }
}

TEST_F(ParserQueue, AFullQueueDropsTheOldestWaiting)
{
    std::mutex hold;
    std::condition_variable released;
    bool release = false, holding = false;
    tag->SetOnParseValue(TXLangEvent(nullptr, [&] {
        std::unique_lock guard(hold);
        holding = true;
        released.notify_all();
        // Only the first call blocks here: release stays true once set, so later texts pass
        // straight through.
        released.wait(guard, [&] { return release; });
        std::lock_guard record(lock);
        fed.push_back(VarToStr(tag->Value()));
    }));
    parser->SetValue(Message(0, 0));
    {
        // Text 0 must be inside the handler before the flood starts; still waiting, it would count
        // as the oldest and be dropped itself.
        std::unique_lock guard(hold);
        released.wait(guard, [&] { return holding; });
    }
    for (int n = 1; n <= 1005; ++n)
        parser->SetValue(Message(0, n));
    EXPECT_EQ(parser->Waiting(), TXJsonParser::MaxWaiting);
    {
        std::lock_guard guard(hold);
        release = true;
    }
    released.notify_all();
    ASSERT_TRUE(WaitUntil([this] { return parser->Idle(); }));
    std::lock_guard guard(lock);
    // One text held in the handler plus 1000 waiting makes 1001. Of the 1005 sent meanwhile, 5
    // were dropped, so 6 follows 0.
    ASSERT_EQ(fed.size(), 1001u);
    EXPECT_EQ(fed[0], "0-0");
    EXPECT_EQ(fed[1], "0-6"); // 1 to 5 were dropped
    EXPECT_EQ(fed.back(), "0-1005");
    int reports = 0;
    for (const QString &line : errors->History())
        reports += line.endsWith(QStringLiteral("JsonParser1:JsonParser1 Queue Full.")) ? 1 : 0;
    EXPECT_EQ(reports, 1);
}

} // namespace
