/*
 * Carries values between users and a communicator and keeps the read schedule and addressing that
 * the communicator works from. A value set at run time passes a text check, is stored together
 * with the copy waiting to be written, and is then handed to the parent communicator; a received
 * value skips the check and is announced only when its text changes. Changes to address, device,
 * type or function are stored first and then raise the shared addressing generation. A register
 * range holds no value and only expands its bounds into named addresses.
 */
#include "XPlcMTag.h"
#include "NumberFormat.h"
#include "PopUpMenuForm.h"
#include "ReadTypeRule.h"
#include "Strings.h"
#include "TextHelpers.h"
#include "ValueConversion.h"
#include "Variants.h"
#include "XProtocolMComunicator.h"

namespace {

qint64 SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The parsed number is dropped: callers keep the text itself, so a notation such as "x1000"
// survives.
bool IsIntegerText(const QString &Text)
{
    qint64 Number = 0;
    return TryStrToInt64(Text, Number);
}

bool IsBitFunction(TXModBusRegFunction Function)
{
    return Function == TXModBusRegFunction::fnCoilBit || Function == TXModBusRegFunction::fnInputBit;
}

} // namespace

// Entries steps by this width, and the designer shows RegsEndian only where it is 2. A new 32-bit
// type needs a case here, or it counts as one register.
int RegisterWidth(TXRegType RegType)
{
    switch (RegType) {
    case TXRegType::tgUint32:
    case TXRegType::tgSint32:
    case TXRegType::tgFloat32:
        return 2;
    default:
        return 1;
    }
}

// --- TXPlcMTagBase ---------------------------------------------------------------------------

TXPlcMTagBase::TXPlcMTagBase(TComponent *AOwner) : TXTagBase(AOwner) {}

void TXPlcMTagBase::SetReadType(TXReadType Value)
{
    FReadType.store(Value);
}

void TXPlcMTagBase::SetDelay(int Value)
{
    // CurrentDelayMs counts in 16 bits, hence the upper bound: 5 becomes 10 and 70000 becomes
    // 65535.
    FDelay.store(std::clamp(Value, 10, 65535));
}

void TXPlcMTagBase::SetRegFunction(TXModBusRegFunction Value)
{
    FRegFunction.store(Value);
    AddressingChanged();
    // A project's function and type arrive one property at a time, so loading must not adjust one
    // to suit the other.
    if (!IsDesigning() || IsLoading())
        return;
    // Stores into the field directly, because SetRegType would adjust the function in turn.
    if (Value == TXModBusRegFunction::fnCoilBit
        || (Value == TXModBusRegFunction::fnInputBit && RegType() != TXRegType::tgBoolean))
        FMBRegType.store(TXRegType::tgBoolean);
    // Only tgBoolean is replaced: a tgFloat32 tag keeps its type when it moves from one register
    // function to another.
    if (!IsBitFunction(Value) && RegType() == TXRegType::tgBoolean)
        FMBRegType.store(TXRegType::tgUint16);
    RegTypeOrFunctionChanged();
}

void TXPlcMTagBase::SetRegType(TXRegType Value)
{
    FMBRegType.store(Value);
    AddressingChanged();
    if (!IsDesigning() || IsLoading())
        return;
    // A tag already on fnInputBit stays there; one on a register function moves to fnCoilBit.
    if (Value == TXRegType::tgBoolean && !IsBitFunction(RegFunction()))
        FRegFunction.store(TXModBusRegFunction::fnCoilBit);
    // The reverse case: choosing tgFloat32 for a coil moves the tag to fnHoldingReg.
    if (IsBitFunction(RegFunction()) && Value != TXRegType::tgBoolean)
        FRegFunction.store(TXModBusRegFunction::fnHoldingReg);
    RegTypeOrFunctionChanged();
}

QVariant TXPlcMTagBase::ToProtocolValue() const
{
    std::lock_guard guard(FValueLock);
    return FToProtocolValue;
}

void TXPlcMTagBase::SetToProtocolValue(const QVariant &Value)
{
    std::lock_guard guard(FValueLock);
    FToProtocolValue = Value;
}

quint16 TXPlcMTagBase::CurrentDelayMs() const
{
    // Loaded once, so that a stamp from another thread cannot fall between the test and the
    // subtraction. NeverRead is the smallest qint64, and subtracting it would overflow.
    const qint64 last = FLastReadTick.load();
    return last == NeverRead ? quint16(0xFFFF) : quint16(SteadyMs() - last);
}

