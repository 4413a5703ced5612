// The JT server from a project text: every request form and failure against two values published
// through reference tags, and a TCP request server whose method holds a JT server, against a raw
// loopback peer.
#include "ReportRule.h"
#include "TcpProjectFixture.h"
#include "XJTServer.h"
#include "XRTag.h"
#include "XTCPServer.h"
#include "XValue.h"

#include <thread>

namespace {

using namespace std::chrono_literals;

// Shared by Start and by the request server test. ValB has no Value line, so a read of it gives
// the empty string.
const QString ServedValues = QStringLiteral("  object ValA: TXValue\n"
                                            "    Value = '1'\n"
                                            "  end\n"
                                            "  object ValB: TXValue\n"
                                            "  end\n");

// Tests either call Start for the usual project or, like the request server test, run a text of
// their own. Requests are put in with SetValue and the reply is read from Value, so no socket is
// needed except in that last test.
class JtServer : public TcpProjectTest
{
protected:
    // These tests read the texts of the lines: each event gets its own.
    TEveryReportLine EveryLine;
    // JTServer1 publishes two plain values and, as Typed, an alarm's AlarmType, a property that
    // can refuse a text. JTServer2 has no reference tags at all.
    void Start()
    {
        Run(ServedValues
            + QStringLiteral("  object JTServer1: TXJTServer\n"
                             "    object A: TXRTag\n"
                             "      RefObject = ValA\n"
                             "      PropertyName = 'Value'\n"
                             "    end\n"
                             "    object B: TXRTag\n"
                             "      RefObject = ValB\n"
                             "      PropertyName = 'Value'\n"
                             "    end\n"
                             "    object Typed: TXRTag\n"
                             "      RefObject = InfoAlarm\n"
                             "      PropertyName = 'AlarmType'\n"
                             "    end\n"
                             "  end\n"
                             "  object JTServer2: TXJTServer\n"
                             "  end\n"));
        Server = Find<TXJTServer>("JTServer1");
        ASSERT_TRUE(Server);
    }
    // The reply to Request and the error lines it caused.
    QString Ask(TXJTServer *To, const QString &Request, QStringList &ErrorLines)
    {
        // Clears the history first, so the lines collected afterwards belong to this request
        // alone.
        Errors->ResetState();
        // The reply is read straight after this call with no wait in between, so the helper
        // depends on the server answering within SetValue.
        To->SetValue(Request);
        ErrorLines = Errors->History();
        return To->Value().toString();
    }

    // Set by Start; stays null in a test that does not call it.
    TXJTServer *Server = nullptr;
    uint16_t Port = 0;
};

} // namespace

