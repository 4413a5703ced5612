/*
 * Drives a serial line through a Linux terminal device. FHandle is the centre: -1 means closed,
 * and opening stores the descriptor, empties both queues and applies the settings. Most setters
 * store their value first and then call ApplySettings, which does nothing on a closed port, so
 * settings may be made before or after Open. Reads and writes poll against one deadline and raise
 * EComError when they fall short. A second descriptor, FWakeHandle, lets another thread end a wait
 * for input.
 */
#include "SerialLinux.h"
#include "SerialBitRate.h"
#include <QFile>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

const char *const SComOpen = "Can't perform this operation on an open port";
const char *const SComClosed = "Can't perform this operation on a closed port";

QString SystemErrorText(int Code)
{
    // The lookup gives null for a code the C library does not know, which then gets the numeric
    // text below.
    if (const char *text = strerrordesc_np(Code))
        return QString::fromLocal8Bit(text);
    return QStringLiteral("Error: %1").arg(Code);
}

using Clock = std::chrono::steady_clock;

// A passed deadline gives 0, never a negative number, because poll takes a negative timeout as
// "wait for ever". Fractions are cut off, so 0.9 ms left also counts as 0.
int MillisecondsLeft(Clock::time_point Deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// Waits until a transfer call will not block or Milliseconds pass. A hung-up or failed device
// counts as ready, so that the next call reports its error instead of the wait running out.
bool WaitReady(int Handle, short Events, int Milliseconds)
{
    pollfd p{Handle, Events, 0};
    for (;;) {
        const int r = ::poll(&p, 1, Milliseconds);
        if (r < 0 && errno == EINTR)
            continue;
        return r > 0;
    }
}

} // namespace

// ---- TCharacters ----

TCharacters::TCharacters(TSerialLinux *AComPort) : TPersistent(AComPort), FComPort(AComPort)
{
    // Unset marks a control character nobody chose; BuildSettings skips it and the device keeps
    // its own.
    FCharacters.fill(Unset);
}

// An active port answers with the character the terminal uses now; otherwise the stored one is
// returned, which may still be Unset.
QChar TCharacters::GetCharacter(int Index) const
{
    if (FComPort && FComPort->Active()) {
        termios attr;
        TSerialLinux::CheckResult(tcgetattr(FComPort->Handle(), &attr) == 0);
        return QChar(ushort(attr.c_cc[Index]));
    }
    return QChar(FCharacters[size_t(Index)]);
}

void TCharacters::SetCharacter(int Index, QChar Value)
{
    if (FCharacters[size_t(Index)] == Value.unicode())
        return;
    FCharacters[size_t(Index)] = Value.unicode();
    if (FComPort)
        FComPort->ApplySettings();
}

// ---- TSerialLinux ----

TSerialLinux::TSerialLinux(TComponent *AOwner)
    : TSerialBase(AOwner), FWakeHandle(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), FCharacters(new TCharacters(this))
{
}

TSerialLinux::~TSerialLinux()
{
    // Closing can raise, and an exception leaving a destructor would end the program, so it is
    // caught here. The wake descriptor goes last, after the port is closed.
    Destroying();
    try {
        Close();
    } catch (const EComError &) {
        // The descriptor is released whether or not the close reported an error.
    }
    if (FWakeHandle != -1)
        ::close(FWakeHandle);
}

// Turns a failed system call into an EComError. Call it straight after the system call, since it
// reads errno and another call in between could change that. A false Ok with errno 0 does not
// raise.
void TSerialLinux::CheckResult(bool Ok)
{
    if (Ok)
        return;
    // Copied before the text is built, as building it may change errno.
    const int code = errno;
    if (code == 0)
        return;
    // Cleared so that a later check cannot report this code again.
    errno = 0;
    throw EComError(code, SystemErrorText(code));
}

void TSerialLinux::RequireOpen() const
{
    // Code 0 says that no system call failed; the port was merely in the wrong state.
    if (FHandle == -1)
        throw EComError(0, QString::fromLatin1(SComClosed));
}

void TSerialLinux::RequireClosed() const
{
    if (FHandle != -1)
        throw EComError(0, QString::fromLatin1(SComOpen));
}

// While the component is loading, the value is only remembered, because other settings may still
// follow. FActive is written last, so it keeps its old value when Open or Close raises.
void TSerialLinux::SetActive(bool Value)
{
    if (!IsLoading() && Value != Active()) {
        if (Value)
            Open();
        else
            Close();
    }
    FActive = Value;
}

