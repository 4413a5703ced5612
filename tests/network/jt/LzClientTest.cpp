// The LZ client and its tags against a scripted transport: replies and their failures, the
// separator, remote names, one tag per cycle, writes, and a stop during a reply wait.
#include "ReportRule.h"
#include "ObjectText.h"
#include "ScriptedTransport.h"
#include "XLZClient.h"

#include <chrono>

namespace {

using namespace std::chrono_literals;

// Runs the client without a project or a socket: the scripted transport receives the requests and
// gives the answers. Most tests drive the client one Cycle at a time on the test thread; the stop
// test starts its polling thread instead.
class LzClient : public ::testing::Test
{
protected:
    // These tests read the texts of the lines: each event gets its own.
    TEveryReportLine EveryLine;
    void SetUp() override
    {
        Client = std::make_unique<TXLZClient>();
        Client->SetName(QStringLiteral("LZClient1"));
        Client->SetAlarmError(&Errors);
        Client->SetAlarmInfo(&Info);
        Client->SetDelay(0);
        Client->SetTimeOut(100);
        // With the automatic start off, Initialize does not begin polling, and the tests decide
        // when a cycle runs.
        Client->SetAutoStart(false);
        // The order of creation is the order of reading: A has index 0, then come B and C.
        for (const char *Name : {"A", "B", "C"}) {
            auto *Tag = new TXLZTag(Client.get());
            Tag->SetRemoteLZName(QLatin1String(Name));
            Tag->SetParent(Client.get());
            Tags.append(Tag);
        }
        Transport = LinkScriptedTransport(Client.get());
    }
    // The client goes first, while the transport and both alarms it uses still exist. The pointers
    // in Tags are not valid after this.
    void TearDown() override { Client.reset(); }

    // Run start by hand: first the client, then its tags. It may be called again, as the reply
    // test does for each case, to make a new separator take effect.
    void Initialize()
    {
        Client->IRInitialize();
        for (TXLZTag *Tag : Tags)
            Tag->IRAfterRun();
    }
    // One call handles one tag's read or one write. The callback answers false throughout, so the
    // cycle is not asked to end early.
    void Cycle() { Client->Cycle([] { return false; }); }

    TXAlarm Errors;
    TXAlarm Info;
    std::unique_ptr<TScriptedTransport> Transport;
    std::unique_ptr<TXLZClient> Client;
    QList<TXLZTag *> Tags;
};

} // namespace

TEST_F(LzClient, RepliesThatRepeatTheRequestGiveTheValue)
{
    struct Case
    {
        const char *Name;
        QString Separator;
        QString Reply; // to the request for A; empty: none
        QString Value;  // of tag A afterwards
        QString Report; // empty: none
    };
    // The cases build on each other, as tag A keeps its value when a reply is refused. The "8" in
    // the last four rows is the value read by the fourth case. Only the prefix is cut off: "A=x=y"
    // loses "A=" and leaves "x=y".
    const Case Cases[] = {
        {"no separator", {}, "A42", "42", {}},
        {"with separator", "=", "A=7", "7", {}},
        {"the value may hold the separator", "=", "A=x=y", "x=y", {}},
        {"blanks around the separator go at run start", "  =  ", "A=8", "8", {}},
        {"another tag's reply is not taken", "=", "B=7", "8", "LZClient1:A No Respond "},
        {"prefixes compare exactly", "=", "a=7", "8", "LZClient1:A No Respond "},
        {"no reply", "=", {}, "8", "LZClient1:A No Respond "},
        {"nothing after the prefix", "=", "A=", "8", "LZClient1:A= Incorect Format."},
    };
    for (const Case &C : Cases) {
        Errors.ResetState();
        // Must come before Initialize, which trims the blanks: "  =  " becomes "=".
        Client->SetSeparator(C.Separator);
        Initialize();
        const QString Reply = C.Reply;
        Transport->SetAnswer([Reply](const QString &) -> std::optional<QString> {
            if (Reply.isEmpty())
                return std::nullopt;
            return Reply;
        });
        const int Before = Transport->Count();
        // Each case needs A to be the next tag; the two extra cycles at the end of the loop see to
        // that.
        ASSERT_EQ(Client->LZIndex(), 0) << C.Name;
        Cycle();
        ASSERT_EQ(Transport->Count(), Before + 1) << C.Name;
        EXPECT_EQ(Transport->Requests().last(), QStringLiteral("A") + Client->Separator()) << C.Name;
        EXPECT_EQ(Tags[0]->Value().toString(), C.Value) << C.Name;
        if (C.Report.isEmpty())
            EXPECT_TRUE(Errors.History().isEmpty()) << C.Name << ": " << Errors.History().join('|').toStdString();
        else
            EXPECT_EQ(CountLines(Errors, C.Report), 1) << C.Name << ": " << Errors.History().join('|').toStdString();
        // Finish the pass: B and C.
        Transport->SetAnswer({});
        // These move the index past B and C back to 0. Lines they leave in the error alarm are
        // cleared at the start of the next case.
        Cycle();
        Cycle();
    }
    EXPECT_EQ(Client->Separator(), "=");
}