TEST_F(JtServer, AnswersEachRequestFormAndReportsEveryFailure)
{
    Start();
    EXPECT_FALSE(Server->Visible());
    struct Case
    {
        const char *Name;
        QString Request;
        QString Reply;
        QString Error; // a part of the one error line expected; empty: none
    };
    // Ten thousand nested arrays with matching brackets: well formed, so the parse error expected
    // below comes from the depth and not from the syntax.
    const QString Deep = QString(10000, QLatin1Char('[')) + QString(10000, QLatin1Char(']'));
    // The cases run in order on one server. None of them changes ValA, so "1" holds throughout. An
    // empty expected reply also shows that the previous reply is not left in Value: the read
    // without an array comes right after a case that was answered.
    const Case Cases[] = {
        {"list", R"({"LST":0})", R"({"LST":["A","B","Typed"]})", {}},
        {"read with one unknown name", R"({"GET":["A","X"]})", R"({"SET":{"A":"1"}})", "JTServer1:Tag: X Not Found."},
        {"read in another order", R"({"GET":["B","A"]})", R"({"SET":{"B":"","A":"1"}})", {}},
        {"names compare exactly", R"({"GET":["a"]})", R"({"SET":{}})", "JTServer1:Tag: a Not Found."},
        {"only the first member counts", R"({"GET":["A"],"SET":{"A":"9"}})", R"({"SET":{"A":"1"}})", {}},
        {"read without an array", R"({"GET":"A"})", {}, "JTServer1:GET No Array"},
        {"write without an object", R"({"SET":["A"]})", {}, "JTServer1:SET No Array"},
        {"another command", R"({"PING":1})", {}, "JTServer1:PING No Support Command"},
        {"no JSON", "abc", {}, "JTServer1:JTServer1 Parse Error"},
        {"not an object", R"(["LST"])", {}, "JTServer1:JTServer1 Parse Error"},
        {"nesting beyond the reader's bound", R"({"GET":)" + Deep + "}", {}, "JTServer1:JTServer1 Parse Error"},
        {"an empty object", "{}", {}, {}},
        {"a write the property refuses", R"({"SET":{"Typed":"nonsense"}})", {},
         "JTServer1:JTServer1: 'nonsense' is not a member of TXAlarmType"},
    };
    for (const Case &C : Cases) {
        QStringList Lines;
        EXPECT_EQ(Ask(Server, C.Request, Lines), C.Reply) << C.Name;
        // A case without an Error text demands that no line was written, not merely that none
        // matches.
        if (C.Error.isEmpty()) {
            EXPECT_TRUE(Lines.isEmpty()) << C.Name << ": " << Lines.join('|').toStdString();
        } else {
            // Exactly one line is required before it is read by index. Only its end is compared,
            // so whatever the alarm puts before the message does not matter.
            ASSERT_EQ(Lines.size(), 1) << C.Name << ": " << Lines.join('|').toStdString();
            EXPECT_TRUE(Lines[0].endsWith(C.Error)) << C.Name << ": " << Lines[0].toStdString();
        }
    }

    // A server without reference tags lists nothing.
    QStringList Lines;
    // The value given with LST is an empty array here and 0 in the table above; the server accepts
    // both.
    EXPECT_EQ(Ask(Find<TXJTServer>("JTServer2"), R"({"LST":[]})", Lines), R"({"LST":[]})");
}

TEST_F(JtServer, WritesSetTheBoundPropertiesAndValuesTravelUnchanged)
{
    Start();
    auto *ValA = Find<TXValue>("ValA");
    QStringList Lines;
    // The reply to a write is the number of values set: A is found and Q is not, which makes 1.
    // The unknown name does not stop the write to A.
    EXPECT_EQ(Ask(Server, R"({"SET":{"A":"5","Q":"1"}})", Lines), R"({"SET":1})");
    EXPECT_EQ(ValA->Value().toString(), "5");
    ASSERT_EQ(Lines.size(), 1);
    // The message for an unknown name has two blanks before "Not" after a write and one after a
    // read. The expected texts in this file rely on that difference.
    EXPECT_TRUE(Lines[0].endsWith("JTServer1:Tag: Q  Not Found.")) << Lines[0].toStdString();

    // A quote, a backslash and a line break go in escaped and come back the same way.
    const QString Odd = QStringLiteral("say \"hi\"\\\r\nbye");
    // The raw string keeps the backslashes, so the server receives JSON escapes and has to decode
    // them. Odd, written with C++ escapes, is the decoded text.
    EXPECT_EQ(Ask(Server, QStringLiteral(R"({"SET":{"B":"say \"hi\"\\\r\nbye"}})"), Lines), R"({"SET":1})");
    EXPECT_EQ(Find<TXValue>("ValB")->Value().toString(), Odd);
    const QString Reply = Ask(Server, R"({"GET":["B"]})", Lines);
    EXPECT_EQ(Reply, QStringLiteral(R"({"SET":{"B":"say \"hi\"\\\r\nbye"}})"));
    // Replies may travel over connections that end each message with a line break, where a raw one
    // inside the value would cut the reply in two.
    EXPECT_FALSE(Reply.contains(QLatin1Char('\n')));
}

