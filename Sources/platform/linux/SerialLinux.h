#pragma once
// TSerialLinux: the serial port of the Linux builds, on the POSIX terminal interface. Every
// failure is raised as EComError; the terminal options, control characters and the blocking mode
// are published besides the common line settings.
#include "Exception.h"
#include "SerialBase.h"
#include "SetType.h"
#include <QList>
#include <QStringList>
#include <array>
#include <functional>

struct termios;
class TSerialLinux;

// The port that serial objects of the Linux builds start with.
inline const QString DefaultSerialPortName = QStringLiteral("/dev/ttyS0");

class EComError : public Exception
{
public:
    EComError(int AErrorCode, const QString &Message) : Exception(Message), ErrorCode(AErrorCode) {}
    int ErrorCode;
};

// The terminal's control characters. An entry of 0xFFFF leaves the device's own character.
class TCharacters : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(QChar Interrupt READ Interrupt WRITE SetInterrupt)
    Q_PROPERTY(QChar Quit READ Quit WRITE SetQuit)
    Q_PROPERTY(QChar Erase READ Erase WRITE SetErase)
    Q_PROPERTY(QChar Kill READ Kill WRITE SetKill)
    Q_PROPERTY(QChar Eof READ Eof WRITE SetEof)
    Q_PROPERTY(QChar Start READ Start WRITE SetStart)
    Q_PROPERTY(QChar Stop READ Stop WRITE SetStop)
    Q_PROPERTY(QChar Suspend READ Suspend WRITE SetSuspend)
    Q_PROPERTY(QChar Eol READ Eol WRITE SetEol)
    Q_PROPERTY(QChar Reprint READ Reprint WRITE SetReprint)
    Q_PROPERTY(QChar Discard READ Discard WRITE SetDiscard)
    Q_PROPERTY(QChar WordErase READ WordErase WRITE SetWordErase)
    Q_PROPERTY(QChar LiteralNext READ LiteralNext WRITE SetLiteralNext)
    Q_PROPERTY(QChar Eol2 READ Eol2 WRITE SetEol2)
public:
    static constexpr int Count = 17;
    static constexpr ushort Unset = 0xFFFF;

    explicit TCharacters(TSerialLinux *AComPort);

    // While the port is open, the device's current character at Index; else the stored one.
    QChar GetCharacter(int Index) const;
    // Stores a changed character and applies it to an open port.
    void SetCharacter(int Index, QChar Value);
    // The stored character, whatever the device holds.
    ushort Stored(int Index) const { return FCharacters[size_t(Index)]; }

#define XS_CONTROL_CHARACTER(Name, Index)                                                                    \
    QChar Name() const { return GetCharacter(Index); }                                                       \
    void Set##Name(QChar Value) { SetCharacter(Index, Value); }
    XS_CONTROL_CHARACTER(Interrupt, 0)
    XS_CONTROL_CHARACTER(Quit, 1)
    XS_CONTROL_CHARACTER(Erase, 2)
    XS_CONTROL_CHARACTER(Kill, 3)
    XS_CONTROL_CHARACTER(Eof, 4)
    XS_CONTROL_CHARACTER(Start, 8)
    XS_CONTROL_CHARACTER(Stop, 9)
    XS_CONTROL_CHARACTER(Suspend, 10)
    XS_CONTROL_CHARACTER(Eol, 11)
    XS_CONTROL_CHARACTER(Reprint, 12)
    XS_CONTROL_CHARACTER(Discard, 13)
    XS_CONTROL_CHARACTER(WordErase, 14)
    XS_CONTROL_CHARACTER(LiteralNext, 15)
    XS_CONTROL_CHARACTER(Eol2, 16)
#undef XS_CONTROL_CHARACTER

private:
    TSerialLinux *FComPort;
    std::array<ushort, Count> FCharacters;
};

// A device file of a serial driver.
struct TDevice
{
    QString Name;     // the driver's name
    QString FileName; // the device file's path
    bool operator==(const TDevice &) const = default;
};

