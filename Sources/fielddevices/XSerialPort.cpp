#include "XSerialPort.h"
#include "Dispatcher.h"
#include "DrawingHelpers.h"
#include "Exception.h"
#include "PopUpMenuForm.h"
#include "SerialLinux.h"
#include "SerialPropertyPickers.h"
#include "Strings.h"
#include "NumberFormat.h"
#include "TextHelpers.h"
#include "ValueConversion.h"
#include "Variants.h"
#include "XAlarm.h"
#include "XLedP.h"
#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

TXSerialPort::TXSerialPort(TComponent *AOwner)
    : TXPortObject(AOwner, true, false), FPort(DefaultSerialPortName)
{
}

TXSerialPort::~TXSerialPort()
{
    // The threads use this object's members: they end before anything of it goes.
    FThreads.Stop();
}

QString TXSerialPort::Port() const
{
    std::lock_guard guard(FStateLock);
    return FPort;
}

void TXSerialPort::SetPort(const QString &Value)
{
    std::lock_guard guard(FStateLock);
    FPort = Value;
}

QVariant TXSerialPort::Value() const
{
    std::lock_guard guard(FStateLock);
    return QVariant(FValue);
}

void TXSerialPort::SetClock(TClock Clock)
{
    std::lock_guard guard(FStateLock);
    FClock = std::move(Clock);
}