// Unknown names come from outside, by the thousand if a peer likes: under the rate rule a flood
// of them gives one line at once and one line with their count when the period ends, and every
// earlier line stays in the error alarm's short history.
TEST_F(JtServer, AFloodOfUnknownNamesGivesOneLineThenOneCountLine)
{
    // The test moves the rule's time on itself through Advance, so the periods below pass without
    // real waiting.
    TReportClock Clock;
    Start();
    // Builds the argument of one request. With prefix "x0_" and count 2 it gives ["x0_0","x0_1"]
    // for a read, or {"x0_0":"1","x0_1":"1"} for a write when Pairs is set.
    const auto Names = [](const QString &Prefix, int Count, bool Pairs) {
        QStringList Items;
        for (int i = 0; i < Count; ++i)
            Items.append(Pairs ? QStringLiteral("\"%1%2\":\"1\"").arg(Prefix).arg(i)
                               : QStringLiteral("\"%1%2\"").arg(Prefix).arg(i));
        return Pairs ? u'{' + Items.join(QLatin1Char(',')) + u'}' : u'[' + Items.join(QLatin1Char(',')) + u']';
    };
    struct Case
    {
        const char *Name;
        int Requests, NamesEach;
        bool Write;
        // First is the end of the line written at once, Count the end of the one written when the
        // period is over; an empty Count means there is no second line.
        QString First, Count;
    };
    // The first event gets its own line and the others are counted: 500 requests of ten names are
    // 5000 events, leaving 4999, and 20,000 names in one request leave 19999. The count line
    // carries the last name seen, such as x499_9. A single event leaves nothing to count.
    const Case Cases[] = {
        {"one unknown read", 1, 1, false, "JTServer1:Tag: x0_0 Not Found.", ""},
        {"500 reads of ten unknown names", 500, 10, false, "JTServer1:Tag: x0_0 Not Found.",
         "JTServer1:Tag: x499_9 Not Found. (4999 times since the last line)"},
        {"one read of 20,000 unknown names", 1, 20000, false, "JTServer1:Tag: x0_0 Not Found.",
         "JTServer1:Tag: x0_19999 Not Found. (19999 times since the last line)"},
        {"500 writes of ten unknown names", 500, 10, true, "JTServer1:Tag: x0_0  Not Found.",
         "JTServer1:Tag: x499_9  Not Found. (4999 times since the last line)"},
    };
    for (const Case &C : Cases) {
        // A period without events between the cases: each begins afresh.
        Clock.Advance(std::chrono::seconds(20));
        // Writes out what the previous case may still have pending. It must come before
        // ResetState, or that line would land in the new case's history.
        TReportGate::FlushDue();
        Errors->ResetState();
        // Stands for a line that was there before the flood. It must still be the first in the
        // history at the end.
        Errors->SetSystemText(QStringLiteral("Earlier:kept"));
        for (int K = 0; K < C.Requests; ++K) {
            // The request's number goes into the prefix, so no name repeats within a case and the
            // rule cannot be merging equal texts.
            const QString Prefix = QStringLiteral("x%1_").arg(K);
            Server->SetValue(C.Write ? R"({"SET":)" + Names(Prefix, C.NamesEach, true) + u'}'
                                     : R"({"GET":)" + Names(Prefix, C.NamesEach, false) + u'}');
            // Unknown names do not make the request fail: a write answers that 0 values were set,
            // a read answers with an empty object.
            ASSERT_EQ(Server->Value().toString(), C.Write ? R"({"SET":0})" : R"({"SET":{}})") << C.Name;
        }
        QStringList Lines = Errors->History();
        // No time has passed during the flood, so there are two lines: the earlier one and the
        // first event.
        ASSERT_EQ(Lines.size(), 2) << C.Name << ": " << Lines.join(u'\n').toStdString();
        EXPECT_TRUE(Lines[0].endsWith("Earlier:kept")) << C.Name;
        EXPECT_TRUE(Lines[1].endsWith(C.First)) << C.Name << ": " << Lines[1].toStdString();
        // The count comes when the period ends, once.
        Clock.Advance(std::chrono::seconds(10));
        TReportGate::FlushDue();
        // A second period passes without new events. The size checks below would fail if the count
        // were written again.
        Clock.Advance(std::chrono::seconds(10));
        TReportGate::FlushDue();
        Lines = Errors->History();
        if (C.Count.isEmpty()) {
            EXPECT_EQ(Lines.size(), 2) << C.Name << ": " << Lines.join(u'\n').toStdString();
        } else {
            ASSERT_EQ(Lines.size(), 3) << C.Name << ": " << Lines.join(u'\n').toStdString();
            EXPECT_TRUE(Lines[2].endsWith(C.Count)) << C.Name << ": " << Lines[2].toStdString();
        }
    }
}

