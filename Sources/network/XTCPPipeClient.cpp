#include "XTCPPipeClient.h"
#include "Dispatcher.h"
#include "Position.h"
#include "Variants.h"
#include <limits>

void TXTCPPipeClient::TReciveThread::Execute()
{
    TLineFramer Framer;
    quint64 Generation = 0;
    while (!Terminated()) {
        try {
            // Without a connection it sleeps until one is made (ConnectionMade wakes it).
            if (!FTCPClient->ReceiveStep(Framer, Generation))
                InterruptibleSleep(std::numeric_limits<int>::max());
        } catch (const EThreadStopping &) {
            throw;
        } catch (const Exception &E) {
            FTCPClient->DoOutsideError(QStringLiteral("Receive"), E.Message());
            InterruptibleSleep(500);
        }
    }
}

void TXTCPPipeClient::TReciveThread::TerminatedSet()
{
    // The thread is stopped only when the client shuts down: its connection goes anyway, and
    // closing it ends the read that waits for bytes.
    FTCPClient->FTCPClient.Disconnect();
}

TXTCPPipeClient::TXTCPPipeClient(TComponent *AOwner) : TXTcpClientBase(AOwner) {}

TXTCPPipeClient::~TXTCPPipeClient()
{
    ShutDown();
}

bool TXTCPPipeClient::ReceiveThreadRunning() const
{
    std::lock_guard Guard(FThreadLock);
    return FReciveThread && !FReciveThread->Finished();
}

void TXTCPPipeClient::StartThreads()
{
    if (!FReciveThread)
        FReciveThread = TBaseThread::CreateRunning<TReciveThread>(this);
}

void TXTCPPipeClient::ConnectionMade()
{
    std::lock_guard Guard(FThreadLock);
    if (FReciveThread)
        FReciveThread->Wake();
}

void TXTCPPipeClient::TerminateThreads()
{
    std::lock_guard Guard(FThreadLock);
    if (FReciveThread)
        FReciveThread->Terminate();
}

bool TXTCPPipeClient::ThreadsEnded() const
{
    return !ReceiveThreadRunning();
}

void TXTCPPipeClient::StopThreads()
{
    std::unique_ptr<TReciveThread> Thread;
    {
        std::lock_guard Guard(FThreadLock);
        Thread = std::move(FReciveThread);
    }
    TBaseThread::Free(Thread);
}

bool TXTCPPipeClient::ReceiveStep(TLineFramer &Framer, quint64 &Generation)
{
    if (!Connected())
        return false;
    // A new connection, or a new line end: nothing of the old stream is carried over.
    const QByteArray Ending = FLineEnd.Bytes();
    if (Generation != ConnectionGeneration() || Framer.Terminator() != Ending) {
        Generation = ConnectionGeneration();
        Framer.SetTerminator(Ending);
    }
    QByteArray Bytes;
    try {
        // Until bytes come: a closed connection (a disconnect, a reconnect, the stop) ends the
        // wait at once.
        Bytes = FTCPClient.ReadAvailable(TTcpClient::Clock::time_point::max());
    } catch (const ENotConnected &) {
        return false;
    } catch (const EConnectionClosed &) {
        DoState(false);
        throw;
    }
    if (Bytes.isEmpty())
        return true;
    QStringList Messages;
    try {
        Messages = Framer.Append(Bytes);
    } catch (const ELineTooLong &E) {
        Disconnect();
        DoOutsideError(QStringLiteral("Message"), E.Message() + QLatin1Char(':') + IDGetShortInfo());
        return true;
    }
    for (const QString &Message : Messages)
        Deliver(Message);
    return true;
}

void TXTCPPipeClient::Send(const QVariant &Value)
{
    const QByteArray Out = VarToStr(Value).toUtf8() + FLineEnd.Bytes();
    QString Failure;
    {
        std::lock_guard Io(FIoLock);
        SetInValue(QString());
        try {
            FTCPClient.Write(reinterpret_cast<const uint8_t *>(Out.constData()), size_t(Out.size()));
        } catch (const EThreadStopping &) {
            throw;
        } catch (const Exception &E) {
            Failure = E.Message();
            FTCPClient.Disconnect();
        }
    }
    if (!Failure.isNull()) {
        DoState(false);
        DoOutsideError(QStringLiteral("Send"), Failure + QLatin1Char(':') + IDGetShortInfo());
    }
}