class TSerialLinux : public TSerialBase
{
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(TBlockMode BlockMode READ BlockMode WRITE SetBlockMode)
    Q_PROPERTY(TCharacters *Characters READ Characters CONSTANT)
    Q_PROPERTY(int InputInterval READ InputInterval WRITE SetInputInterval)
    Q_PROPERTY(TInputOptions InputOptions READ InputOptions WRITE SetInputOptions)
    Q_PROPERTY(int InputRequired READ InputRequired WRITE SetInputRequired)
    Q_PROPERTY(int InputTimeout READ InputTimeout WRITE SetInputTimeout)
    Q_PROPERTY(TModemStatus ModemStatus READ ModemStatus STORED false)
    Q_PROPERTY(TOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(TOutputOptions OutputOptions READ OutputOptions WRITE SetOutputOptions)
public:
    enum class TBlockMode { bmBlocking, bmNonBlocking };
    Q_ENUM(TBlockMode)
    enum class TInputOption {
        ioDisableReceiver, ioEnableProcessing, ioEnableXonXoff, ioIgnoreBreak, ioIgnoreCr, ioIgnoreParityError,
        ioMarkParityError, ioParityCheck, ioStripOffEighthBit, ioTranslateCrToNl, ioTranslateNlToCr
    };
    Q_ENUM(TInputOption)
    enum class TOption {
        opCanonical, opEcho, opEchoErase, opEchoKill, opEchoNl, opEnableSignals, opHangUpOnClose,
        opHardwareFlowControl, opIgnoreModemLines, opNoFlushAfterInterrupt
    };
    Q_ENUM(TOption)
    enum class TOutputOption {
        opAnyCharIsXon, ooEnableProcessing, ooEnableXonXoff, ooTranslateCrToNl, ooTranslateNlToCrLf,
        ooUseFillCharacter
    };
    Q_ENUM(TOutputOption)
    enum class TModemStatusValue { msCTS, msDSR, msRing, msRLSD };
    Q_ENUM(TModemStatusValue)

    using TInputOptions = TSet<TInputOption>;
    using TOptions = TSet<TOption>;
    using TOutputOptions = TSet<TOutputOption>;
    using TModemStatus = TSet<TModemStatusValue>;

    explicit TSerialLinux(TComponent *AOwner = nullptr);
    ~TSerialLinux() override;

    bool Active() const { return FHandle != -1; }
    void SetActive(bool Value);
    TBlockMode BlockMode() const { return FBlockMode; }
    void SetBlockMode(TBlockMode Value);
    TCharacters *Characters() const { return FCharacters; }
    int InputInterval() const { return FInputInterval; }
    void SetInputInterval(int Value);
    TInputOptions InputOptions() const { return FInputOptions; }
    void SetInputOptions(const TInputOptions &Value);
    int InputRequired() const { return FInputRequired; }
    void SetInputRequired(int Value);
    int InputTimeout() const { return FInputTimeout; }
    void SetInputTimeout(int Value) { FInputTimeout = Value; }
    TModemStatus ModemStatus();
    TOptions Options() const { return FOptions; }
    void SetOptions(const TOptions &Value);
    TOutputOptions OutputOptions() const { return FOutputOptions; }
    void SetOutputOptions(const TOutputOptions &Value) { FOutputOptions = Value; }

    void SetBaudRate(uint Value) override;
    void SetParityBits(TParityBits Value) override;
    void SetDataBits(TDataBits Value) override;
    void SetStopBit(TStopBits Value) override;
    int InputCount() override;
    void Open() override;
    void Close() override;
    // Loop until Size bytes went or TransferTimeout passed; a short transfer raises EComError
    // (code 0) with the counts.
    void Write(const void *Buffer, uint Size) override;
    void Read(void *Buffer, uint Size) override;
    void ClearBuffer(bool Input, bool Output) override;
    void WriteStr(const QString &Str) override;
    // What is waiting, without waiting for more.
    QString ReadStr() override;
    QString ErrorToStr(int OpenErrorCode) override;
    bool WaitForInput(int Milliseconds) override;
    void InterruptWait() override;

    void Loaded() override;

    // The open descriptor, -1 while closed.
    int Handle() const { return FHandle; }

    // Changes Attr as this port's character format, control characters and options ask, keeping
    // every bit they do not govern. The bit rate is not part of it.
    void BuildSettings(struct termios &Attr) const;

    // Appends the device files of the machine's serial drivers, in driver-table order.
    static void EnumComPorts(QStringList &Ports);
    // The devices that the kernel's driver table Text names for its serial drivers, of those
    // numbers 0 to 255 whose file exists.
    static QList<TDevice> DevicesFromDriverList(const QString &Text,
                                                const std::function<bool(const QString &)> &FileExists);

protected:
    virtual void OpenDevice();

private:
    friend class TCharacters;
    void ApplySettings();
    static void CheckResult(bool Ok);
    void RequireOpen() const;
    void RequireClosed() const;
    void CloseHandle();
    static QString ReadDriverList();

    bool FActive = false;
    int FHandle = -1;
    int FWakeHandle = -1; // an event that InterruptWait sets and WaitForInput polls beside the line
    TBlockMode FBlockMode = TBlockMode::bmNonBlocking;
    TCharacters *FCharacters;
    quint8 FInputInterval = 0;
    TInputOptions FInputOptions;
    quint8 FInputRequired = 0;
    int FInputTimeout = 0;
    TOptions FOptions;
    TOutputOptions FOutputOptions;
};
