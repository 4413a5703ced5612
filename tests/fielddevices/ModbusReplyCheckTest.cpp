// Replies no well-behaved device sends: the master must refuse them with a clear text and stay
// in step with the peer.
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
        {"older answer first", [](const Bytes &q) {
             Bytes old = ScriptedModbusPeer::Reply(q, {0x03, 0x04, 0xEE, 0xEE, 0xEE, 0xEE});
             old[1] = uint8_t(q[1] - 1);
             return Pieces{old, GoodReply(q)};
         }, nullptr},
        {"protocol id", [](const Bytes &q) { return Pieces{WithByte(GoodReply(q), 3, 1)}; }, " Reply Error."},
        {"length 1", [](const Bytes &q) { return Pieces{ScriptedModbusPeer::Reply(q, {})}; }, " Reply Error."},
        {"length 255", [](const Bytes &q) { return Pieces{WithByte(GoodReply(q), 5, 255)}; }, " Reply Error."},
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
        master.SetHost(QStringLiteral("127.0.0.1"));
        master.SetPort(peer.Port());
        master.SetWhileTimeOut(300);
        master.Connect();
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
        if (QLatin1String(c.ending) == QLatin1String(")  TimeOut:300ms."))
            continue; // the rest of that frame never comes: the connection cannot get back in step
        master.SetWhileTimeOut(5000);
        EXPECT_TRUE(master.ReadRegisters(3, 1, 2, data)) << master.MBError().toStdString();
        EXPECT_EQ(data, (std::vector<uint16_t>{0x0102, 0x0304}));
    }
}