void TSerialLinux::Loaded()
{
    TSerialBase::Loaded();
    // Hands the value remembered during loading back to SetActive, which can act on it now.
    SetActive(FActive);
}

void TSerialLinux::SetBlockMode(TBlockMode Value)
{
    if (Value == FBlockMode)
        return;
    // The mode becomes an open flag in OpenDevice, so it cannot change on an open port. Setting
    // the current mode again is accepted even then.
    RequireClosed();
    FBlockMode = Value;
}

void TSerialLinux::SetInputInterval(int Value)
{
    // Keeps the low 8 bits, so 300 becomes 44. The value ends up in VTIME, which counts tenths of
    // a second.
    FInputInterval = quint8(Value);
    ApplySettings();
}

void TSerialLinux::SetInputOptions(const TInputOptions &Value)
{
    FInputOptions = Value;
    ApplySettings();
}

void TSerialLinux::SetInputRequired(int Value)
{
    // Also cut to 8 bits; it ends up in VMIN, the number of bytes a blocking non-canonical read
    // waits for.
    FInputRequired = quint8(Value);
    ApplySettings();
}

void TSerialLinux::SetOptions(const TOptions &Value)
{
    FOptions = Value;
    ApplySettings();
}

void TSerialLinux::SetBaudRate(uint Value)
{
    if (Value == FBaudRate)
        return;
    FBaudRate = Value;
    ApplySettings();
}

void TSerialLinux::SetParityBits(TParityBits Value)
{
    if (Value == FParityBit)
        return;
    FParityBit = Value;
    ApplySettings();
}

void TSerialLinux::SetDataBits(TDataBits Value)
{
    if (Value == FDataBits)
        return;
    FDataBits = Value;
    ApplySettings();
}

void TSerialLinux::SetStopBit(TStopBits Value)
{
    if (Value == FStopBit)
        return;
    FStopBit = Value;
    ApplySettings();
}

TSerialLinux::TModemStatus TSerialLinux::ModemStatus()
{
    RequireOpen();
    int lines = 0;
    if (ioctl(FHandle, TIOCMGET, &lines) == -1)
        lines = 0; // a device without modem lines reads as none set
    TModemStatus status;
    if (lines & TIOCM_CTS)
        status.Include(TModemStatusValue::msCTS);
    if (lines & TIOCM_DSR)
        status.Include(TModemStatusValue::msDSR);
    if (lines & TIOCM_RNG)
        status.Include(TModemStatusValue::msRing);
    if (lines & TIOCM_CAR)
        status.Include(TModemStatusValue::msRLSD);
    return status;
}

void TSerialLinux::Open()
{
    // Opening an open port is no error and leaves the device alone.
    if (FHandle == -1)
        OpenDevice();
    FConnected = FHandle != -1;
}

void TSerialLinux::OpenDevice()
{
    CloseHandle();
    errno = 0;
    // O_NOCTTY keeps the line from becoming the controlling terminal of the process, and O_CLOEXEC
    // keeps started programs from inheriting the descriptor.
    int flags = O_RDWR | O_NOCTTY | O_CLOEXEC;
    if (FBlockMode == TBlockMode::bmNonBlocking)
        flags |= O_NONBLOCK;
    try {
        FHandle = ::open(FPort.toUtf8().constData(), flags);
        CheckResult(FHandle != -1);
        // Drops bytes queued before this open, so the first read does not return old input.
        CheckResult(tcflush(FHandle, TCIFLUSH) == 0);
        CheckResult(tcflush(FHandle, TCOFLUSH) == 0);
        ApplySettings();
    } catch (...) {
        // Closes directly instead of through CloseHandle, which could raise an error of its own
        // and replace the one being passed on.
        if (FHandle != -1)
            ::close(FHandle);
        FHandle = -1;
        FConnected = false;
        throw;
    }
}

void TSerialLinux::CloseHandle()
{
    if (FHandle == -1)
        return;
    // The object forgets the descriptor before closing it. If close reports an error, the port
    // still counts as closed and the number, which the system may reuse, is not closed twice.
    const int handle = FHandle;
    FHandle = -1;
    FConnected = false;
    CheckResult(::close(handle) == 0);
}

void TSerialLinux::Close()
{
    CloseHandle();
    FConnected = false;
}

