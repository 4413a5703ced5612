#pragma once
// The Modbus tags: TXPlcMTagBase (type, function, word order, read schedule and the counters the
// communicators keep), TXPlcMTag (one value of a device, read and written by its communicator)
// and TXPlcMRegister (a named address range of a device's memory map, for the designer).
//
// Threads: a tag is read and written by its communicator's polling thread while the UI thread
// (users, links, scripts) sets its Value. The value and the value waiting to be written are
// guarded by the tag's lock; flags and counters are atomic. No lock is held while links and
// events run.
#include "DesignImplClass.h"
#include "DesignInterface.h"
#include "DesignTypes.h"
#include "ModbusTypes.h"
#include "PopUpMenuForm.h"
#include "XLangEvent.h"
#include "XRectBase.h"
#include <QDateTime>
#include <QVariant>
#include <atomic>
#include <chrono>
#include <limits>
#include <mutex>

class TXProtocolMComunicator;

// Registers one value of the type takes: 2 for the 32-bit types, 1 for the others.
int RegisterWidth(TXRegType RegType);

class TXPlcMTagBase : public TXTagBase
{
    Q_OBJECT
    Q_PROPERTY(uint ReadCount READ ReadCount WRITE SetReadCount STORED false)
    Q_PROPERTY(uint WriteCount READ WriteCount WRITE SetWriteCount STORED false)
    Q_PROPERTY(bool IsWrite READ IsWrite WRITE SetIsWrite STORED false)
    Q_PROPERTY(bool IsWriteError READ IsWriteError WRITE SetIsWriteError)
    Q_PROPERTY(bool IsReadError READ IsReadError WRITE SetIsReadError)
    Q_PROPERTY(XDesign::TXReadType ReadType READ ReadType WRITE SetReadType)
    Q_PROPERTY(int Delay READ Delay WRITE SetDelay)
    Q_PROPERTY(bool IsFirstRecive READ FirstRecive WRITE SetFirstRecive STORED false)
    Q_PROPERTY(bool FirstRecive READ FirstRecive WRITE SetFirstRecive STORED false)
    Q_PROPERTY(XDesign::TXModBusRegFunction RegFunction READ RegFunction WRITE SetRegFunction)
    Q_PROPERTY(XDesign::TXRegType RegType READ RegType WRITE SetRegType)
    Q_PROPERTY(XModbus::TXRegsEndian RegsEndian READ RegsEndian WRITE SetRegsEndian)
    Q_PROPERTY(bool Duplicate READ Duplicate WRITE SetDuplicate STORED false)
    Q_PROPERTY(QVariant ToProtocolValue READ ToProtocolValue WRITE SetToProtocolValue STORED false)
    Q_PROPERTY(int RemainingMs READ RemainingMs STORED false)
    Q_PROPERTY(QDateTime LastReadTime READ LastReadTime STORED false)
public:
    explicit TXPlcMTagBase(TComponent *AOwner = nullptr);

    uint ReadCount() const { return FReadCount.load(); }
    void SetReadCount(uint Value) { FReadCount.store(Value); }
    uint WriteCount() const { return FWriteCount.load(); }
    void SetWriteCount(uint Value) { FWriteCount.store(Value); }
    bool IsWrite() const { return FIsWrite.load(); }
    void SetIsWrite(bool Value) { FIsWrite.store(Value); }
    bool IsWriteError() const { return FIsWriteError.load(); }
    void SetIsWriteError(bool Value) { FIsWriteError.store(Value); }
    bool IsReadError() const { return FIsReadError.load(); }
    void SetIsReadError(bool Value) { FIsReadError.store(Value); }
    TXReadType ReadType() const { return FReadType.load(); }
    virtual void SetReadType(TXReadType Value);
    int Delay() const { return FDelay.load(); }
    // Values below 10 become 10.
    void SetDelay(int Value);
    bool FirstRecive() const { return FFirstRecive.load(); }
    void SetFirstRecive(bool Value) { FFirstRecive.store(Value); }
    TXModBusRegFunction RegFunction() const { return FRegFunction.load(); }
    // In the designer a bit function goes with tgBoolean and a register function with a number
    // type; loading and the run store the value alone.
    void SetRegFunction(TXModBusRegFunction Value);
    TXRegType RegType() const { return FMBRegType.load(); }
    void SetRegType(TXRegType Value);
    TXRegsEndian RegsEndian() const { return FRegsEndian.load(); }
    void SetRegsEndian(TXRegsEndian Value) { FRegsEndian.store(Value); }
    bool Duplicate() const { return FDuplicate.load(); }
    void SetDuplicate(bool Value) { FDuplicate.store(Value); }
    QVariant ToProtocolValue() const;
    void SetToProtocolValue(const QVariant &Value);
    // Delay - CurrentDelayMs, at least 0.
    int RemainingMs() const;
    QDateTime LastReadTime() const;

