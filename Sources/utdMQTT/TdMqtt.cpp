/*
 * Keeps one current broker connection: opening connects a fresh socket, writes CONNECT and starts
 * a reader, after which packets from any thread go out through WriteLocked. FOpenLock, FWriteLock
 * and FLock are nested in that order, and FLock is held just long enough to read or change the
 * connection's fields. A closed connection's reader is set aside and joined later, because joining
 * it on the spot could wait for a reader that is itself waiting for the closing handler.
 */
#include "TdMqtt.h"
#include "ClientHandleThread.h"
#include "Dispatcher.h"
#include "MqttPacket.h"
#include "MqttSocket.h"
#include "SocketError.h"

TTdMqtt::TTdMqtt(TComponent *AOwner) : TComponent(AOwner)
{
}

TTdMqtt::~TTdMqtt()
{
    // Close must come first, since WaitForReaders leaves the current connection's reader alone.
    // The readers hold a pointer to this object, so they have to end before its fields go.
    Close();
    WaitForReaders();
}

void TTdMqtt::SetOnConnAck(TConnAckEvent Handler)
{
    // Open copies the whole set under this lock, so it cannot meet a half-assigned handler.
    std::lock_guard Guard(FSettingsLock);
    FHandlers.ConnAck = std::move(Handler);
}

void TTdMqtt::SetOnPublish(TPublishEvent Handler)
{
    std::lock_guard Guard(FSettingsLock);
    FHandlers.Publish = std::move(Handler);
}

void TTdMqtt::SetOnPingRespEvent(TPingRespEvent Handler)
{
    std::lock_guard Guard(FSettingsLock);
    FHandlers.PingResp = std::move(Handler);
}

void TTdMqtt::SetOnSubAckEvent(TSubAckEvent Handler)
{
    std::lock_guard Guard(FSettingsLock);
    FHandlers.SubAck = std::move(Handler);
}

void TTdMqtt::SetOnReport(TReportEvent Handler)
{
    std::lock_guard Guard(FSettingsLock);
    FHandlers.Report = std::move(Handler);
}

bool TTdMqtt::Active() const
{
    std::lock_guard Guard(FLock);
    return FActive;
}

bool TTdMqtt::Connected() const
{
    std::lock_guard Guard(FLock);
    // This can differ from Active: true during an opening before FActive is set, and false once
    // the socket has shut down but its reader has not yet called ReaderLost.
    return FSocket && FSocket->Connected();
}

void TTdMqtt::SetActive(bool Value)
{
    if (IsLoading() || IsDesigning()) {
        std::lock_guard Guard(FLock);
        FActive = Value;
        return;
    }
    if (Value)
        Open();
    else
        Close();
}

void TTdMqtt::Open()
{
    // Held through the whole connection attempt: a second caller waits here, then finds the
    // component active and returns.
    std::lock_guard Opening(FOpenLock);
    if (Active())
        return;
    JoinFinishedReaders();
    const QString Host = FHost.Get();
    const int Port = FPort.load();
    const int Timeout = int(FTimeOut.load());
    THandlers Handlers;
    {
        std::lock_guard Guard(FSettingsLock);
        Handlers = FHandlers;
    }
    auto Socket = std::make_shared<TMqttSocket>();
    try {
        Socket->Connect(Host, uint16_t(Port), Timeout);
        {
            // The socket is installed before CONNECT because WriteLocked sends on FSocket. From
            // here on a Close from another thread can end this opening.
            std::lock_guard Guard(FLock);
            CloseLocked(); // a closed connection's reader leaves for the ended ones
            FSocket = Socket;
        }
        // The silence of a new connection counts from its opening.
        NoteReceived();
        MQTTConnect();
        // The handlers are in place before the reader reads its first byte.
        auto Reader = TBaseThread::CreateRunning<TClientHandleThread>(this, Socket, std::move(Handlers));
        std::lock_guard Guard(FLock);
        // CloseLocked emptied FReadThread above and openings run one at a time, so no other reader
        // is overwritten here.
        FReadThread = std::move(Reader);
        // If a close or ReaderLost came in the meantime, the component stays inactive and Open
        // returns without raising.
        if (FSocket == Socket)
            FActive = true;
    } catch (const Exception &E) {
        Socket->Shutdown();
        {
            std::lock_guard Guard(FLock);
            if (FSocket == Socket)
                CloseLocked();
        }
        // Callers get a plain Exception with the message; the type of the one caught is not kept.
        throw Exception(E.Message());
    }
}

void TTdMqtt::Close()
{
    std::lock_guard Guard(FLock);
    CloseLocked();
}

void TTdMqtt::CloseLocked()
{
    FActive = false;
    if (FSocket)
        FSocket->Shutdown();
    // This drops only the component's share; the descriptor stays open while a reader or a write
    // under way still holds the socket.
    FSocket.reset();
    if (FReadThread) {
        FReadThread->Terminate();
        FEndedReaders.push_back(std::move(FReadThread));
    }
}