bool TXPlcMTagBase::ReadDelayPassed() const
{
    // The separate NeverRead test matters at Delay 65535, where 65535 > 65535 would be false. The
    // comparison is strict: with Delay 100 a tag is due at 101 ms.
    return FLastReadTick.load() == NeverRead || CurrentDelayMs() > Delay();
}

int TXPlcMTagBase::RemainingMs() const
{
    // With Delay 100 and 30 ms elapsed this gives 70; a tag that was never read gives 100 - 65535,
    // raised to 0.
    return std::max(0, Delay() - int(CurrentDelayMs()));
}

QDateTime TXPlcMTagBase::LastReadTime() const
{
    return QDateTime::fromMSecsSinceEpoch(FLastReadWall.load());
}

TXPlcMTagBase::TReadStamp TXPlcMTagBase::TReadStamp::Now()
{
    return {SteadyMs(), QDateTime::currentMSecsSinceEpoch()};
}

void TXPlcMTagBase::StampReadTime()
{
    StampReadTime(TReadStamp::Now());
}

void TXPlcMTagBase::StampReadTime(const TReadStamp &Stamp)
{
    // Two separate stores: a reader between them can see the new tick with the old wall time. The
    // schedule uses the tick alone.
    FLastReadTick.store(Stamp.Tick);
    FLastReadWall.store(Stamp.Wall);
}

// --- TXPlcMTag -------------------------------------------------------------------------------

TXPlcMTag::TXPlcMTag(TComponent *AOwner)
    : TXPlcMTagBase(AOwner), FRegName(QStringLiteral("D0")), FRegAddress(QStringLiteral("x1000")),
      FRegDevice(QStringLiteral("1")), FDsignImplObject(new TDesignImplClass(this))
{
    SetDelay(100);
    SetHitTest(true);
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Value"));
    FDsignImplObject->IDClearNeedRebuildProperty();
    FDsignImplObject->DeferIcon(this);
}

TXPlcMTag::~TXPlcMTag()
{
    // Done first, while the tag's members still exist, because the communicator's polling thread
    // reads and writes its tags.
    if (TXProtocolMComunicator *Owner = Comunicator())
        Owner->RemoveTag(this);
    // A tag made later at this address must not pass for this one in a kept transaction list.
    AddressingChanged();
    delete FDsignImplObject;
}

QString TXPlcMTag::RegDevice() const
{
    std::lock_guard guard(FValueLock);
    return FRegDevice;
}

void TXPlcMTag::SetRegDevice(const QString &Value)
{
    if (!IsIntegerText(Value))
        return;
    {
        std::lock_guard guard(FValueLock);
        FRegDevice = Value;
    }
    // Raised only after the new text is stored, so that a communicator that sees the new
    // generation also finds the new device.
    AddressingChanged();
}

QString TXPlcMTag::RegAddress() const
{
    std::lock_guard guard(FValueLock);
    return FRegAddress;
}

void TXPlcMTag::SetRegAddress(const QString &Value)
{
    // A rejected text leaves the old address and the generation as they were.
    if (!IsIntegerText(Value))
        return;
    {
        std::lock_guard guard(FValueLock);
        FRegAddress = Value;
    }
    AddressingChanged();
}

QString TXPlcMTag::RegName() const
{
    std::lock_guard guard(FValueLock);
    return FRegName;
}

void TXPlcMTag::SetRegName(const QString &Value)
{
    std::lock_guard guard(FValueLock);
    FRegName = Value;
}

QVariant TXPlcMTag::Value() const
{
    std::lock_guard guard(FValueLock);
    return FValue;
}

bool TXPlcMTag::TestValue(const QVariant &value) const
{
    if (RegType() == TXRegType::tgBoolean)
        return IsBooleanText(VarToStr(value));
    return IsNumericText(VarToStr(value));
}

TXProtocolMComunicator *TXPlcMTag::Comunicator() const
{
    // Null when the tag's parent is not a communicator; SetValue then stores the value without
    // queueing a write.
    return qobject_cast<TXProtocolMComunicator *>(Parent());
}

void TXPlcMTag::SetValue(const QVariant &Value)
{
    if (!TestValue(Value))
        return;
    const bool Running = !IsDesigning() && !IsLoading();
    {
        // Both values change under one lock, which is released before ToDevice: the mutex is not
        // recursive, so reading the tag's value from there would otherwise deadlock.
        std::lock_guard guard(FValueLock);
        FValue = Value;
        if (Running)
            FToProtocolValue = Value;
    }
    if (Running)
        if (TXProtocolMComunicator *Owner = Comunicator())
            Owner->ToDevice(this);
}