void TSerialLinux::ApplySettings()
{
    if (FHandle == -1)
        return;
    // The rate is set before the attributes are read, so the copy written back already carries it
    // and does not restore an older one.
    CheckResult(SetTerminalBitRate(FHandle, FBaudRate));
    termios attr;
    CheckResult(tcgetattr(FHandle, &attr) == 0);
    BuildSettings(attr);
    CheckResult(tcsetattr(FHandle, TCSANOW, &attr) == 0);
}

// Edits the attributes just read from the device: bits handled here are cleared first and then set
// from the properties, the others stay as the device had them.
void TSerialLinux::BuildSettings(termios &Attr) const
{
    // The size field must be emptied first, because CS8 covers all its bits and would swallow CS7.
    // Seven data bits, even parity and one stop bit give CS7 | PARENB.
    Attr.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CSTOPB);
    Attr.c_cflag |= FDataBits == TDataBits::dbSeven ? CS7 : CS8;
    if (FParityBit == TParityBits::prOdd)
        Attr.c_cflag |= PARENB | PARODD;
    else if (FParityBit == TParityBits::prEven)
        Attr.c_cflag |= PARENB;
    if (FStopBit == TStopBits::sbTwoStopBits)
        Attr.c_cflag |= CSTOPB;

    for (int i = 0; i < TCharacters::Count; ++i)
        if (FCharacters->Stored(i) != TCharacters::Unset)
            Attr.c_cc[i] = cc_t(FCharacters->Stored(i) & 0xFF);
    // Written after the loop because both are slots of the same array; a character stored at
    // either index would otherwise win.
    Attr.c_cc[VTIME] = FInputInterval;
    Attr.c_cc[VMIN] = FInputRequired;

    // The helper below only turns bits on, so every bit it handles starts off here. That is how an
    // option removed from a set gets switched off.
    Attr.c_iflag &= ~tcflag_t(IGNBRK | IGNPAR | PARMRK | INPCK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXANY | IXOFF);
    Attr.c_oflag &= ~tcflag_t(OPOST | ONLCR | OCRNL | OFILL);
    Attr.c_lflag &= ~tcflag_t(ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHONL | NOFLSH | IEXTEN);
    Attr.c_cflag &= ~tcflag_t(CREAD | HUPCL | CLOCAL | CRTSCTS);

    struct Flag
    {
        // A pointer to member names the attribute word, so one helper can serve the input, output,
        // control and local flags.
        tcflag_t termios::*Field;
        tcflag_t Bit;
    };
    const auto set = [&Attr](bool On, Flag F) {
        if (On)
            Attr.*F.Field |= F.Bit;
    };
    using IO = TInputOption;
    // The receiver option is the inverted one: an empty set turns CREAD on.
    const TInputOptions &in = FInputOptions;
    set(!in.Contains(IO::ioDisableReceiver), {&termios::c_cflag, CREAD});
    set(in.Contains(IO::ioEnableProcessing), {&termios::c_lflag, IEXTEN});
    set(in.Contains(IO::ioEnableXonXoff), {&termios::c_iflag, IXOFF});
    set(in.Contains(IO::ioIgnoreBreak), {&termios::c_iflag, IGNBRK});
    set(in.Contains(IO::ioIgnoreCr), {&termios::c_iflag, IGNCR});
    set(in.Contains(IO::ioIgnoreParityError), {&termios::c_iflag, IGNPAR});
    set(in.Contains(IO::ioMarkParityError), {&termios::c_iflag, PARMRK});
    set(in.Contains(IO::ioParityCheck), {&termios::c_iflag, INPCK});
    set(in.Contains(IO::ioStripOffEighthBit), {&termios::c_iflag, ISTRIP});
    set(in.Contains(IO::ioTranslateCrToNl), {&termios::c_iflag, ICRNL});
    set(in.Contains(IO::ioTranslateNlToCr), {&termios::c_iflag, INLCR});
    using OO = TOutputOption;
    // Some output options land in c_iflag, since the terminal keeps XON/XOFF for both directions
    // there.
    const TOutputOptions &out = FOutputOptions;
    set(out.Contains(OO::opAnyCharIsXon), {&termios::c_iflag, IXANY});
    set(out.Contains(OO::ooEnableProcessing), {&termios::c_oflag, OPOST});
    set(out.Contains(OO::ooEnableXonXoff), {&termios::c_iflag, IXON});
    set(out.Contains(OO::ooTranslateCrToNl), {&termios::c_oflag, OCRNL});
    set(out.Contains(OO::ooTranslateNlToCrLf), {&termios::c_oflag, ONLCR});
    set(out.Contains(OO::ooUseFillCharacter), {&termios::c_oflag, OFILL});
    using OP = TOption;
    const TOptions &op = FOptions;
    set(op.Contains(OP::opCanonical), {&termios::c_lflag, ICANON});
    set(op.Contains(OP::opEcho), {&termios::c_lflag, ECHO});
    set(op.Contains(OP::opEchoErase), {&termios::c_lflag, ECHOE});
    set(op.Contains(OP::opEchoKill), {&termios::c_lflag, ECHOK});
    set(op.Contains(OP::opEchoNl), {&termios::c_lflag, ECHONL});
    set(op.Contains(OP::opEnableSignals), {&termios::c_lflag, ISIG});
    set(op.Contains(OP::opNoFlushAfterInterrupt), {&termios::c_lflag, NOFLSH});
    set(op.Contains(OP::opHangUpOnClose), {&termios::c_cflag, HUPCL});
    set(op.Contains(OP::opHardwareFlowControl), {&termios::c_cflag, CRTSCTS});
    set(op.Contains(OP::opIgnoreModemLines), {&termios::c_cflag, CLOCAL});
}

