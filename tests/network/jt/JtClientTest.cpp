// The JT client and its tags against a scripted transport: writes before reads, replies and their
// failures, events, the read-type rules, starting and stopping, and the settings' bounds.
#include "ReportRule.h"
#include "ObjectText.h"
#include "ScriptedTransport.h"
#include "XJTClient.h"

#include <QThread>
#include <chrono>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;

class JtClient : public ::testing::Test
{
protected:
    // These tests read the texts of the lines: each event gets its own.
    TEveryReportLine EveryLine;
    void SetUp() override
    {
        Client = std::make_unique<TXJTClient>();
        Client->SetName(QStringLiteral("JTClient1"));
        Client->SetAlarmError(&Errors);
        Client->SetAlarmInfo(&Info);
        Client->SetDelay(0);
        for (const char *Name : {"A", "B", "C"}) {
            auto *Tag = new TXJTTag(Client.get());
            Tag->SetName(QStringLiteral("Tag") + QLatin1String(Name));
            Tag->SetRemoteRTagName(QLatin1String(Name));
            Tag->SetDelay(10);
            Tag->SetParent(Client.get());
            Tags.append(Tag);
        }
        Transport = LinkScriptedTransport(Client.get());
    }
    void TearDown() override { Client.reset(); }

    // The run phases the scheme gives the client.
    void Run()
    {
        Client->IRInitialize();
        for (TXJTTag *Tag : Tags)
            Tag->IRAfterRun();
        Client->IRAfterConnect();
    }

    TXAlarm Errors;
    TXAlarm Info;
    std::unique_ptr<TScriptedTransport> Transport;
    std::unique_ptr<TXJTClient> Client;
    QList<TXJTTag *> Tags;
};

// A server of three values that confirms every write.
std::optional<QString> Serve(const QString &Request)
{
    if (Request.startsWith(QLatin1String(R"({"SET")")))
        return QStringLiteral(R"({"SET":1})");
    return QStringLiteral(R"({"SET":{"C":"3","A":"1","B":"2","Z":"9"}})");
}

} // namespace

TEST_F(JtClient, QueuedWritesGoFirstOnePerCycleThenOneReadFillsTheTags)
{
    Client->SetAutoStart(false); // stays stopped until the writes are queued
    Run();
    // A written three times before it goes, so it is sent once, last, with its last value.
    Tags[0]->SetValue(QStringLiteral("x"));
    Tags[1]->SetValue(QStringLiteral("say \"hi\"\n"));
    Tags[0]->SetValue(QStringLiteral("y"));
    Tags[2]->SetValue(7);
    Tags[0]->SetValue(QStringLiteral("z"));
    Transport->SetAnswer(Serve);
    Client->Start();
    EXPECT_TRUE(Info.History().join('|').contains("JTClient1:JTClient1 Is Start"));
    ASSERT_TRUE(WaitUntil([&] { return Transport->Count() >= 4; }));
    const QStringList Sent = Transport->Requests();
    EXPECT_EQ(Sent[0], QStringLiteral(R"({"SET":{"B":"say \"hi\"\n"}})"));
    EXPECT_EQ(Sent[1], QStringLiteral(R"({"SET":{"C":"7"}})"));
    EXPECT_EQ(Sent[2], QStringLiteral(R"({"SET":{"A":"z"}})"));
    EXPECT_EQ(Sent[3], QStringLiteral(R"({"GET":["A","B","C"]})"));
    // Each pair reaches the tag of its name whatever the order; unknown names are ignored.
    ASSERT_TRUE(WaitUntil([&] { return Tags[2]->Value() == QVariant(QStringLiteral("3")); }));
    EXPECT_EQ(Tags[0]->Value().toString(), "1");
    EXPECT_EQ(Tags[1]->Value().toString(), "2");
    EXPECT_TRUE(Errors.History().isEmpty()) << Errors.History().join('|').toStdString();
    // Received values are not written back.
    ASSERT_TRUE(WaitUntil([&] { return Transport->Count() >= 8; }));
    for (const QString &Request : Transport->Requests().mid(3))
        EXPECT_TRUE(Request.startsWith(QLatin1String(R"({"GET")"))) << Request.toStdString();
    Client->Stop();
    EXPECT_FALSE(Client->Running());
    EXPECT_TRUE(Info.History().join('|').contains("JTClient1:JTClient1 Is Stop"));
}

