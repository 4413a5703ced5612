#include "TcpTextServer.h"
#include "Dispatcher.h"
#include "LineFramer.h"
#include <map>

namespace {

// The framers of a listener's connections; each is used only by its own connection's thread.
struct TFramers
{
    std::mutex Lock;
    std::map<quint64, TLineFramer> ById;
};

} // namespace

TTcpTextServer::TTcpTextServer(THandlers Handlers) : FHandlers(std::move(Handlers)) {}

TTcpTextServer::~TTcpTextServer()
{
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
    Server->OnConnect = [this, Framers, Terminator](const TTcpConnectionPtr &C) {
        {
            std::lock_guard Guard(Framers->Lock);
            Framers->ById.emplace(C->Id(), TLineFramer(Terminator));
        }
        if (FHandlers.Connection)
            FHandlers.Connection(C, true);
    };
    Server->OnDisconnect = [this, Framers](const TTcpConnectionPtr &C) {
        {
            std::lock_guard Guard(Framers->Lock);
            Framers->ById.erase(C->Id());
        }
        if (FHandlers.Connection)
            FHandlers.Connection(C, false);
    };
    Server->OnData = [this, Framers](const TTcpConnectionPtr &C, QByteArrayView Bytes) {
        TLineFramer *Framer;
        {
            std::lock_guard Guard(Framers->Lock);
            Framer = &Framers->ById.at(C->Id());
        }
        QStringList Messages;
        try {
            Messages = Framer->Append(Bytes);
        } catch (const ELineTooLong &E) {
            C->Close();
            if (FHandlers.Error)
                FHandlers.Error(E.Message());
            return;
        }
        for (const QString &Message : Messages) {
            if (FDetached.load() || !C->Connected())
                return;
            FHandlers.Message(C, Message);
        }
    };
    Server->OnRejected = [this](const QString &PeerIP, const QString &Message) {
        if (FHandlers.Error)
            FHandlers.Error(PeerIP.isEmpty() ? Message : Message + QStringLiteral(" IP:") + PeerIP);
    };
    Server->Start();
    std::lock_guard Guard(FLock);
    FServer = std::move(Server);
}

void TTcpTextServer::Stop()
{
    std::shared_ptr<TTcpServer> Server;
    {
        std::lock_guard Guard(FLock);
        if (FServer && FServer->IsServerThread())
            throw EThreadError(QStringLiteral("A server cannot be stopped by one of its own threads."));
        Server = std::move(FServer);
    }
    if (Server)
        Server->Stop();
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
    for (const TTcpConnectionPtr &C : Connections()) {
        try {
            C->Write(Bytes);
        } catch (const ESocketError &E) {
            Failures.append(E.Message());
        }
    }
    return Failures;
}