void TTdMqtt::NoteReceived()
{
    FLastReceived.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}

std::chrono::steady_clock::time_point TTdMqtt::LastReceived() const
{
    return std::chrono::steady_clock::time_point(
        std::chrono::steady_clock::duration(FLastReceived.load(std::memory_order_relaxed)));
}

void TTdMqtt::ReaderLost(const TMqttSocket *Socket)
{
    std::lock_guard Guard(FLock);
    // A late call from an earlier connection's reader must not take down the one that replaced it.
    if (FSocket.get() != Socket)
        return;
    FActive = false;
    FSocket.reset();
    // The reader calling this is FReadThread: it stays until an opening or a wait joins it.
}

void TTdMqtt::JoinFinishedReaders()
{
    std::vector<std::unique_ptr<TClientHandleThread>> Finished;
    {
        std::lock_guard Guard(FLock);
        for (auto It = FEndedReaders.begin(); It != FEndedReaders.end();) {
            // Readers still running stay in the list, so an opening does not wait for them.
            if ((*It)->Finished()) {
                Finished.push_back(std::move(*It));
                It = FEndedReaders.erase(It);
            } else {
                ++It;
            }
        }
    }
    for (auto &Reader : Finished)
        TBaseThread::Free(Reader);
}

void TTdMqtt::WaitForReaders()
{
    std::vector<std::unique_ptr<TClientHandleThread>> Ended;
    {
        std::lock_guard Guard(FLock);
        // ReaderLost, or a close during opening, leaves a reader in FReadThread without its socket
        // being current. A reader whose socket is still current is skipped, as it would run for as
        // long as the connection lasts.
        if (FReadThread && (!FSocket || FReadThread->Socket() != FSocket.get()))
            FEndedReaders.push_back(std::move(FReadThread));
        Ended = std::move(FEndedReaders);
        // A moved-from vector is valid but its content is unspecified, so it is emptied
        // explicitly.
        FEndedReaders.clear();
    }
    // Freed outside FLock: a reader on its way out may call ReaderLost, which needs that lock, and
    // both sides would wait forever.
    for (auto &Reader : Ended)
        TBaseThread::Free(Reader);
}

void TTdMqtt::WriteLocked(const QByteArray &Packet)
{
    std::shared_ptr<TMqttSocket> Socket;
    {
        std::lock_guard Guard(FLock);
        // The copy keeps the socket alive during the write even if a close resets FSocket
        // meanwhile.
        Socket = FSocket;
    }
    if (!Socket)
        throw ENotConnected();
    // The wait for room holds only the write lock: the reader, a close and the questions about
    // the connection go on meanwhile, and a close ends the wait.
    try {
        Socket->Write(Packet.constData(), size_t(Packet.size()), int(TimeOut()));
    } catch (const Exception &) {
        std::lock_guard Guard(FLock);
        // Another thread may have reopened during the write; only the connection that failed is
        // closed.
        if (FSocket == Socket)
            CloseLocked();
        throw;
    }
}

void TTdMqtt::MQTTConnect()
{
    const QByteArray Packet = Mqtt::BuildConnect(Mqtt::MakeClientIdentifier(ClientID()), User(), Pwd());
    std::lock_guard Writing(FWriteLock);
    WriteLocked(Packet);
}

void TTdMqtt::MQTTPing()
{
    static const QByteArray Packet = Mqtt::BuildPingReq();
    std::lock_guard Writing(FWriteLock);
    WriteLocked(Packet);
}

bool TTdMqtt::MQTTPublish(const QString &Topic, const QString &Payload)
{
    // Built outside the try: a topic over 65535 bytes raises EMqttError to the caller, while a
    // failed write answers false.
    const QByteArray Packet = Mqtt::BuildPublish(Topic, Payload);
    std::lock_guard Writing(FWriteLock);
    try {
        WriteLocked(Packet);
    } catch (const Exception &) {
        return false;
    }
    return true;
}

void TTdMqtt::MQTTSubscribe(const QString &TopicFilter)
{
    std::lock_guard Writing(FWriteLock);
    // A write that raises skips the update below, so the next call uses the same identifier. After
    // 65533 comes 65534, then 1; 0, which MQTT forbids, is not reached.
    const int Id = FMessageID;
    const QByteArray Packet = Mqtt::BuildSubscribe(uint16_t(Id), TopicFilter);
    WriteLocked(Packet);
    // Every reconnection subscribes again: the identifiers start over rather than run out.
    FMessageID = Id >= 65534 ? 1 : Id + 1;
}

int TTdMqtt::NextMessageID() const
{
    // Shares the lock with the writers, so the answer can wait for a write that is waiting for
    // room.
    std::lock_guard Writing(FWriteLock);
    return FMessageID;
}