TEST_F(JtClient, ReplyFailuresAreReportedAndTheNextCycleRunsNormally)
{
    struct Case
    {
        const char *Name;
        bool Write;
        QString Reply; // empty: no reply
        QString Report;
    };
    const Case Cases[] = {
        {"write refused", true, R"({"SET":0})", R"(JTClient1: Send Error ({"SET":0})({"SET":1}))"},
        {"write unanswered", true, {}, R"(JTClient1: Send Error ()({"SET":1}))"},
        {"read unanswered", false, {}, "JTClient1:JTClient1 No Respond."},
        {"read reply no JSON", false, "oops", "JTClient1:oops  Parse Error"},
        {"read reply another command", false, R"({"LST":["A"]})", "JTClient1:LST No Support Command"},
    };
    Client->SetAutoStart(false);
    Run();
    for (const Case &C : Cases) {
        Errors.ResetState();
        Transport->SetAnswer([&C](const QString &) -> std::optional<QString> {
            if (C.Reply.isEmpty())
                return std::nullopt;
            return C.Reply;
        });
        const uint Before = Client->TransactionNo();
        if (C.Write)
            Tags[0]->SetValue(1);
        // Cycles run by hand: one write or one read each.
        Client->Cycle([] { return false; });
        EXPECT_EQ(CountLines(Errors, C.Report), 1) << C.Name << ": " << Errors.History().join('|').toStdString();
        EXPECT_EQ(Errors.History().size(), 1) << C.Name;
        EXPECT_EQ(Client->TransactionNo(), C.Write ? Before : Before + 1) << C.Name;
    }
    // Replies that carry nothing for the client are ignored without a report.
    for (const QString &Reply : {QStringLiteral(R"({"SET":1})"), QStringLiteral("{}"), QStringLiteral(R"({"SET":{"Q":"1"}})")}) {
        Errors.ResetState();
        Transport->SetAnswer([Reply](const QString &) { return std::optional<QString>(Reply); });
        Client->Cycle([] { return false; });
        EXPECT_TRUE(Errors.History().isEmpty()) << Reply.toStdString();
    }
}

TEST_F(JtClient, WithoutAReplyEveryCycleReportsAndTheTransactionsGoOn)
{
    Run(); // AutoStart: started
    // Each cycle reports, then counts its transaction.
    ASSERT_TRUE(WaitUntil([&] { return Client->TransactionNo() >= 2; }, 60s));
    EXPECT_GE(CountLines(Errors, "JTClient1:JTClient1 No Respond."), 2);
    EXPECT_GE(Transport->Count(), 2);
    Client->IRClose();
    EXPECT_FALSE(Client->Running());
    // The close ends the thread without a message.
    EXPECT_FALSE(Info.History().join('|').contains("Is Stop"));
}

TEST_F(JtClient, AChangedValueFiresReadEachTimeAndChangeFromTheSecondOn)
{
    Client->SetAutoStart(false);
    Run();
    std::atomic<int> Reads{0}, Changes{0};
    Tags[0]->SetOnReadValue(TXLangEvent(nullptr, [&] { Reads.fetch_add(1); }));
    Tags[0]->SetOnChangeValue(TXLangEvent(nullptr, [&] { Changes.fetch_add(1); }));
    const QStringList Values{"", "5", "5", "6", "6"};
    for (const QString &V : Values) {
        Transport->SetAnswer([V](const QString &) { return std::optional<QString>(QStringLiteral(R"({"SET":{"A":"%1"}})").arg(V)); });
        Client->Cycle([] { return false; });
    }
    EXPECT_EQ(Reads.load(), 2);
    EXPECT_EQ(Changes.load(), 1);
    EXPECT_EQ(Tags[0]->Value().toString(), "6");
}

