/*
 * Runs one TTcpServer at a time and turns the bytes of its connections into whole messages for the
 * owner's handlers. Start builds a server with a framer map of its own, wires the callbacks and
 * publishes it in FServer once it listens. OnConnect adds a connection's framer, OnData feeds it
 * and hands on what it completes, OnDisconnect removes it. The other methods work on a shared
 * pointer copied or moved out under FLock, so a server stays alive while they use it, even if it
 * is replaced meanwhile.
 */
#include "TcpTextServer.h"
#include "StopWaits.h"
#include "Dispatcher.h"
#include "LineFramer.h"
#include <map>

namespace {

// The framers of a listener's connections; each is used only by its own connection's thread.
struct TFramers
{
    // Guards the map, not the framers in it.
    std::mutex Lock;
    std::map<quint64, TLineFramer> ById;
};

} // namespace

TTcpTextServer::TTcpTextServer(THandlers Handlers) : FHandlers(std::move(Handlers)) {}

TTcpTextServer::~TTcpTextServer()
{
    // The server's callbacks capture this, so its threads must end before the members go.
    Stop();
}

std::shared_ptr<TTcpServer> TTcpTextServer::Current() const
{
    std::lock_guard Guard(FLock);
    return FServer;
}

void TTcpTextServer::Start(quint16 Port, const QByteArray &Terminator)
{
    Stop();
    FDetached.store(false);
    auto Server = std::make_shared<TTcpServer>();
    auto Framers = std::make_shared<TFramers>();
    Server->SetPort(Port);
    Server->SetWriteTimeout(FWriteTimeout.load());
    Server->SetMaxConnections(FMaxConnections.load());
    Server->SetReportPeriod(std::chrono::milliseconds(FReportPeriod.load()));
    Server->SetOverflow(TTcpServer::TOverflow::EvictIdle);
    // The callbacks capture this value, so a later SetMessageTimeout leaves the running server as
    // it is.
    const int MessageTimeout = FMessageTimeout.load();
    // A plain pointer, because the server stores the callback that uses it: a shared pointer there
    // would make the server keep itself alive.
    TTcpServer *Raw = Server.get();
    Server->OnConnect = [this, Framers, Terminator](const TTcpConnectionPtr &C) {
        {
            std::lock_guard Guard(Framers->Lock);
            Framers->ById.emplace(C->Id(), TLineFramer(Terminator));
        }
        if (FHandlers.Connection)
            FHandlers.Connection(C, true);
    };
    Server->OnDisconnect = [this, Framers, Raw, MessageTimeout](const TTcpConnectionPtr &C) {
        {
            std::lock_guard Guard(Framers->Lock);
            Framers->ById.erase(C->Id());
        }
        if (C->TimedOut())
            Raw->Report(QStringLiteral("partial"), QStringLiteral("Message Not Ended Within %1 ms IP:").arg(MessageTimeout)
                                                       + C->PeerIP());
        if (FHandlers.Connection)
            FHandlers.Connection(C, false);
    };
    Server->OnData = [this, Framers, MessageTimeout](const TTcpConnectionPtr &C, QByteArrayView Bytes) {
        TLineFramer *Framer;
        {
            std::lock_guard Guard(Framers->Lock);
            // Still valid after the lock is released: std::map does not move its entries when
            // others are added or erased.
            Framer = &Framers->ById.at(C->Id());
        }
        QStringList Messages;
        // Taken before Append, which changes what is pending. If 5 bytes were pending and the new
        // ones end no message, the old deadline stays, so a peer cannot extend its time by sending
        // bit by bit.
        const bool Begun = Framer->Pending() > 0;
        try {
            Messages = Framer->Append(Bytes);
        } catch (const ELineTooLong &E) {
            C->Close();
            if (FHandlers.Error)
                FHandlers.Error(E.Message());
            return;
        }
        // A message begun must end in time; a peer between messages may stay silent for good.
        // A message that ended and another begun in the same bytes starts its own time.
        if (Framer->Pending() == 0)
            C->ClearReadDeadline();
        else if (MessageTimeout > 0 && (!Begun || !Messages.isEmpty()))
            C->SetReadDeadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(MessageTimeout));
        // Not idle while its messages are answered, so the connection is not the one closed to
        // admit a newcomer.
        C->SetIdle(false);
        for (const QString &Message : Messages) {
            // Asked again before each message, since the handler of the one before may have closed
            // the connection or the run may have begun to close.
            if (FDetached.load() || !C->Connected())
                break;
            FHandlers.Message(C, Message);
        }
        C->SetIdle(Framer->Pending() == 0);
    };
    Server->OnReport = [this](const QString &Text) {
        if (FHandlers.Notice)
            FHandlers.Notice(Text);
    };
    Server->Start();
    // Reached only if the server listens. When its Start throws, FServer stays null, as Stop above
    // emptied it.
    std::lock_guard Guard(FLock);
    FServer = std::move(Server);
}

