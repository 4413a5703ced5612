#include "ClientHandleThread.h"
#include "Dispatcher.h"
#include "MqttPacket.h"
#include "MqttSocket.h"
#include "ReportThrottle.h"
#include <vector>

namespace {

// One thing the reader hands over: a packet, or a report when Report is set.
struct TReaderItem
{
    TMQTTMessage Message;
    QString Report;
};

} // namespace

TClientHandleThread::TClientHandleThread(TTdMqtt *Owner, std::shared_ptr<TMqttSocket> Socket,
                                         TTdMqtt::THandlers Handlers)
    : FOwner(Owner), FSocket(std::move(Socket)), FHandlers(std::move(Handlers))
{
}

TClientHandleThread::~TClientHandleThread()
{
    TerminateAndWait();
}

void TClientHandleThread::TerminatedSet()
{
    FSocket->Shutdown();
}

void TClientHandleThread::Execute()
{
    std::vector<uint8_t> Buffer(64 * 1024);
    TMqttPacketReader Reader;
    std::vector<TReaderItem> Items;
    // What the broker sends is outside input: packets this client cannot use are reported by
    // kind, the first at once and then at most one line per period with the count, so that a
    // broken peer cannot flood the error alarm.
    TReportThrottle Throttle;
    Throttle.SetPeriod(std::chrono::milliseconds(FOwner->ReportPeriod()));
    const auto Report = [&Items, &Throttle](const QString &Text) {
        // One kind whatever its numbers ("Packet of 5000 bytes dropped").
        QString Kind = Text;
        Kind.removeIf([](QChar C) { return C.isDigit(); });
        const QString Line = Throttle.Note(Kind, Text);
        if (!Line.isNull())
            Items.push_back({{}, Line});
    };
    while (!Terminated() && FSocket->Connected()) {
        size_t Count = 0;
        // A stop or a closed connection ends a waiting read at once (the socket is shut down), so
        // the read waits for bytes only, or for the next held-back report line to fall due.
        int Wait = -1;
        if (const auto Due = Throttle.NextDue())
            Wait = int(std::max<qint64>(
                0, std::chrono::ceil<std::chrono::milliseconds>(*Due - std::chrono::steady_clock::now()).count()));
        try {
            Count = FSocket->Read(Buffer.data(), Buffer.size(), Wait);
        } catch (const Exception &) {
            break;
        }
        Items.clear();
        if (Count > 0) {
            FOwner->NoteReceived();
            const bool InStep = Reader.Feed(
                std::span<const uint8_t>(Buffer.data(), Count),
                [&Items, &Report](TMQTTMessage &&Message) {
                    if (const QString Problem = Mqtt::PacketProblem(Message); !Problem.isNull())
                        Report(Problem);
                    else
                        Items.push_back({std::move(Message), {}});
                },
                Report);
            if (!InStep)
                FSocket->Shutdown(); // the stream cannot be followed any further
        }
        for (const QString &Line : Throttle.TakeDue())
            Items.push_back({{}, Line});
        if (Items.empty())
            continue;
        try {
            const bool Delivered = TDispatcher::Synchronize(FOwner, [this, &Items] {
                for (const TReaderItem &Item : Items) {
                    if (Terminated())
                        return;
                    try {
                        if (!Item.Report.isNull()) {
                            if (FHandlers.Report)
                                FHandlers.Report(FOwner, Item.Report);
                        } else {
                            Dispatch(Item.Message);
                        }
                    } catch (...) {
                        // A handler's failure costs its own packet only.
                    }
                }
            });
            if (!Delivered)
                break;
        } catch (const EThreadStopping &) {
            break;
        } catch (...) {
        }
    }
    FOwner->ReaderLost(FSocket.get());
}

void TClientHandleThread::Dispatch(const TMQTTMessage &Message)
{
    const auto Data = std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(Message.Data.constData()),
                                               size_t(Message.Data.size()));
    if (Message.FixedHeader == 0)
        return;
    switch (Message.Type()) {
    case Mqtt::TPacketType::ConnAck:
        if (FHandlers.ConnAck)
            FHandlers.ConnAck(FOwner, Mqtt::ConnAckText(Data));
        break;
    case Mqtt::TPacketType::Publish: {
        QString Topic, Payload;
        if (Mqtt::ParsePublish(Data, Topic, Payload) && FHandlers.Publish)
            FHandlers.Publish(FOwner, Topic, Payload);
        break;
    }
    case Mqtt::TPacketType::SubAck: {
        int MessageID = 0, GrantedQoS = 0;
        if (Mqtt::ParseSubAck(Data, MessageID, GrantedQoS) && FHandlers.SubAck)
            FHandlers.SubAck(FOwner, MessageID, GrantedQoS);
        break;
    }
    case Mqtt::TPacketType::PingResp:
        if (FHandlers.PingResp)
            FHandlers.PingResp(FOwner);
        break;
    default: // UNSUBACK, PUBACK and the rest are not ours to answer
        break;
    }
}