    // Milliseconds since the last read, kept to 16 bits (counted again from 0 every 65536 ms).
    // Measured on a monotonic clock, so that changing the system time does not stop reads. A tag
    // that was never read was read long ago: 65535.
    quint16 CurrentDelayMs() const;
    // Whether Delay has passed since the last read; always for a tag that was never read, so
    // that the delayed read types read it at once.
    bool ReadDelayPassed() const;
    // When a read happened, on both clocks: one reading serves every tag of a transaction.
    struct TReadStamp
    {
        qint64 Tick = 0; // monotonic milliseconds
        qint64 Wall = 0; // milliseconds since the epoch
        static TReadStamp Now();
    };
    // Marks the tag as read now, or at Stamp.
    void StampReadTime();
    void StampReadTime(const TReadStamp &Stamp);
    // Grows whenever a tag's address, device, type or function changes: a communicator rebuilds
    // its transactions only when it has moved on (or the chosen tags differ).
    static quint64 AddressingGeneration() { return FAddressingGeneration.load(std::memory_order_acquire); }

protected:
    // Runs after RegType or RegFunction changed in the designer.
    virtual void RegTypeOrFunctionChanged() {}

    mutable std::mutex FValueLock; // the values below
    QVariant FToProtocolValue;
    static void AddressingChanged() { FAddressingGeneration.fetch_add(1, std::memory_order_acq_rel); }

private:
    static inline std::atomic<quint64> FAddressingGeneration{0};
    static constexpr qint64 NeverRead = std::numeric_limits<qint64>::min();
    std::atomic<qint64> FLastReadTick{NeverRead}; // steady clock, ms
    std::atomic<qint64> FLastReadWall{0}; // ms since the epoch, for display
    std::atomic<bool> FFirstRecive{false};
    std::atomic<bool> FIsWrite{false};
    std::atomic<TXReadType> FReadType{TXReadType::rtAlways};
    std::atomic<bool> FIsWriteError{false};
    std::atomic<bool> FIsReadError{false};
    std::atomic<bool> FDuplicate{false};
    std::atomic<uint> FReadCount{0};
    std::atomic<uint> FWriteCount{0};
    std::atomic<int> FDelay{10};
    std::atomic<TXRegType> FMBRegType{TXRegType::tgBoolean};
    std::atomic<TXModBusRegFunction> FRegFunction{TXModBusRegFunction::fnHoldingReg};
    std::atomic<TXRegsEndian> FRegsEndian{TXRegsEndian::LitleEndian};
};

class TXPlcMTag : public TXPlcMTagBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(uint ReadCount READ ReadCount WRITE SetReadCount STORED false)
    Q_PROPERTY(uint WriteCount READ WriteCount WRITE SetWriteCount STORED false)
    Q_PROPERTY(bool IsWrite READ IsWrite WRITE SetIsWrite STORED false)
    Q_PROPERTY(bool IsWriteError READ IsWriteError WRITE SetIsWriteError)
    Q_PROPERTY(bool IsReadError READ IsReadError WRITE SetIsReadError)
    Q_PROPERTY(XDesign::TXReadType ReadType READ ReadType WRITE SetReadType)
    Q_PROPERTY(int Delay READ Delay WRITE SetDelay)
    Q_PROPERTY(bool IsFirstRecive READ FirstRecive WRITE SetFirstRecive STORED false)
    Q_PROPERTY(bool FirstRecive READ FirstRecive WRITE SetFirstRecive STORED false)
    Q_PROPERTY(XDesign::TXModBusRegFunction RegFunction READ RegFunction WRITE SetRegFunction)
    Q_PROPERTY(XDesign::TXRegType RegType READ RegType WRITE SetRegType)
    Q_PROPERTY(XModbus::TXRegsEndian RegsEndian READ RegsEndian WRITE SetRegsEndian)
    Q_PROPERTY(bool Duplicate READ Duplicate WRITE SetDuplicate STORED false)
    Q_PROPERTY(QVariant ToProtocolValue READ ToProtocolValue WRITE SetToProtocolValue STORED false)
    Q_PROPERTY(int RemainingMs READ RemainingMs STORED false)
    Q_PROPERTY(QDateTime LastReadTime READ LastReadTime STORED false)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TPosition *Position READ Position WRITE SetPosition)
    Q_PROPERTY(QString Description READ Description WRITE SetDescription)
    Q_PROPERTY(QString RegDevice READ RegDevice WRITE SetRegDevice)
    Q_PROPERTY(QString RegAddress READ RegAddress WRITE SetRegAddress)
    Q_PROPERTY(QString RegName READ RegName WRITE SetRegName)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue STORED false)
    Q_PROPERTY(TXLangEvent OnReadValue READ OnReadValue WRITE SetOnReadValue STORED false)
    Q_PROPERTY(TXLangEvent OnChangeValue READ OnChangeValue WRITE SetOnChangeValue STORED false)