int TSerialLinux::InputCount()
{
    RequireOpen();
    int waiting = 0;
    CheckResult(ioctl(FHandle, FIONREAD, &waiting) != -1);
    return waiting;
}

bool TSerialLinux::WaitForInput(int Milliseconds)
{
    RequireOpen();
    // Without a wake descriptor the wait still works but cannot be interrupted. Negative times
    // become 0, as poll would wait without limit.
    if (FWakeHandle == -1)
        return WaitReady(FHandle, POLLIN, Milliseconds < 0 ? 0 : Milliseconds);
    pollfd p[2] = {{FHandle, POLLIN, 0}, {FWakeHandle, POLLIN, 0}};
    for (;;) {
        const int r = ::poll(p, 2, Milliseconds < 0 ? 0 : Milliseconds);
        if (r < 0 && errno == EINTR)
            continue;
        // The wake is looked at before the port, so an interrupt answers false even when bytes are
        // waiting; they stay queued for the next call.
        if (r > 0 && p[1].revents != 0) {
            uint64_t count = 0;
            // Reading resets the counter to zero, so several interrupts before this point end one
            // wait, and the next wait blocks normally.
            [[maybe_unused]] const ssize_t n = ::read(FWakeHandle, &count, sizeof count);
            return false;
        }
        return r > 0 && p[0].revents != 0;
    }
}

void TSerialLinux::InterruptWait()
{
    if (FWakeHandle == -1)
        return;
    const uint64_t one = 1;
    // The count stays in the descriptor until a wait reads it, which is why an interrupt sent
    // early still ends the next wait.
    [[maybe_unused]] const ssize_t n = ::write(FWakeHandle, &one, sizeof one);
}

