// A device that sends one broken reply among good ones: the communicator reports it once, gets
// back in step with the very next request and delivers every value served after it.
#include "ScriptedModbusPeer.h"
#include "TestSupport.h"
#include "WaitUntil.h"
#include "XAlarm.h"
#include "XModBusTCPClient.h"
#include "XPlcMTag.h"

#include <gtest/gtest.h>
#include <functional>
#include <mutex>

namespace {

using Bytes = std::vector<uint8_t>;
using Pieces = std::vector<Bytes>;

constexpr int BadRequest = 3; // the request that gets the broken reply

struct ResyncCase
{
    const char *name;
    std::function<Pieces(const Bytes &Request)> broken;
    const char *errorLine; // the one line the broken reply gives
};

Bytes ValueReply(const Bytes &Request, uint16_t Value)
{
    return ScriptedModbusPeer::Reply(Request, {0x03, 0x02, uint8_t(Value >> 8), uint8_t(Value & 0xFF)});
}

Bytes WithByte(Bytes Frame, size_t Index, uint8_t Value)
{
    Frame.at(Index) = Value;
    return Frame;
}

const QString ReadError = QStringLiteral("TCP1: Read Error :( Function: 0x03 Register: 0x0005 Registers Count: 0x0001) ");

// Serves register 5 with a new value per request (the request's number), except for one broken
// reply, and records what it served; the tag records what reached it.
struct ResyncRun
{
    explicit ResyncRun(std::function<Pieces(const Bytes &Request)> Broken)
        : broken(std::move(Broken)), peer([this](const Bytes &q) {
              std::lock_guard guard(lock);
              if (++requests == BadRequest)
                  return broken(q);
              served << uint(requests);
              return Pieces{ValueReply(q, uint16_t(requests))};
          })
    {
        comm.SetName(QStringLiteral("TCP1"));
        comm.SetDeviceIp(QStringLiteral("127.0.0.1"));
        comm.SetDevicePort(peer.Port());
        comm.SetDelay(0);
        comm.SetTimeOut(1000);
        comm.SetAlarmError(&errors);
        errors.SetOnAlarm(TXLangEvent(&errors, [this] {
            std::lock_guard guard(lock);
            errorLines << errors.Text();
        }));
        tag->SetRegType(TXRegType::tgUint16);
        tag->SetRegFunction(TXModBusRegFunction::fnHoldingReg);
        tag->SetRegAddress(QStringLiteral("5"));
        tag->SetParent(&comm);
        tag->SetOnReadValue(TXLangEvent(tag, [this] {
            std::lock_guard guard(lock);
            delivered << tag->Value().toUInt();
        }));
        comm.IRInitialize();
        comm.Start();
    }
    ~ResyncRun() { comm.IRClose(); }

    std::function<Pieces(const Bytes &Request)> broken;
    std::mutex lock;
    int requests = 0;
    QList<uint> served, delivered;
    QStringList errorLines;
    TXAlarm errors;
    TXModBusTCPClient comm;
    TXPlcMTag *tag = new TXPlcMTag(&comm);
    ScriptedModbusPeer peer; // last: its thread starts once everything else exists
};

} // namespace

TEST(ModbusTcpResync, OneBrokenReplyCostsOneRequestAndNoValue)
{
    const ResyncCase cases[] = {
        // The length promises far more than comes: only the time-out ends the wait.
        {"length 200, five bytes",
         [](const Bytes &q) { return Pieces{WithByte(ScriptedModbusPeer::Reply(q, {0x03, 0x02, 0xEE, 0xEE, 0xEE}), 5, 200)}; },
         " TimeOut:1000ms."},
        {"length 0", [](const Bytes &q) { return Pieces{WithByte(ValueReply(q, 0xEEEE), 5, 0)}; }, " Reply Error."},
        {"length 1", [](const Bytes &q) { return Pieces{WithByte(ValueReply(q, 0xEEEE), 5, 1)}; }, " Reply Error."},
        {"length 65535",
         [](const Bytes &q) { return Pieces{WithByte(WithByte(ValueReply(q, 0xEEEE), 4, 0xFF), 5, 0xFF)}; },
         " Reply Error."},
        {"wrong transaction id",
         [](const Bytes &q) { return Pieces{WithByte(ValueReply(q, 0xEEEE), 1, uint8_t(q[1] + 7))}; }, " Reply Error."},
    };
    for (const ResyncCase &c : cases) {
        SCOPED_TRACE(c.name);
        ResyncRun run(c.broken);
        const auto deliveredAfterBad = [&] {
            std::lock_guard guard(run.lock);
            return run.delivered.count() - (BadRequest - 1);
        };
        ASSERT_TRUE(WaitUntil([&] { return deliveredAfterBad() >= 5; }));
        std::lock_guard guard(run.lock);
        // Every value served reached the tag, in order: the first one after the broken reply is
        // the answer to the very next request.
        EXPECT_EQ(run.delivered, run.served.mid(0, run.delivered.size()));
        EXPECT_EQ(run.delivered.mid(BadRequest - 1, 1), QList<uint>{uint(BadRequest + 1)});
        EXPECT_EQ(run.errorLines, QStringList{ReadError + QLatin1String(c.errorLine)});
    }
}

TEST(ModbusTcpResync, AReplyCutOffByACloseIsReportedAndPollingGoesOnAfterTheReconnect)
{
    ResyncRun run([](const Bytes &q) {
        const Bytes r = ValueReply(q, 0xEEEE);
        return Pieces{Bytes(r.begin(), r.begin() + 8), Bytes{}};
    });
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard guard(run.lock);
        return run.delivered.count() >= BadRequest + 3;
    }));
    std::lock_guard guard(run.lock);
    EXPECT_EQ(run.delivered, run.served.mid(0, run.delivered.size()));
    EXPECT_EQ(run.errorLines, QStringList{QStringLiteral("TCP1:Connection Closed.")});
}
