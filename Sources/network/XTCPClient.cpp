/*
 * Carries out one request and its answer as a single blocking exchange. Send holds FIoLock from
 * clearing the old value to the last read, then releases it before it reports to the alarms or
 * delivers the answer. FOutBuffer has a lock of its own, so reading the last sent text does not
 * wait for a running exchange.
 */
#include "XTCPClient.h"
#include "Dispatcher.h"
#include "Position.h"
#include "Variants.h"

TXTCPClient::TXTCPClient(TComponent *AOwner) : TXTcpClientBase(AOwner) {}

TXTCPClient::~TXTCPClient()
{
    // Must run here, not only in the base: Send is overridden in this class and uses its members,
    // which are gone once this destructor ends.
    ShutDown();
}

QString TXTCPClient::OutBuffer() const
{
    std::lock_guard Guard(FOutLock);
    return FOutBuffer;
}

void TXTCPClient::Send(const QVariant &Value)
{
    const QString Text = VarToStr(Value);
    // Read once, so that the request and its answer use the same ending even if LineEnd changes
    // meanwhile.
    const QByteArray Ending = FLineEnd.Bytes();
    QString Answer;
    QString Failure;
    {
        std::lock_guard Io(FIoLock);
        SetInValue(QString());
        try {
            // Bytes left from an earlier exchange, such as an answer that came after its time-out,
            // would otherwise be taken for this one's.
            FTCPClient.DiscardInput();
            {
                std::lock_guard Guard(FOutLock);
                FOutBuffer = Text;
            }
            const QByteArray Out = Text.toUtf8() + Ending;
            FTCPClient.Write(reinterpret_cast<const uint8_t *>(Out.constData()), size_t(Out.size()));
            // One deadline for the whole wait: with a TimeOut of 1000, an empty line after 400 ms
            // leaves 600 ms for the next.
            const auto Deadline = TTcpClient::Clock::now() + std::chrono::milliseconds(TimeOut());
            if (Ending.isEmpty()) {
                Answer = QString::fromUtf8(FTCPClient.ReadAvailable(Deadline));
            } else {
                // Empty lines are no answer: the wait goes on until a text or the time-out.
                while (Answer.isEmpty()) {
                    const std::optional<QByteArray> Line = FTCPClient.ReadUntil(Ending, Deadline);
                    if (!Line)
                        break;
                    Answer = QString::fromUtf8(*Line);
                }
            }
        } catch (const EThreadStopping &) {
            // Passed on ahead of the general handler, so that a stopping thread is not reported as
            // a failed exchange.
            throw;
        } catch (const ENotConnected &) {
            // Closed under the exchange (Disconnect, the end of the run): it ends without a word.
            return;
        } catch (const Exception &E) {
            Failure = E.Message();
            FTCPClient.Disconnect();
        }
    }
    if (!Failure.isNull()) {
        DoState(false);
        DoOutsideError(QStringLiteral("Exchange"), Failure + QLatin1Char(':') + IDGetShortInfo());
    }
    if (Answer.isEmpty()) {
        DoInfo(Name() + QStringLiteral(": Response Timeout "));
        return;
    }
    Deliver(Answer);
}