public:
    explicit TXPlcMTag(TComponent *AOwner = nullptr);
    ~TXPlcMTag() override;

    QString RegDevice() const;
    // Kept only when the text is an integer ("1", "$10", "x10", "0x10"); otherwise dropped.
    void SetRegDevice(const QString &Value);
    QString RegAddress() const;
    void SetRegAddress(const QString &Value);
    QString RegName() const;
    void SetRegName(const QString &Value);

    QVariant Value() const;
    // What users, scripts and links set: checked by TestValue, stored, and at run time queued
    // for writing with the communicator that holds the tag.
    void SetValue(const QVariant &Value);
    // What the communicator received, already typed: stored, and when its text differs from the
    // last delivered one the links run (on the UI thread), OnReadValue fires and, from the second
    // value on, OnChangeValue (both on the delivering thread).
    void SetValueFrom(const QVariant &Value);
    // The type check of values set by users, scripts and links: number texts for the number
    // types, "TRUE"/"FALSE" for tgBoolean.
    bool TestValue(const QVariant &value) const;

    TXLangEvent OnReadValue() const { return FOnReadValue.Get(); }
    void SetOnReadValue(const TXLangEvent &Value) { FOnReadValue.Set(Value); }
    TXLangEvent OnChangeValue() const { return FOnChangeValue.Get(); }
    void SetOnChangeValue(const TXLangEvent &Value) { FOnChangeValue.Set(Value); }

    void SetReadType(TXReadType Value) override;

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctTag}; }
    TPelmarkTypes IDGetDesignType() override;
    QString IDGetShortInfo() override;
    void IDSetPopUp(float PosX, float PosY) override { ShowChildClassesPopUp(this, PosX, PosY); }
    void IDDoAfterSelect() override { RegTypeOrFunctionChanged(); }
    void IRSetLinkToValue(const QVariant &value) override { SetValue(value); }
    QVariant IRGetLinkToValue() override { return Value(); }
    void IRAfterRun() override { StampReadTime(); }

protected:
    void RegTypeOrFunctionChanged() override;

private:
    TXProtocolMComunicator *Comunicator() const;

    TXEventField FOnReadValue;
    TXEventField FOnChangeValue;
    QVariant FValue;    // guarded by FValueLock
    QVariant FOldValue; // guarded by FValueLock, like its text below
    QString FOldText;
    QString FRegName;   // guarded by FValueLock, like the two below
    QString FRegAddress;
    QString FRegDevice;
    TDesignImplClass *FDsignImplObject;
};

class TXPlcMRegister : public TXPlcMTagBase, public TDesignInterfaceForwarder
{
    Q_OBJECT
    Q_INTERFACES(IDesignInterface)
    // Published again so that the property grid lists them; project texts keep their place.
    Q_PROPERTY(XDesign::TXModBusRegFunction RegFunction READ RegFunction WRITE SetRegFunction)
    Q_PROPERTY(XDesign::TXRegType RegType READ RegType WRITE SetRegType)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString RegName READ RegName WRITE SetRegName)
    Q_PROPERTY(QString RegBeginAddr READ RegBeginAddr WRITE SetRegBeginAddr)
    Q_PROPERTY(QString RegEndAddr READ RegEndAddr WRITE SetRegEndAddr)
    Q_PROPERTY(int RegNumBegin READ RegNumBegin WRITE SetRegNumBegin)
public:
    explicit TXPlcMRegister(TComponent *AOwner = nullptr);
    ~TXPlcMRegister() override;

    QString RegName() const { return FRegName; }
    void SetRegName(const QString &Value) { FRegName = Value; }
    QString RegBeginAddr() const { return FRegBeginAddr; }
    void SetRegBeginAddr(const QString &Value) { FRegBeginAddr = Value; }
    QString RegEndAddr() const { return FRegEndAddr; }
    void SetRegEndAddr(const QString &Value) { FRegEndAddr = Value; }
    int RegNumBegin() const { return FRegNumBegin; }
    void SetRegNumBegin(int Value) { FRegNumBegin = Value; }

    // One entry per register of the range: its name (RegName + running number) and address.
    // Raises EConvertError when an address text is not a number.
    struct TEntry
    {
        QString Name;
        int Address = 0;
    };
    QList<TEntry> Entries() const;

    // IDesignInterface
    TDesignImplClass *IDGetDesignImplementObject() override { return FDsignImplObject; }
    TXClassTypes IDGetClassType() override { return {TXClassType::ctTag}; }
    TPelmarkTypes IDGetDesignType() override;
    QString IDGetShortInfo() override;

private:
    QString FRegName = QStringLiteral("X");
    QString FRegBeginAddr = QStringLiteral("1");
    QString FRegEndAddr = QStringLiteral("100");
    int FRegNumBegin = 0;
    TDesignImplClass *FDsignImplObject;
};