TEST_F(JtServer, ARequestServerWhoseMethodHoldsAJtServerAnswersEachPeerOnItsConnectionInOrder)
{
    Port = FreePort();
    // The method hands the request to the JT server through its value link; the JT server's link
    // puts the reply into the method's Value.
    Run(ServedValues
        + QStringLiteral("  object TCPServer1: TXTCPServer\n"
                         "    ServerPort = %1\n"
                         "    LineEnd = '#13+#10'\n"
                         "    object Method1: TXTCPServerMethod\n"
                         "      object ToJT: TXLinkToValue\n"
                         "        ToObject = JTServer1\n"
                         "      end\n"
                         "      object JTServer1: TXJTServer\n"
                         "        object A: TXRTag\n"
                         "          RefObject = ValA\n"
                         "          PropertyName = 'Value'\n"
                         "        end\n"
                         "        object ToMethod: TXLinkToValue\n"
                         "          ToObject = Method1\n"
                         "        end\n"
                         "      end\n"
                         "    end\n"
                         "  end\n")
            .arg(Port));
    auto *Tcp = Find<TXTCPServer>("TCPServer1");
    // The peer connects right after this, so the server must be listening by then.
    ASSERT_TRUE(WaitUntil([&] { return Tcp->Active(); })) << History(Errors).toStdString();

    PeerSocket::LineClient Client(Port);
    constexpr int Requests = 1000;
    std::string Burst;
    // Even requests ask for A twice, odd ones once, so neighbouring replies differ and a lost or
    // swapped one shows up at its index.
    for (int I = 0; I < Requests; ++I)
        Burst += (I % 2 ? R"({"GET":["A"]})" : R"({"GET":["A","A"]})") + std::string("\r\n");
    // Belongs to the peer thread until the join; the test thread reads it only afterwards, so it
    // needs no lock.
    std::vector<std::string> Replies;
    std::atomic<bool> Done{false};
    // The peer has a thread of its own because its reads block, while the test thread waits in
    // WaitUntil.
    std::thread Peer([&] {
        // The whole burst goes out before the first reply is read, so the server has to keep the
        // order of requests that are already queued up.
        Client.Send(Burst);
        std::string Line;
        // Ends after 1000 replies or at the first read that fails or times out. Done is set in
        // both cases, so the test thread is not left waiting for replies that do not come.
        while (int(Replies.size()) < Requests && Client.ReadUntil("\r\n", Line, 30000))
            Replies.push_back(Line);
        Done.store(true);
    });
    // An EXPECT, not an ASSERT: the test must go on to the join, since destroying a thread that
    // was not joined ends the process.
    EXPECT_TRUE(WaitUntil([&] { return Done.load(); }, 120s));
    Peer.join();
    ASSERT_EQ(int(Replies.size()), Requests) << History(Errors).toStdString();
    // A name asked for twice is answered twice, even though the object then holds the same key two
    // times.
    for (int I = 0; I < Requests; ++I)
        ASSERT_EQ(Replies[size_t(I)], I % 2 ? R"({"SET":{"A":"1"}})" : R"({"SET":{"A":"1","A":"1"}})") << I;
    EXPECT_TRUE(History(Errors).isEmpty()) << History(Errors).toStdString();
}