void TTcpTextServer::Stop()
{
    std::shared_ptr<TTcpServer> Server;
    {
        std::lock_guard Guard(FLock);
        // Checked before FServer is moved out, so a refused stop leaves the server in place and
        // running.
        if (FServer && FServer->IsServerThread())
            throw EThreadError(QStringLiteral("A server cannot be stopped by one of its own threads."));
        // Moved out so that the stop runs without FLock: a handler calling Connections() or
        // Broadcast needs that lock, and the stop waits for the handler's thread.
        Server = std::move(FServer);
    }
    if (Server)
        Server->Stop();
}

void TTcpTextServer::Stop(QObject *Owner)
{
    std::shared_ptr<TTcpServer> Server;
    {
        std::lock_guard Guard(FLock);
        if (FServer && FServer->IsServerThread())
            throw EThreadError(QStringLiteral("A server cannot be stopped by one of its own threads."));
        Server = std::move(FServer);
    }
    if (!Server || !Server->BeginStop())
        return;
    // Both functions hold the server, which keeps it alive until the wait has ended, though
    // FServer no longer refers to it.
    AwaitStop(Owner, {[Server] { return Server->StopDone(); }, {}, [Server] { Server->EndStop(); }});
}

bool TTcpTextServer::StartFor(QObject *Owner, quint16 Port, const QByteArray &Terminator,
                              const std::function<void()> &Again, QString &Failure)
{
    Failure = QString();
    if (IsServerThread()) {
        TDispatcher::Post(Owner, Again);
        return false;
    }
    try {
        Start(Port, Terminator);
    } catch (const Exception &E) {
        Failure = E.Message();
    }
    // True says that the start was tried here, not that it succeeded: the caller must look at
    // Failure.
    return true;
}

bool TTcpTextServer::StopFor(QObject *Owner, const std::function<void()> &Again)
{
    if (IsServerThread()) {
        TDispatcher::Post(Owner, Again);
        return false;
    }
    Stop();
    return true;
}

bool TTcpTextServer::Active() const
{
    const std::shared_ptr<TTcpServer> Server = Current();
    return Server && Server->Active();
}

bool TTcpTextServer::IsServerThread() const
{
    const std::shared_ptr<TTcpServer> Server = Current();
    return Server && Server->IsServerThread();
}

quint16 TTcpTextServer::Port() const
{
    const std::shared_ptr<TTcpServer> Server = Current();
    return Server ? Server->Port() : 0;
}

std::vector<TTcpConnectionPtr> TTcpTextServer::Connections() const
{
    const std::shared_ptr<TTcpServer> Server = Current();
    return Server ? Server->Connections() : std::vector<TTcpConnectionPtr>();
}

QStringList TTcpTextServer::Broadcast(QByteArrayView Bytes) const
{
    QStringList Failures;
    // Works on a copied list, and a connection that fails does not keep the rest from getting the
    // bytes.
    for (const TTcpConnectionPtr &C : Connections()) {
        try {
            C->Write(Bytes);
        } catch (const ESocketError &E) {
            Failures.append(E.Message());
        }
    }
    return Failures;
}