TEST_F(LzClient, APassReadsOneTagPerCycleAndWritesGoFirstOnce)
{
    Client->SetSeparator(QStringLiteral(":"));
    Initialize();
    Transport->SetAnswer([](const QString &Request) -> std::optional<QString> {
        // Reads are two characters long, such as "A:", while a write carries its value as well, as
        // in "B:6".
        if (Request.size() > 2)
            return std::nullopt; // a write gets no reply
        // "C:" is answered with "C:vC", and without the prefix the tag's value is "vC".
        return Request + QStringLiteral("v") + Request.left(1);
    });
    std::atomic<int> Sends{0};
    Client->SetOnSendValue(TXLangEvent(nullptr, [&] { Sends.fetch_add(1); }));
    for (int I = 0; I < 3; ++I) {
        // The number counts finished passes, so it stays 0 until the third tag has been read.
        EXPECT_EQ(Client->TransactionNo(), 0u);
        Cycle();
    }
    EXPECT_EQ(Client->TransactionNo(), 1u);
    EXPECT_EQ(Transport->Requests(), (QStringList{"A:", "B:", "C:"}));
    EXPECT_EQ(Tags[2]->Value().toString(), "vC");

    // A write between two reads: sent once, without waiting for anything.
    Cycle(); // A
    // Two values are set before the next cycle, and only the later one is sent: one "B:6" and no
    // "B:5".
    Tags[1]->SetValue(5);
    Tags[1]->SetValue(6);
    Cycle();
    // The write did not use up B's turn, so its read follows in the next cycle.
    Cycle(); // B
    EXPECT_EQ(Transport->Requests().mid(3), (QStringList{"A:", "B:6", "B:"}));
    // Three reads in the first pass, then two reads and one write: the event fires for both kinds.
    EXPECT_EQ(Sends.load(), 6);
    EXPECT_TRUE(Errors.History().isEmpty()) << Errors.History().join('|').toStdString();
}

TEST_F(LzClient, RemoteNamesKeepOnlyLettersDigitsAndUnderscoresAlsoWhenLoaded)
{
    // The blank and the dot are each replaced by an underscore, not dropped.
    Tags[0]->SetRemoteLZName(QStringLiteral("Temp 1.A"));
    EXPECT_EQ(Tags[0]->RemoteLZName(), "Temp_1_A");
    QString Error;
    std::unique_ptr<TComponent> Loaded(DfmTextToObject(QStringLiteral("object T: TXLZTag\n"
                                                                      "  RemoteLZName = 'x-y z'\n"
                                                                      "  Delay = 0\n"
                                                                      "end\n"),
                                                       Error));
    auto *Tag = qobject_cast<TXLZTag *>(Loaded.get());
    ASSERT_TRUE(Tag) << Error.toStdString();
    EXPECT_EQ(Tag->RemoteLZName(), "x_y_z");
    // The text asks for 0, and the loaded tag has 10.
    EXPECT_EQ(Tag->Delay(), 10);
    Client->SetTimeOut(50);
    // A time-out below 100 is raised to 100.
    EXPECT_EQ(Client->TimeOut(), 100u);
}

TEST_F(LzClient, AStopDuringAReplyWaitEndsItAtOnceWithoutAReport)
{
    Info.ResetState();
    Client->Stop();
    EXPECT_EQ(CountLines(Info, "LZClient1:LZClient1 Is Stop"), 1);
    // Far longer than the 20 seconds allowed below, so a Stop that sat out the reply wait would
    // fail the check.
    Client->SetTimeOut(60000);
    Initialize();
    Client->Start();
    EXPECT_EQ(CountLines(Info, "LZClient1:LZClient1 Is Start"), 1);
    // No answer has been scripted, so once the first request is counted the polling thread is
    // waiting for a reply.
    ASSERT_TRUE(WaitUntil([&] { return Transport->Count() == 1; }));
    const auto Begin = std::chrono::steady_clock::now();
    Client->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - Begin, 20s);
    EXPECT_FALSE(Client->Running());
    // The interrupted wait must not be reported as a missing reply.
    EXPECT_TRUE(Errors.History().isEmpty()) << Errors.History().join('|').toStdString();
    // The tag whose wait was cut short is read first after a restart.
    EXPECT_EQ(Client->LZIndex(), 0);
}
