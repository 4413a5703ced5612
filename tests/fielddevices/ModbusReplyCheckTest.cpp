// Replies no well-behaved device sends: the master must refuse them with a clear text and get
// back in step with the peer at once.
#include "IdModBusClient.h"
#include "ScriptedModbusPeer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;
using Pieces = std::vector<Bytes>;

// A good answer to a read of two holding registers: 0x0102, 0x0304.
Bytes GoodReply(const Bytes &Request)
{
    return ScriptedModbusPeer::Reply(Request, {0x03, 0x04, 0x01, 0x02, 0x03, 0x04});
}

struct ReplyCase
{
    const char *name;
    std::function<Pieces(const Bytes &)> answer;
    const char *ending; // of MBError; nullptr: the read succeeds
};

// Connected to Peer, with a short reply wait for the cases that time out.
void ConnectTo(TIdModBusClient &Master, const ScriptedModbusPeer &Peer)
{
    Master.SetHost(QStringLiteral("127.0.0.1"));
    Master.SetPort(Peer.Port());
    Master.SetWhileTimeOut(300);
    Master.Connect();
}

Bytes WithByte(Bytes Frame, size_t Index, uint8_t Value)
{
    Frame.at(Index) = Value;
    return Frame;
}

} // namespace

TEST(ModbusReplyCheck, RepliesAreCheckedByTheirHeaderAndContent)
{
    const ReplyCase cases[] = {
        {"good", [](const Bytes &q) { return Pieces{GoodReply(q)}; }, nullptr},
        {"other unit id", [](const Bytes &q) { return Pieces{WithByte(GoodReply(q), 6, 1)}; }, nullptr},
        {"in pieces", [](const Bytes &q) {
             const Bytes r = GoodReply(q);
             return Pieces{Bytes(r.begin(), r.begin() + 3), Bytes(r.begin() + 3, r.begin() + 9), Bytes(r.begin() + 9, r.end())};
         }, nullptr},
        // No request of ours timed out: an id that is not the request's answers nothing.
        {"id of no open request", [](const Bytes &q) {
             Bytes other = ScriptedModbusPeer::Reply(q, {0x03, 0x04, 0xEE, 0xEE, 0xEE, 0xEE});
             other[1] = uint8_t(q[1] - 1);
             return Pieces{other, GoodReply(q)};
         }, " Reply Error."},
        {"protocol id", [](const Bytes &q) { return Pieces{WithByte(GoodReply(q), 3, 1)}; }, " Reply Error."},
        {"length 0", [](const Bytes &q) { return Pieces{WithByte(GoodReply(q), 5, 0)}; }, " Reply Error."},
        {"length 1", [](const Bytes &q) { return Pieces{ScriptedModbusPeer::Reply(q, {})}; }, " Reply Error."},
        {"length 255", [](const Bytes &q) { return Pieces{WithByte(GoodReply(q), 5, 255)}; }, " Reply Error."},
        {"length 65535", [](const Bytes &q) { return Pieces{WithByte(WithByte(GoodReply(q), 4, 0xFF), 5, 0xFF)}; },
         " Reply Error."},
        // The rest of the frame never comes: the next request must not read these bytes.
        {"length 200, five bytes", [](const Bytes &q) {
             return Pieces{WithByte(ScriptedModbusPeer::Reply(q, {0x03, 0x04, 0x01, 0x02, 0x03}), 5, 200)};
         }, ")  TimeOut:300ms."},
        {"byte count", [](const Bytes &q) {
             return Pieces{ScriptedModbusPeer::Reply(q, {0x03, 0x06, 0, 1, 0, 2, 0, 3})};
         }, " Reply Error."},
        {"short data", [](const Bytes &q) { return Pieces{ScriptedModbusPeer::Reply(q, {0x03, 0x04, 0, 1})}; }, " Reply Error."},
        {"exception without code", [](const Bytes &q) { return Pieces{ScriptedModbusPeer::Reply(q, {0x83})}; }, " Reply Error."},
        {"other function", [](const Bytes &q) {
             return Pieces{ScriptedModbusPeer::Reply(q, {0x04, 0x04, 0, 1, 0, 2})};
         }, " Result Function Error."},
        {"other function's exception", [](const Bytes &q) { return Pieces{ScriptedModbusPeer::Reply(q, {0x84, 0x02})}; }, " Result Function Error."},
        {"exception 2", [](const Bytes &q) { return Pieces{ScriptedModbusPeer::Reply(q, {0x83, 0x02})}; }, ")  Illegal Address."},
        {"exception 4", [](const Bytes &q) { return Pieces{ScriptedModbusPeer::Reply(q, {0x83, 0x04})}; }, ")  Illega Error."},
        {"exception 7", [](const Bytes &q) { return Pieces{ScriptedModbusPeer::Reply(q, {0x83, 0x07})}; }, ")  Check Sum Error."},
        {"half a header", [](const Bytes &q) { return Pieces{Bytes(q.begin(), q.begin() + 4)}; }, ")  TimeOut:300ms."},
    };
    for (const ReplyCase &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedModbusPeer peer([&](const Bytes &q) {
            // The second request of each case is answered properly: the master must be back in step.
            return q[1] == 1 ? c.answer(q) : Pieces{GoodReply(q)};
        });
        TIdModBusClient master;
        ConnectTo(master, peer);
        std::vector<uint16_t> data;
        const bool ok = master.ReadRegisters(3, 1, 2, data);
        if (!c.ending) {
            EXPECT_TRUE(ok) << master.MBError().toStdString();
            EXPECT_EQ(data, (std::vector<uint16_t>{0x0102, 0x0304}));
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_TRUE(master.MBError().startsWith(QStringLiteral("( Function: 0x03 Register: 0x0001 Registers Count: 0x0002) ")))
            << master.MBError().toStdString();
        EXPECT_TRUE(master.MBError().endsWith(QLatin1String(c.ending))) << master.MBError().toStdString();
        master.SetWhileTimeOut(5000);
        EXPECT_TRUE(master.ReadRegisters(3, 1, 2, data)) << master.MBError().toStdString();
        EXPECT_EQ(data, (std::vector<uint16_t>{0x0102, 0x0304}));
    }
}

TEST(ModbusReplyCheck, ALateAnswerToARequestThatTimedOutIsSkipped)
{
    // Request 1 is answered only after request 2 was sent, just before request 2's own answer;
    // request 3 gets an answer with request 1's id once more, which answers nothing open.
    ScriptedModbusPeer peer([](const Bytes &q) {
        switch (q[1]) {
        case 1: return Pieces{};
        case 2: {
            Bytes late = ScriptedModbusPeer::Reply(q, {0x03, 0x04, 0xEE, 0xEE, 0xEE, 0xEE});
            late[1] = 1;
            return Pieces{late, GoodReply(q)};
        }
        case 3: {
            Bytes stale = GoodReply(q);
            stale[1] = 1;
            return Pieces{stale};
        }
        default: return Pieces{GoodReply(q)};
        }
    });
    TIdModBusClient master;
    ConnectTo(master, peer);
    std::vector<uint16_t> data;
    EXPECT_FALSE(master.ReadRegisters(3, 1, 2, data));
    EXPECT_TRUE(master.MBError().endsWith(QLatin1String(")  TimeOut:300ms."))) << master.MBError().toStdString();
    master.SetWhileTimeOut(5000);
    EXPECT_TRUE(master.ReadRegisters(3, 1, 2, data)) << master.MBError().toStdString();
    EXPECT_EQ(data, (std::vector<uint16_t>{0x0102, 0x0304}));
    EXPECT_FALSE(master.ReadRegisters(3, 1, 2, data));
    EXPECT_TRUE(master.MBError().endsWith(QLatin1String(")  Reply Error."))) << master.MBError().toStdString();
    EXPECT_TRUE(master.ReadRegisters(3, 1, 2, data)) << master.MBError().toStdString();
    EXPECT_EQ(master.LastTransactionID(), 4);
}
