/*
 * Carries a polled value in two directions and keeps the times that decide when it is due.
 * SetValue stores a user's value and queues a write, while SetValueFrom stores what the peer sent
 * and announces it without queuing, so a received value does not echo back. The value to send is
 * kept apart from the shown value for this reason. StampReadTime feeds DelayPassed, which the
 * communicator consults when it builds its read list.
 */
#include "XPollTag.h"
#include "DrawingHelpers.h"
#include "PopUpMenuForm.h"
#include "ReadTypeRule.h"
#include "Strings.h"
#include "Variants.h"
#include "XPollComunicator.h"
#include <algorithm>
#include <chrono>

namespace {

qint64 SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

TXPollTag::TXPollTag(TComponent *AOwner) : TXCommTagBase(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    SetSize(20, 20);
    SetHitTest(true);
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Value"));
    // rtAlways does not use Delay.
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Delay"));
    FDsignImplObject->IDClearNeedRebuildProperty();
    FDsignImplObject->DeferIcon(this);
}

TXPollTag::~TXPollTag()
{
    // Uses the parent directly instead of Comunicator(): that method is pure virtual here, and the
    // descendant's part is already gone when this destructor runs.
    if (auto *Owner = qobject_cast<TXPollComunicator *>(Parent()))
        Owner->RemoveTag(this);
    delete FDsignImplObject;
}

QVariant TXPollTag::Value() const
{
    std::lock_guard Guard(FValueLock);
    return FValue;
}

void TXPollTag::SetValue(const QVariant &Value)
{
    const bool Running = !IsDesigning() && !IsLoading();
    {
        std::lock_guard Guard(FValueLock);
        FValue = Value;
        // A value set while loading or designing is only shown, so opening a project sends nothing
        // to the peer.
        if (Running)
            FToProtocolValue = Value;
    }
    if (Running)
        QueueWrite();
}

void TXPollTag::SetValueFrom(const QVariant &Value)
{
    const QString Text = VarToStr(Value);
    {
        std::lock_guard Guard(FValueLock);
        // FToProtocolValue stays untouched, so a read that arrives while a write is queued does
        // not replace the value the user wanted to send.
        FValue = Value;
        if (VarToStr(FOldValue) == Text)
            return;
        FOldValue = Value;
    }
    FDsignImplObject->AllLinkValueRun(this);
    FOnReadValue.Fire();
    // The flag is still false on the first delivery that gets this far. For the texts "5", "5",
    // "6" the first fires only OnReadValue, the second returns above, and the third fires both
    // events.
    if (FFirstRecive.load())
        FOnChangeValue.Fire();
    FFirstRecive.store(true);
}

QVariant TXPollTag::ToProtocolValue() const
{
    std::lock_guard Guard(FValueLock);
    return FToProtocolValue;
}

QString TXPollTag::RemoteName() const
{
    std::lock_guard Guard(FValueLock);
    return FRemoteName;
}

void TXPollTag::SetRemoteName(const QString &Value)
{
    {
        std::lock_guard Guard(FValueLock);
        FRemoteName = Value;
    }
    if (IsDesigning())
        Repaint();
}

void TXPollTag::SetReadType(TXReadType Value)
{
    FReadType.store(Value);
    if (!IsDesigning())
        return;
    if (ReadTypeUsesDelay(Value))
        FDsignImplObject->SetVisiblePeProperty(QStringLiteral("Delay"));
    else
        FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Delay"));
    Repaint();
}

void TXPollTag::SetDelay(int Value)
{
    // A Delay of 3 becomes 10 and 100000 becomes 65535.
    FDelay.store(std::clamp(Value, 10, 65535));
}

quint16 TXPollTag::CurrentDelayMs() const
{
    const qint64 Last = FLastReadTick.load();
    if (Last == NeverStamped)
        return 0xFFFF;
    // Clamped before narrowing: 70000 ms gives 65535, whereas a bare cast to 16 bits would wrap to
    // 4464.
    return quint16(std::clamp<qint64>(SteadyMs() - Last, 0, 0xFFFF));
}

bool TXPollTag::DelayPassed() const
{
    // Must come before the subtraction, since taking away the smallest 64-bit number would
    // overflow. For a stamped tag the comparison is strict: with a Delay of 100, 100 ms is not
    // enough and 101 ms is.
    if (FLastReadTick.load() == NeverStamped)
        return true;
    // Measured in 64 bits, so that a Delay near the 16-bit limit is still reached.
    return SteadyMs() - FLastReadTick.load() > Delay();
}

void TXPollTag::StampReadTime()
{
    FLastReadTick.store(SteadyMs());
}

TPelmarkTypes TXPollTag::IDGetDesignType()
{
    return {TPelmarkType::dtDontResize, TPelmarkType::dtDontRotate, TPelmarkType::dtValueIn, TPelmarkType::dtValueOut};
}

QString TXPollTag::IDGetShortInfo()
{
    QString Text = RemoteName();
    // The name a"b comes out as "a""b".
    Text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + Text + QLatin1Char('"');
}

void TXPollTag::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

void TXPollTag::AfterPaint()
{
    TXCommTagBase::AfterPaint();
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}