qint64 TXSerialPort::Now() const
{
    {
        std::lock_guard guard(FStateLock);
        if (FClock)
            return FClock();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::shared_ptr<TSerialBase> TXSerialPort::Backend() const
{
    std::lock_guard guard(FBackendLock);
    return FUniSerialPort;
}

bool TXSerialPort::IsOpen() const
{
    const std::shared_ptr<TSerialBase> Line = Backend();
    return Line && Line->Connected();
}

void TXSerialPort::TestConnect()
{
    TBusyCursor Cursor;
    QString Failure;
    {
        std::lock_guard Connecting(FConnectLock);
        std::shared_ptr<TSerialBase> Old;
        {
            std::lock_guard guard(FBackendLock);
            Old = std::move(FUniSerialPort);
        }
        // The receive thread or a writer may still hold the old line for one step: it is closed
        // once they have let it go, and before the new one opens the same device. A receive
        // thread that waits for input on it is told to stop waiting.
        if (Old)
            Old->InterruptWait();
        while (Old && Old.use_count() > 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Old.reset();

        auto Fresh = std::make_shared<TSerialLinux>();
        Fresh->SetPort(Port());
        try {
            Fresh->SetBaudRate(BaudRate());
            Fresh->SetParityBits(ParityBits());
            Fresh->SetStopBit(StopBits());
            Fresh->SetDataBits(DataBits());
            Fresh->Open();
        } catch (const EThreadStopping &) {
            throw;
        } catch (const Exception &E) {
            Failure = E.Message();
        }
        // An unopened backend stays in place: the watchdog sees it as a closed line.
        std::lock_guard guard(FBackendLock);
        FUniSerialPort = std::move(Fresh);
    }
    // A receive thread that waits for a line finds this one.
    FThreads.WakePolling();
    Cursor.Restore();
    if (!Failure.isNull()) {
        SwitchLed(false);
        DoOutsideError(QStringLiteral("Connect"), Failure);
        return;
    }
    QString Word;
    {
        std::lock_guard guard(FStateLock);
        Word = FComnnectMsg;
        FComnnectMsg = QStringLiteral("Reconnect");
    }
    DoInfo(Word + QLatin1Char(':') + IDGetShortInfo());
    FErrorCount.store(0);
    SwitchLed(true);
}

void TXSerialPort::Connect()
{
    TestConnect();
    const auto Receive = [this](const std::function<bool()> &) {
        try {
            ReceiveStep();
        } catch (const EThreadStopping &) {
            throw;
        } catch (const Exception &E) {
            DoOutsideError(QStringLiteral("Receive"), E.Message());
            FErrorCount.fetch_add(1);
            FReceivePause.store(1000);
        }
    };
    // After a failed pass the receive thread pauses; without an open line it sleeps until a
    // connection attempt wakes it.
    const auto ReceivePause = [this] {
        if (const int AfterFailure = FReceivePause.exchange(0); AfterFailure > 0)
            return AfterFailure;
        return IsOpen() ? 0 : std::numeric_limits<int>::max();
    };
    // A stop ends a wait for input on the line at once.
    const auto Interrupt = [this] { InterruptReceiveWait(); };
    const auto WachDog = [this, Ticks = 0](const std::function<bool()> &) mutable { WachDogStep(Ticks); };
    FThreads.Start({ReceivePause, Receive, Interrupt}, {[this] { return FWachDogTick.load(); }, WachDog});
}

void TXSerialPort::WachDogStep(int &Ticks)
{
    if (++Ticks < WachDogCheckTicks)
        return;
    Ticks = 0;
    FWachDogChecks.fetch_add(1);
    if (FErrorCount.load() > 0 || !IsOpen()) {
        TestConnect();
        FErrorCount.store(0);
    }
}

bool TXSerialPort::ReceiveStep()
{
    QString Text;
    {
        // Held only while reading: a reconnect waits until the line is let go, and a delivery
        // waits for the UI thread, which may be the one reconnecting.
        const std::shared_ptr<TSerialBase> Line = Backend();
        if (!Line || !Line->Connected())
            return false;
        if (Line->WaitForInput(InputWait())) {
            std::lock_guard Io(FIoLock);
            if (Line->InputCount() > 0) {
                Text = Line->ReadStr();
            } else {
                // Ready with nothing to read: the other side has hung up, and the read says how.
                char Byte = 0;
                Line->Read(&Byte, 1);
                Text = QString(QChar(uchar(Byte)));
            }
            FBytesReceived.fetch_add(Text.size());
        }
    }
    const qint64 Time = Now();
    const QString Ending = ReplacedLineEnd();
    QString Message;
    bool ByLines = false;
    {
        std::lock_guard guard(FStateLock);
        if (!Text.isEmpty()) {
            if (Time - FLastReadTime > StaleMilliseconds)
                FReciveBuffer.clear();
            FReciveBuffer += Text;
            FLastReadTime = Time;
        }
        if (FReciveBuffer.isEmpty())
            return true;
        const qint64 Quiet = Time - FLastReadTime;
        const int Count = FReciveCount.load();
        if (!Ending.isEmpty()) {
            ByLines = true;
        } else if (Count > 0) {
            // Exactly the count, or a shorter reply after a pause; a longer one never.
            if (FReciveBuffer.size() == Count || (FReciveBuffer.size() < Count && Quiet >= ShortReplyMilliseconds))
                Message = std::exchange(FReciveBuffer, QString());
        } else if (Quiet > SilenceMilliseconds) {
            Message = std::exchange(FReciveBuffer, QString());
        }
        if (!Message.isEmpty())
            FValue = Message;
    }
    if (ByLines)
        DeliverLines(Ending);
    else if (!Message.isEmpty())
        Deliver(Message);
    return true;
}

void TXSerialPort::ReceiveRulesChanged()
{
    // The receive thread looks at what it holds again.
    InterruptReceiveWait();
}

void TXSerialPort::InterruptReceiveWait()
{
    if (const std::shared_ptr<TSerialBase> Line = Backend())
        Line->InterruptWait();
}

int TXSerialPort::InputWait() const
{
    // Only a message that a pause completes needs the thread before more input comes: with a
    // count, a shorter reply after ShortReplyMilliseconds; without a count or line end, what came
    // before SilenceMilliseconds of quiet.
    qint64 Pause = -1;
    const bool ByLines = !ReplacedLineEnd().isEmpty();
    const int Count = FReciveCount.load();
    qint64 LastRead = 0;
    {
        std::lock_guard guard(FStateLock);
        if (FReciveBuffer.isEmpty() || ByLines || (Count > 0 && FReciveBuffer.size() >= Count))
            return std::numeric_limits<int>::max();
        LastRead = FLastReadTime;
    }
    Pause = Count > 0 ? ShortReplyMilliseconds + 1 : SilenceMilliseconds + 1;
    const qint64 Left = LastRead + Pause - Now();
    return int(std::clamp<qint64>(Left, 1, Pause));
}

void TXSerialPort::DeliverLines(const QString &Ending)
{
    for (;;) {
        QString Line;
        {
            std::lock_guard guard(FStateLock);
            // A missing line end ends the pass; an empty line is dropped together with its line
            // end, and the lines after it are still delivered in this pass.
            if (!FReciveBuffer.contains(Ending))
                return;
            Line = CutBefore(FReciveBuffer, Ending);
            if (Line.isEmpty())
                continue;
            FValue = Line;
        }
        Deliver(Line);
    }
}

void TXSerialPort::Deliver(const QString &)
{
    FDsignImplObject->AllLinkValueRun(this);
    FOnReciveValue.Fire();
}

void TXSerialPort::ClearInBuffer()
{
    {
        std::lock_guard guard(FStateLock);
        FValue.clear();
        FReciveBuffer.clear();
    }
    const std::shared_ptr<TSerialBase> Line = Backend();
    if (Line && Line->Connected()) {
        std::lock_guard Io(FIoLock);
        Line->ClearBuffer(true, true);
    }
}

void TXSerialPort::SetValue(const QVariant &Value)
{
    if (IsDesigning() || IsLoading())
        return;
    std::shared_ptr<TSerialBase> Line = Backend();
    if (!Line)
        return;
    const QString Ending = ReplacedLineEnd();
    {
        std::lock_guard guard(FStateLock);
        FValue.clear();
        FReciveBuffer.clear();
    }
    const QString Text = VarToStr(Value);
    QString Failure;
    try {
        std::lock_guard Io(FIoLock);
        // Only the received side: bytes of an earlier write may still be on their way out.
        if (Line->Connected())
            Line->ClearBuffer(true, false);
        if (!Text.isEmpty()) {
            const QString Out = Text + Ending;
            // Ten bits a character at the line's rate, and some room.
            const qint64 Bits = qint64(Out.size()) * 10 * 1000;
            Line->SetTransferTimeout(int(qMin<qint64>(100 + Bits / qMax<uint>(BaudRate(), 1), INT_MAX)));
            Line->WriteStr(Out);
        }
    } catch (const EThreadStopping &) {
        throw;
    } catch (const Exception &E) {
        Failure = E.Message();
    }
    // The line is let go before reporting, which may wait for the UI thread.
    Line.reset();
    if (!Failure.isNull()) {
        FErrorCount.fetch_add(1);
        DoOutsideError(QStringLiteral("Send"), Failure);
    }
}

void TXSerialPort::IRClose()
{
    FThreads.Stop(this, [this] { CloseLine(); });
}

void TXSerialPort::CloseLine()
{
    QString Failure;
    if (const std::shared_ptr<TSerialBase> Line = Backend()) {
        std::lock_guard Io(FIoLock);
        try {
            Line->Close();
        } catch (const Exception &E) {
            Failure = E.Message();
        }
    }
    if (!Failure.isNull())
        DoError(Failure);
    SwitchLed(false);
}

QString TXSerialPort::IDGetShortInfo()
{
    return Port() + QLatin1Char(':') + QString::number(BaudRate()) + QStringLiteral(": \"") + LineEnd()
        + QLatin1Char('"');
}

bool TXSerialPort::IDClickPropertyButton(const QString &Value)
{
    bool IsPort = false;
    if (!IsSerialPickerProperty(Value, IsPort))
        return false;
    const std::optional<QString> Chosen = PickSerialProperty(Name(), Value);
    if (!Chosen)
        return true;
    if (IsPort)
        SetPort(*Chosen);
    else
        SetBaudRate(uint(StrToIntDef(Chosen->trimmed(), int(BaudRate()))));
    return true;
}