TEST_F(JtClient, ReadTypesChooseTheTagsOfEachReadList)
{
    // One tag per read type, in ordinal order.
    for (TXJTTag *Tag : Tags)
        delete Tag;
    Tags.clear();
    for (int Type = 0; Type <= int(TXReadType::rtNone); ++Type) {
        auto *Tag = new TXJTTag(Client.get());
        Tag->SetRemoteRTagName(QString::number(Type));
        Tag->SetReadType(TXReadType(Type));
        Tag->SetDelay(65535);
        Tag->SetParent(Client.get());
        Tags.append(Tag);
    }
    const auto Chosen = [&] {
        Client->PrepareFromDeviceTags();
        QString Names;
        for (TXPollTag *Tag : Client->FromDeviceTagArray())
            Names += Tag->RemoteName();
        return Names;
    };
    struct Step
    {
        const char *Name;
        std::function<void()> Change;
        QString Expected;
    };
    const Step Steps[] = {
        // Never requested: the delay counts as passed; the first pass keeps 5 and 7 out.
        {"first pass", [] {}, "01246"},
        {"a later pass", [&] { Client->SetTransactionNo(1); }, "0124567"},
        {"just requested",
         [&] {
             for (TXJTTag *Tag : Tags)
                 Tag->StampReadTime();
         },
         "012"},
        {"after a changed value",
         [&] {
             for (TXJTTag *Tag : Tags)
                 Tag->SetValueFrom(QStringLiteral("1"));
         },
         "0"},
        {"after a write",
         [&] {
             for (TXJTTag *Tag : Tags)
                 Tag->SetIsWrite(true);
         },
         "02345"},
        {"delay passed",
         [&] {
             for (TXJTTag *Tag : Tags) {
                 Tag->SetIsWrite(false);
                 Tag->SetDelay(10);
             }
             std::this_thread::sleep_for(30ms); // more than Delay: can only pass
         },
         "04567"},
    };
    for (const Step &S : Steps) {
        S.Change();
        EXPECT_EQ(Chosen(), S.Expected) << S.Name;
    }
    EXPECT_GE(Tags[0]->CurrentDelayMs(), 30);
}

TEST_F(JtClient, StartTwiceKeepsOneThreadAndAStopEndsAReplyWaitAtOnce)
{
    Client->SetAutoStart(false);
    Run();
    Client->SetTimeOut(60000);
    std::mutex Mutex;
    std::set<std::thread::id> Senders;
    Client->SetOnSendValue(TXLangEvent(nullptr, [&] {
        std::lock_guard Lock(Mutex);
        Senders.insert(std::this_thread::get_id());
    }));
    Transport->SetAnswer(Serve);
    for (int I = 0; I < 20; ++I)
        Tags[I % 3]->SetValue(I);
    Client->Start();
    Client->Start();
    ASSERT_TRUE(WaitUntil([&] { return Client->ToDeviceTagArray().isEmpty() && Transport->Count() >= 4; }));
    {
        std::lock_guard Lock(Mutex);
        EXPECT_EQ(Senders.size(), 1u);
    }
    EXPECT_EQ(CountLines(Info, "JTClient1:JTClient1 Is Start"), 2);

    // Silence now: the next request waits up to a minute for its reply.
    Transport->SetAnswer({});
    const int Sent = Transport->Count();
    ASSERT_TRUE(WaitUntil([&] { return Transport->Count() > Sent; }));
    const auto Begin = std::chrono::steady_clock::now();
    Client->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - Begin, 20s);
    EXPECT_FALSE(Client->Running());
    EXPECT_EQ(CountLines(Errors, "No Respond."), 0);
    // Stopped from an event on the polling thread: posted, and the thread still ends.
    Client->SetOnSendValue(TXLangEvent(nullptr, [&] { Client->Stop(); }));
    Transport->SetAnswer(Serve);
    Tags[0]->SetValue(1);
    Client->Start();
    EXPECT_TRUE(WaitUntil([&] { return !Client->Running(); }));
}

TEST_F(JtClient, SettingsKeepTheirBoundsAndATagDelayOfZeroLoadsAsTen)
{
    Client->SetTimeOut(100);
    EXPECT_EQ(Client->TimeOut(), 500u);
    Client->SetDelay(-5);
    EXPECT_EQ(Client->Delay(), 0);

    auto *Tag = new TXJTTag(Client.get());
    Tag->SetName(QStringLiteral("Fresh"));
    EXPECT_EQ(Tag->Delay(), 0);
    Tag->SetDelay(3);
    EXPECT_EQ(Tag->Delay(), 10);
    auto Fresh = std::make_unique<TXJTTag>();
    Fresh->SetName(QStringLiteral("Fresh"));
    Fresh->SetValue(QStringLiteral("v"));
    const QString Text = ObjectToDfmText(Fresh.get());
    EXPECT_TRUE(Text.contains(QLatin1String("Delay = 0"))) << Text.toStdString();
    QString Error;
    std::unique_ptr<TComponent> Loaded(DfmTextToObject(Text, Error));
    ASSERT_TRUE(Loaded) << Error.toStdString();
    auto *Reloaded = qobject_cast<TXJTTag *>(Loaded.get());
    ASSERT_TRUE(Reloaded);
    EXPECT_EQ(Reloaded->Delay(), 10);
    EXPECT_EQ(Reloaded->Value().toString(), "v");
    // Loading queues no write.
    EXPECT_TRUE(Client->ToDeviceTagArray().isEmpty());
}
