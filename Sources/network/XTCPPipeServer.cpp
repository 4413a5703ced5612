/*
 * Lets a listening server exchange text lines with its connected peers. Incoming messages pass
 * from the server's callbacks through Receive to Deliver, one at a time; a written Value goes the
 * other way, to the peers by Broadcast. The callbacks also sort trouble: some reports switch the
 * state off, others only reach the alarm. Start and Stop hand themselves to the server as
 * callbacks, so either may be entered again.
 */
#include "XTCPPipeServer.h"
#include "Dispatcher.h"
#include "Position.h"
#include "Variants.h"

TXTCPPipeServer::TXTCPPipeServer(TComponent *AOwner)
    : TXTcpTextObject(AOwner),
      FTCPServer({.Message = [this](const TTcpConnectionPtr &, const QString &Message) { Receive(Message); },
                  .Connection =
                      [this](const TTcpConnectionPtr &C, bool Connected) {
                          if (IOInfo())
                              DoInfo((Connected ? QStringLiteral("Conn. from  IP:") : QStringLiteral("Discon. from IP:"))
                                     + C->PeerIP() + QLatin1Char(':') + IDGetShortInfo());
                      },
                  // A line too long: the peer's doing.
                  .Error =
                      [this](const QString &Text) {
                          DoOutsideError(QStringLiteral("Message"), Text + QLatin1Char(':') + IDGetShortInfo());
                          DoState(false);
                      },
                  // Peers refused, evicted or timed out: the server itself still listens.
                  .Notice =
                      [this](const QString &Text) {
                          // Names the base's DoError on purpose: the override in this class would
                          // also switch the state off, though the server goes on listening.
                          TXTcpTextObject::DoError(Text + QLatin1Char(':') + IDGetShortInfo());
                      }})
{
    FTCPServer.SetWriteTimeout(PeerWriteTimeout);
}

TXTCPPipeServer::~TXTCPPipeServer()
{
    // The callbacks capture this object, so the server is stopped before any member they use is
    // destroyed.
    FTCPServer.Stop();
}

QString TXTCPPipeServer::OutValue() const
{
    std::lock_guard Guard(FOutLock);
    return FOutValue;
}

void TXTCPPipeServer::DoError(const QString &Value)
{
    TXTcpTextObject::DoError(Value);
    DoState(false);
}

QString TXTCPPipeServer::IDGetShortInfo()
{
    // Port 5000 with the line end "#" gives 5000: "#", the tail of the reports made here.
    return QString::number(ServerPort()) + QStringLiteral(": \"") + LineEnd() + QLatin1Char('"');
}

void TXTCPPipeServer::Start()
{
    QString Failure;
    // False means there is no result to report yet, so neither the state nor an alarm is touched.
    // A start that was tried and failed returns true with Failure set.
    if (!FTCPServer.StartFor(this, quint16(ServerPort()), FLineEnd.Bytes(), [this] { Start(); }, Failure))
        return;
    if (!Failure.isNull()) {
        DoError(Failure + QLatin1Char(':') + IDGetShortInfo());
        return;
    }
    DoState(true);
    DoInfo(QStringLiteral(" Active Port:") + IDGetShortInfo());
}

void TXTCPPipeServer::Stop()
{
    DoState(false);
    FTCPServer.StopFor(this, [this] { Stop(); });
}

void TXTCPPipeServer::SetValue(const QVariant &Value)
{
    const QString Text = VarToStr(Value);
    {
        std::lock_guard Guard(FOutLock);
        // Stored before the test below, so OutValue also shows a text that is not sent: one set
        // while loading or designing, or an empty one.
        FOutValue = Text;
    }
    if (IsLoading() || IsDesigning() || Text.isEmpty())
        return;
    // A peer that has gone or does not read.
    for (const QString &Failure : FTCPServer.Broadcast(Text.toUtf8() + FLineEnd.Bytes())) {
        DoOutsideError(QStringLiteral("Broadcast"), Failure + QLatin1Char(':') + IDGetShortInfo());
        DoState(false);
    }
}

void TXTCPPipeServer::Receive(const QString &Message)
{
    // Keeps messages of several peers from being delivered at the same time; a slow delivery holds
    // up the next one.
    std::lock_guard Serving(FReceiveLock);
    Deliver(Message);
}

void TXTCPPipeServer::IRConnect()
{
    // With AutoStart off the port stays closed until something calls Start.
    if (AutoStart())
        Start();
}

void TXTCPPipeServer::IRClose()
{
    FTCPServer.Detach();
    FTCPServer.Stop(this);
}
