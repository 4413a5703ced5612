#include "ClientHandleThread.h"
#include "Dispatcher.h"
#include "MqttPacket.h"
#include "MqttSocket.h"
#include "ReportThrottle.h"
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// One thing the reader hands over: a packet, or a report when Report is set.
struct TReaderItem
{
    TMQTTMessage Message;
    QString Report;
};

} // namespace

// What the reader shares with the deliveries it has posted to the UI thread. A delivery may run
// after the reader has ended, so it holds this, never the reader.
struct TClientHandleThread::TDelivery
{
    TTdMqtt *Owner;
    TTdMqtt::THandlers Handlers;
    std::atomic<bool> Stopped{false}; // the reader was terminated: nothing more is delivered
    std::mutex Lock;
    std::condition_variable Done;
    bool Pending = false; // under Lock: a batch is on its way and has not run (or been dropped)

    void Dispatch(const TMQTTMessage &Message) const;
};

// One read's packets on their way to the UI thread. However the delivery ends (run, or dropped
// because the component or the program is going), the reader learns that it may post the next.
struct TClientHandleThread::TBatch
{
    std::shared_ptr<TDelivery> Delivery;
    std::vector<TReaderItem> Items;
    TBatch(std::shared_ptr<TDelivery> D, std::vector<TReaderItem> &&I) : Delivery(std::move(D)), Items(std::move(I)) {}
    TBatch(const TBatch &) = delete;
    TBatch &operator=(const TBatch &) = delete;
    ~TBatch()
    {
        {
            std::lock_guard Guard(Delivery->Lock);
            Delivery->Pending = false;
        }
        Delivery->Done.notify_all();
    }
};

TClientHandleThread::TClientHandleThread(TTdMqtt *Owner, std::shared_ptr<TMqttSocket> Socket,
                                         TTdMqtt::THandlers Handlers)
    : FOwner(Owner), FSocket(std::move(Socket)), FDelivery(std::make_shared<TDelivery>())
{
    FDelivery->Owner = Owner;
    FDelivery->Handlers = std::move(Handlers);
}

TClientHandleThread::~TClientHandleThread()
{
    TerminateAndWait();
}

void TClientHandleThread::TerminatedSet()
{
    {
        std::lock_guard Guard(FDelivery->Lock);
        FDelivery->Stopped.store(true);
    }
    FDelivery->Done.notify_all();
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
        // One batch on its way at a time, so that a flood waits for the UI thread; a stop ends
        // the wait (a stopping UI thread serves no posted calls).
        {
            std::unique_lock Guard(FDelivery->Lock);
            FDelivery->Done.wait(Guard, [this] { return !FDelivery->Pending || FDelivery->Stopped.load(); });
            if (FDelivery->Stopped.load())
                break;
            FDelivery->Pending = true;
        }
        auto Batch = std::make_shared<TBatch>(FDelivery, std::move(Items));
        Items = {};
        const bool Posted = TDispatcher::Post(FOwner, [Batch] {
            const TDelivery &D = *Batch->Delivery;
            for (const TReaderItem &Item : Batch->Items) {
                if (D.Stopped.load())
                    return;
                try {
                    if (!Item.Report.isNull()) {
                        if (D.Handlers.Report)
                            D.Handlers.Report(D.Owner, Item.Report);
                    } else {
                        D.Dispatch(Item.Message);
                    }
                } catch (...) {
                    // A handler's failure costs its own packet only.
                }
            }
        });
        if (!Posted)
            break;
    }
    FOwner->ReaderLost(FSocket.get());
}

void TClientHandleThread::TDelivery::Dispatch(const TMQTTMessage &Message) const
{
    const auto Data = std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(Message.Data.constData()),
                                               size_t(Message.Data.size()));
    if (Message.FixedHeader == 0)
        return;
    switch (Message.Type()) {
    case Mqtt::TPacketType::ConnAck:
        if (Handlers.ConnAck)
            Handlers.ConnAck(Owner, Mqtt::ConnAckText(Data));
        break;
    case Mqtt::TPacketType::Publish: {
        QString Topic, Payload;
        if (Mqtt::ParsePublish(Data, Topic, Payload) && Handlers.Publish)
            Handlers.Publish(Owner, Topic, Payload);
        break;
    }
    case Mqtt::TPacketType::SubAck: {
        int MessageID = 0, GrantedQoS = 0;
        if (Mqtt::ParseSubAck(Data, MessageID, GrantedQoS) && Handlers.SubAck)
            Handlers.SubAck(Owner, MessageID, GrantedQoS);
        break;
    }
    case Mqtt::TPacketType::PingResp:
        if (Handlers.PingResp)
            Handlers.PingResp(Owner);
        break;
    default: // UNSUBACK, PUBACK and the rest are not ours to answer
        break;
    }
}