void TSerialLinux::Write(const void *Buffer, uint Size)
{
    RequireOpen();
    // One deadline covers the whole transfer and does not restart after a partial write. With 100
    // ms and 10 bytes, if 6 go out at 30 ms, the other 4 have about 70 ms left.
    const auto deadline = Clock::now() + std::chrono::milliseconds(FTransferTimeout);
    const char *data = static_cast<const char *>(Buffer);
    uint sent = 0;
    // A non-blocking descriptor is tried first and waited on only when it is full; a blocking
    // one is waited on first, so that it never blocks past the deadline.
    bool ready = FBlockMode == TBlockMode::bmNonBlocking;
    while (sent < Size) {
        if (!ready && !WaitReady(FHandle, POLLOUT, MillisecondsLeft(deadline)))
            break;
        const ssize_t n = ::write(FHandle, data + sent, Size - sent);
        // A full queue or a signal is not a failure: the loop goes back to waiting, and the
        // deadline decides when to give up.
        if (n > 0)
            sent += uint(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            CheckResult(false);
        ready = false;
    }
    // Bytes counted in sent have already gone to the device when this raises, so repeating the
    // whole call would send them twice.
    if (sent != Size)
        throw EComError(0, QStringLiteral("Write sent %1 instead of %2 bytes").arg(sent).arg(Size));
}

void TSerialLinux::Read(void *Buffer, uint Size)
{
    RequireOpen();
    const auto deadline = Clock::now() + std::chrono::milliseconds(FTransferTimeout);
    char *data = static_cast<char *>(Buffer);
    uint received = 0;
    // As in Write: a blocking descriptor must not wait past the deadline for bytes that are not
    // there, a non-blocking one takes what is there before it waits.
    bool ready = FBlockMode == TBlockMode::bmNonBlocking;
    while (received < Size) {
        if (!ready && !WaitReady(FHandle, POLLIN, MillisecondsLeft(deadline)))
            break;
        const ssize_t n = ::read(FHandle, data + received, Size - received);
        // Zero bytes from the first, unwaited read of a non-blocking port can simply mean nothing
        // has arrived, so it leads to a wait. After a wait it ends the loop.
        if (n > 0)
            received += uint(n);
        else if (n == 0 && !ready)
            break; // ready, yet nothing: the end of input
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            CheckResult(false);
        ready = false;
    }
    // On a short read, Buffer already holds the received bytes, and they are gone from the queue.
    if (received != Size)
        throw EComError(0, QStringLiteral("Read returned %1 instead of %2 bytes").arg(received).arg(Size));
}

void TSerialLinux::ClearBuffer(bool Input, bool Output)
{
    TSerialBase::ClearBuffer(Input, Output);
    // A closed port has nothing to discard, so this returns quietly where the transfer calls
    // raise.
    if (FHandle == -1)
        return;
    if (Input || Output)
        CheckResult(tcflush(FHandle, Input && Output ? TCIOFLUSH : Input ? TCIFLUSH : TCOFLUSH) == 0);
}

void TSerialLinux::WriteStr(const QString &Str)
{
    const QByteArray bytes = StrToBytes(Str);
    Write(bytes.constData(), uint(bytes.size()));
}

QString TSerialLinux::ReadStr()
{
    // Asks for exactly the bytes already waiting, so Read normally has no need to wait. Nothing
    // waiting gives an empty string, not an error.
    const int waiting = InputCount();
    if (waiting <= 0)
        return QString();
    QByteArray bytes(waiting, Qt::Uninitialized);
    Read(bytes.data(), uint(waiting));
    return BytesToStr(bytes.constData(), bytes.size());
}

QString TSerialLinux::ErrorToStr(int OpenErrorCode)
{
    return QStringLiteral("Port %1 Error = %2  %3").arg(FPort).arg(OpenErrorCode).arg(SystemErrorText(OpenErrorCode));
}

QString TSerialLinux::ReadDriverList()
{
    // The file reports no size: read until the end.
    QByteArray bytes;
    const int handle = ::open("/proc/tty/drivers", O_RDONLY | O_CLOEXEC);
    // An unreadable list gives empty text, from which DevicesFromDriverList finds no devices.
    if (handle == -1)
        return QString();
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(handle, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(chunk, n);
    }
    ::close(handle);
    return QString::fromLocal8Bit(bytes);
}

// Keeps lines whose last word ends in "serial" and tries numbers 0 to 255 behind each device
// prefix. The existence test is passed in, so the parsing itself does not touch the file system.
QList<TDevice> TSerialLinux::DevicesFromDriverList(const QString &Text,
                                                   const std::function<bool(const QString &)> &FileExists)
{
    QList<TDevice> devices;
    const QStringList lines = Text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!line.endsWith(QLatin1String("serial")))
            continue;
        // The driver name fills the first 20 columns, the device prefix the 14 from column 22.
        const QString name = line.left(20).trimmed();
        // Offsets count from 0, so 21 is column 22. A prefix of /dev/ttyS is tried as /dev/ttyS0,
        // /dev/ttyS1 and so on; gaps in the numbers do not stop the search.
        const QString prefix = line.mid(21, 14).trimmed();
        if (prefix.isEmpty())
            continue;
        for (int n = 0; n <= 255; ++n) {
            const QString file = prefix + QString::number(n);
            if (FileExists(file))
                devices.append({name, file});
        }
    }
    return devices;
}

// Appends to Ports without clearing it, so entries already there remain.
void TSerialLinux::EnumComPorts(QStringList &Ports)
{
    const auto exists = [](const QString &File) {
        struct stat st;
        // Looks the name up without opening it, so a port in use by another program is listed too.
        return ::stat(File.toUtf8().constData(), &st) == 0;
    };
    for (const TDevice &device : DevicesFromDriverList(ReadDriverList(), exists))
        Ports.append(device.FileName);
}