void TXPlcMTag::SetValueFrom(const QVariant &Value)
{
    // Device values come typed from the communicator, so they skip the text check that users'
    // values pass: a float such as 1E-5 has an exponent in its text and must still arrive.
    const QString Text = VarToStr(Value);
    bool Changed = false;
    {
        std::lock_guard guard(FValueLock);
        FValue = Value;
        // The validity test makes the first value count as a change even when its text is empty,
        // like the initial FOldText.
        if (!FOldValue.isValid() || FOldText != Text) {
            FOldValue = Value;
            FOldText = Text;
            Changed = true;
        }
    }
    if (!Changed)
        return;
    FDsignImplObject->AllLinkValueRun(this);
    FOnReadValue.Fire();
    // The flag is still false for the first value. Receiving 5, 5, 7 fires OnReadValue for the
    // first 5, nothing for the second, and both events for 7.
    if (FirstRecive())
        FOnChangeValue.Fire();
    SetFirstRecive(true);
}

void TXPlcMTag::SetReadType(TXReadType Value)
{
    TXPlcMTagBase::SetReadType(Value);
    if (!IsDesigning())
        return;
    if (ReadTypeUsesDelay(Value))
        FDsignImplObject->SetVisiblePeProperty(QStringLiteral("Delay"));
    else
        FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Delay"));
    Repaint();
}

void TXPlcMTag::RegTypeOrFunctionChanged()
{
    if (!IsDesigning())
        return;
    // Word order matters only for a value spread over two registers. Selecting the tag in the
    // designer runs this as well, so the grid matches the selected tag.
    if (RegisterWidth(RegType()) == 2)
        FDsignImplObject->SetVisiblePeProperty(QStringLiteral("RegsEndian"));
    else
        FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("RegsEndian"));
}

TPelmarkTypes TXPlcMTag::IDGetDesignType()
{
    return {TPelmarkType::dtDontResize, TPelmarkType::dtDontRotate, TPelmarkType::dtValueIn,
            TPelmarkType::dtValueOut};
}

QString TXPlcMTag::IDGetShortInfo()
{
    // A new tag's text starts with "1 : x1000:" and ends with the name "D0" in quotes. Each getter
    // takes the lock by itself.
    return RegDevice() + QStringLiteral(" : ") + RegAddress() + QLatin1Char(':') + RegTypeName(RegType())
        + QLatin1Char(':') + RegFunctionName(RegFunction()) + QStringLiteral(": \"") + RegName()
        + QLatin1Char('"');
}

// --- TXPlcMRegister --------------------------------------------------------------------------

TXPlcMRegister::TXPlcMRegister(TComponent *AOwner)
    : TXPlcMTagBase(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    // The base starts as tgBoolean; a new range describes 16-bit holding registers.
    SetRegType(TXRegType::tgUint16);
    SetRegFunction(TXModBusRegFunction::fnHoldingReg);
    FDsignImplObject->DeferIcon(this);
}

TXPlcMRegister::~TXPlcMRegister()
{
    delete FDsignImplObject;
}

QList<TXPlcMRegister::TEntry> TXPlcMRegister::Entries() const
{
    const qint64 Begin = StrToInt64(FRegBeginAddr);
    const qint64 End = StrToInt64(FRegEndAddr);
    const int Width = RegisterWidth(RegType());
    QList<TEntry> Result;
    int Number = FRegNumBegin;
    // The address advances by the width but the number by one: from 10 to 13 with a 32-bit type,
    // X0 is at 10 and X1 at 12. A begin above the end gives an empty list, and addresses stop at
    // 65535.
    for (qint64 Address = Begin; Address <= End && Address <= 0xFFFF; Address += Width)
        Result.append({FRegName + QString::number(Number++), int(Address)});
    return Result;
}

TPelmarkTypes TXPlcMRegister::IDGetDesignType()
{
    // Unlike TXPlcMTag, a range has no dtValueIn or dtValueOut, since it carries no value.
    return {TPelmarkType::dtDontResize, TPelmarkType::dtDontObjectPropertyList, TPelmarkType::dtDontRotate};
}

QString TXPlcMRegister::IDGetShortInfo()
{
    // A new range's text starts with "[1..100] 0:", the bounds followed by the first running
    // number.
    return QLatin1Char('[') + FRegBeginAddr + QStringLiteral("..") + FRegEndAddr + QStringLiteral("] ")
        + QString::number(FRegNumBegin) + QLatin1Char(':') + RegTypeName(RegType()) + QLatin1Char(':')
        + RegFunctionName(RegFunction());
}
