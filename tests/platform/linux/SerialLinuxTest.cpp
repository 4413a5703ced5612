/*
 * Tests TSerialLinux both on a live pseudo-terminal and on termios structures that exist just in
 * memory. The SerialOnPty fixture points a link at the slave end and gives the port that name; a
 * test then drives the port on one side and acts as the remote device through m_pty on the other.
 * Settings are read back through the slave descriptor that the pair keeps open. The settings tests
 * fill a termios with known bits, call BuildSettings and compare flags, while the others cover the
 * driver list and properties reached by name.
 */
#include "KernelBitRate.h"
#include "PtyPair.h"
#include "Rtti.h"
#include "SerialLinux.h"
#include "TestSupport.h"
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <termios.h>

namespace {

using IO = TSerialLinux::TInputOption;
using OO = TSerialLinux::TOutputOption;
using OP = TSerialLinux::TOption;

// A port whose device is one end of a pseudo-terminal, reached through a link in a folder of
// the test's own.
class SerialOnPty : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_link = m_dir.filePath(QStringLiteral("ttyTest0"));
        m_pty.PointLink(m_link);
        m_port.SetPort(m_link);
    }

    // Uses the pair's own slave descriptor, which refers to the same terminal as the port's, so it
    // shows what the port has set and also works while the port is closed.
    termios DeviceAttributes() const
    {
        termios attr;
        EXPECT_EQ(tcgetattr(m_pty.Slave(), &attr), 0);
        return attr;
    }

    // Members are destroyed in reverse order: the port goes first, while the terminal and the
    // folder with its link still exist.
    QTemporaryDir m_dir;
    TPtyPair m_pty;
    QString m_link;
    TSerialLinux m_port;
};

// Runs Call and returns the EComError it throws, so that a test can look at its code and text.
// When nothing is thrown the test is marked as failed but continues, with an error of code -1 and
// no text; exceptions of other types pass through.
template <typename Fn> EComError Raised(Fn &&Call)
{
    try {
        Call();
    } catch (const EComError &e) {
        return e;
    }
    ADD_FAILURE() << "no EComError was raised";
    return EComError(-1, QString());
}

} // namespace

TEST_F(SerialOnPty, LineSettingsReachTheDevice)
{
    // 250000 has no classic speed code, so it can reach the device only as a number. That is why
    // OtherRate is expected below and why the rates are read with ReadKernelRates rather than from
    // the C library's termios.
    m_port.SetBaudRate(250000);
    m_port.SetStopBit(TStopBits::sbTwoStopBits);
    m_port.Open();
    ASSERT_TRUE(m_port.Connected());
    EXPECT_TRUE(m_port.Active());

    TKernelRates rates = ReadKernelRates(m_pty.Slave());
    ASSERT_TRUE(rates.Ok);
    EXPECT_TRUE(rates.OtherRate);
    EXPECT_EQ(rates.Output, 250000u);
    EXPECT_EQ(rates.Input, 250000u);
    EXPECT_TRUE(DeviceAttributes().c_cflag & CSTOPB);

    // Written while open, the settings apply at once.
    m_port.SetBaudRate(31250);
    m_port.SetStopBit(TStopBits::sbOneStopBit);
    rates = ReadKernelRates(m_pty.Slave());
    EXPECT_EQ(rates.Output, 31250u);
    EXPECT_EQ(rates.Input, 31250u);
    EXPECT_FALSE(DeviceAttributes().c_cflag & CSTOPB);

    // A control character left alone reads as the device's; a set one reaches the device.
    const cc_t deviceInterrupt = DeviceAttributes().c_cc[VINTR];
    // The expected value is taken from the device first, so the test does not depend on which
    // interrupt character a new terminal has.
    EXPECT_EQ(m_port.Characters()->Interrupt(), QChar(ushort(deviceInterrupt)));
    m_port.Characters()->SetInterrupt(QChar(u'x'));
    EXPECT_EQ(DeviceAttributes().c_cc[VINTR], cc_t('x'));
    m_port.SetInputRequired(5);
    m_port.SetInputInterval(7);
    // The two settings land unchanged in the slots for the minimum byte count and the timer.
    EXPECT_EQ(DeviceAttributes().c_cc[VMIN], 5);
    EXPECT_EQ(DeviceAttributes().c_cc[VTIME], 7);

    m_port.Close();
    EXPECT_FALSE(m_port.Connected());
    EXPECT_FALSE(m_port.Active());
    // The chosen character belongs to the port's settings, so it must still be readable with no
    // device open.
    EXPECT_EQ(m_port.Characters()->Interrupt(), QChar(u'x'));
}

TEST(SerialLinuxSettings, CharacterFormat)
{
    struct Row
    {
        TDataBits Data;
        TParityBits Parity;
        TStopBits Stop;
        tcflag_t Size;
        tcflag_t ParityFlags;
        bool TwoStops;
    } rows[] = {
        {TDataBits::dbSeven, TParityBits::prEven, TStopBits::sbTwoStopBits, CS7, PARENB, true},
        {TDataBits::dbEight, TParityBits::prOdd, TStopBits::sbOneStopBit, CS8, PARENB | PARODD, false},
        {TDataBits::dbEight, TParityBits::prNone, TStopBits::sbTwoStopBits, CS8, 0, true},
        {TDataBits::dbSeven, TParityBits::prNone, TStopBits::sbOneStopBit, CS7, 0, false},
    };
    for (const Row &row : rows) {
        TSerialLinux port;
        port.SetDataBits(row.Data);
        port.SetParityBits(row.Parity);
        port.SetStopBit(row.Stop);
        // Each row is built from all bits clear and from all bits set. The first start shows that
        // the needed bits are switched on, the second that stale ones are switched off: for seven
        // data bits the size field must go from CS8 down to CS7.
        for (const tcflag_t start : {tcflag_t(0), ~tcflag_t(0)}) {
            termios attr{};
            attr.c_cflag = start;
            port.BuildSettings(attr);
            SCOPED_TRACE(testing::Message() << int(row.Data) << int(row.Parity) << int(row.Stop) << " from " << start);
            EXPECT_EQ(attr.c_cflag & CSIZE, row.Size);
            // Both bits are compared together, because even parity needs PARENB with PARODD clear,
            // while odd parity needs both.
            EXPECT_EQ(attr.c_cflag & (PARENB | PARODD), row.ParityFlags);
            EXPECT_EQ((attr.c_cflag & CSTOPB) != 0, row.TwoStops);
        }
    }
}

TEST(SerialLinuxSettings, EmptyOptionSetsGiveARawLineAndKeepOtherBits)
{
    TSerialLinux port;
    termios attr;
    // Starting from all ones, a bit that is 0 afterwards was cleared by BuildSettings, and a bit
    // that is still 1 outside the governed flags was left alone. The control characters start as
    // 0xFF for the same reason.
    std::memset(&attr, 0xFF, sizeof attr);
    port.BuildSettings(attr);

    EXPECT_EQ(attr.c_iflag & (IGNBRK | IGNPAR | PARMRK | INPCK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXANY | IXOFF), 0u);
    EXPECT_EQ(attr.c_oflag & (OPOST | ONLCR | OCRNL | OFILL), 0u);
    EXPECT_EQ(attr.c_lflag & (ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHONL | NOFLSH | IEXTEN), 0u);
    EXPECT_EQ(attr.c_cflag & (HUPCL | CLOCAL | CRTSCTS), 0u);
    // The receiver stays on with empty option sets; switching it off takes ioDisableReceiver.
    EXPECT_TRUE(attr.c_cflag & CREAD);
    // Bits the settings do not govern stay as the device had them.
    EXPECT_TRUE(attr.c_iflag & BRKINT);
    EXPECT_TRUE(attr.c_oflag & ONLRET);
    EXPECT_TRUE(attr.c_lflag & ECHOCTL);
    // Unset control characters keep the device's; VTIME and VMIN come from the port.
    EXPECT_EQ(attr.c_cc[VINTR], 0xFF);
    EXPECT_EQ(attr.c_cc[VTIME], 0);
    EXPECT_EQ(attr.c_cc[VMIN], 0);

    port.Characters()->SetInterrupt(QChar(3));
    port.Characters()->SetEol2(QChar(u'\n'));
    port.SetInputInterval(2);
    port.SetInputRequired(9);
    // Builds on the result of the first pass: the interrupt and second end-of-line characters are
    // now replaced, while VQUIT, which was not set, must still hold 0xFF.
    port.BuildSettings(attr);
    EXPECT_EQ(attr.c_cc[VINTR], 3);
    EXPECT_EQ(attr.c_cc[VEOL2], '\n');
    EXPECT_EQ(attr.c_cc[VQUIT], 0xFF);
    EXPECT_EQ(attr.c_cc[VTIME], 2);
    EXPECT_EQ(attr.c_cc[VMIN], 9);
}

TEST(SerialLinuxSettings, EachOptionSetsItsOwnFlag)
{
    // The order must match the arrays governed and fields below, because Where is compared with
    // their index.
    enum Field { In, Out, Local, Control };
    struct Row
    {
        std::function<void(TSerialLinux &)> Choose;
        Field Where;
        tcflag_t Flag;
    };
    // Each of these helpers turns one option into a function that gives a port a set holding just
    // that option.
    const auto input = [](IO o) { return [o](TSerialLinux &p) { p.SetInputOptions({o}); }; };
    const auto output = [](OO o) { return [o](TSerialLinux &p) { p.SetOutputOptions({o}); }; };
    const auto option = [](OP o) { return [o](TSerialLinux &p) { p.SetOptions({o}); }; };
    // An option's kind does not settle which field it changes: the input option ioEnableProcessing
    // sets a local flag, and the output options opAnyCharIsXon and ooEnableXonXoff set input
    // flags.
    const Row rows[] = {
        {input(IO::ioEnableProcessing), Local, IEXTEN},    {input(IO::ioEnableXonXoff), In, IXOFF},
        {input(IO::ioIgnoreBreak), In, IGNBRK},            {input(IO::ioIgnoreCr), In, IGNCR},
        {input(IO::ioIgnoreParityError), In, IGNPAR},      {input(IO::ioMarkParityError), In, PARMRK},
        {input(IO::ioParityCheck), In, INPCK},             {input(IO::ioStripOffEighthBit), In, ISTRIP},
        {input(IO::ioTranslateCrToNl), In, ICRNL},         {input(IO::ioTranslateNlToCr), In, INLCR},
        {output(OO::opAnyCharIsXon), In, IXANY},           {output(OO::ooEnableProcessing), Out, OPOST},
        {output(OO::ooEnableXonXoff), In, IXON},           {output(OO::ooTranslateCrToNl), Out, OCRNL},
        {output(OO::ooTranslateNlToCrLf), Out, ONLCR},     {output(OO::ooUseFillCharacter), Out, OFILL},
        {option(OP::opCanonical), Local, ICANON},          {option(OP::opEcho), Local, ECHO},
        {option(OP::opEchoErase), Local, ECHOE},           {option(OP::opEchoKill), Local, ECHOK},
        {option(OP::opEchoNl), Local, ECHONL},             {option(OP::opEnableSignals), Local, ISIG},
        {option(OP::opNoFlushAfterInterrupt), Local, NOFLSH}, {option(OP::opHangUpOnClose), Control, HUPCL},
        {option(OP::opHardwareFlowControl), Control, CRTSCTS}, {option(OP::opIgnoreModemLines), Control, CLOCAL},
    };
    // One mask for each termios field, with the flags that the rows can switch on. CREAD is left
    // out, since it is set even when no option is chosen. A new row needs its flag added here, or
    // the comparison masks it away.
    const tcflag_t governed[] = {
        IGNBRK | IGNPAR | PARMRK | INPCK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXANY | IXOFF,
        OPOST | ONLCR | OCRNL | OFILL,
        ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHONL | NOFLSH | IEXTEN,
        HUPCL | CLOCAL | CRTSCTS,
    };
    int index = 0;
    for (const Row &row : rows) {
        // The rows have no names, so a failure is reported with the row's index, counted from 0.
        SCOPED_TRACE(index++);
        TSerialLinux port;
        row.Choose(port);
        termios attr{};
        port.BuildSettings(attr);
        const tcflag_t fields[] = {attr.c_iflag, attr.c_oflag, attr.c_lflag, attr.c_cflag};
        // The row's own field must hold exactly its flag and the other three must be empty, so an
        // option that also switches on another governed flag fails. For ioIgnoreCr the input field
        // must give IGNCR and the output, local and control fields 0.
        for (int f = 0; f < 4; ++f)
            EXPECT_EQ(fields[f] & governed[f], f == row.Where ? row.Flag : 0u) << "field " << f;
    }

    TSerialLinux port;
    // Tested apart from the table because this option clears a flag instead of setting one.
    port.SetInputOptions({IO::ioDisableReceiver});
    termios attr{};
    port.BuildSettings(attr);
    EXPECT_FALSE(attr.c_cflag & CREAD);
}

TEST_F(SerialOnPty, TransfersBytesAndText)
{
    m_port.Open();
    m_port.SetTransferTimeout(2000);

    // Every byte value travels unchanged: the line is raw.
    QByteArray all(256, Qt::Uninitialized);
    // The low values include the interrupt, XON and XOFF characters, which a line with processing
    // switched on would act on instead of passing through.
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    m_pty.Send(all);
    QByteArray got(256, '\0');
    m_port.Read(got.data(), 256);
    EXPECT_EQ(got, all);

    // Text goes out as one byte per character, not as UTF-8: 0xE9 stays a single byte, and 0x1FF,
    // which does not fit, is expected to arrive as 0xFF.
    m_port.WriteStr(QStringLiteral("A") + QChar(0x1FF) + QChar(0xE9));
    EXPECT_EQ(m_pty.Receive(3, 2000), QByteArray("A\xFF\xE9"));

    // With nothing waiting, ReadStr must return an empty string rather than raise an error.
    EXPECT_EQ(m_port.ReadStr(), QString());
    m_pty.Send(QByteArray("\x01\x80\xFF", 3));
    ASSERT_TRUE(m_port.WaitForInput(2000));
    QString text;
    // The three bytes may arrive in parts, so the text is collected until it is complete or a wait
    // brings nothing more.
    while (text.size() < 3 && m_port.WaitForInput(2000))
        text += m_port.ReadStr();
    EXPECT_EQ(text, QString(QChar(1)) + QChar(0x80) + QChar(0xFF));
}

TEST_F(SerialOnPty, ShortReadGivesTheCounts)
{
    // The mode can be changed only while the port is closed, so each pass sets it before Open and
    // closes the port at its end.
    for (const auto mode : {TSerialLinux::TBlockMode::bmNonBlocking, TSerialLinux::TBlockMode::bmBlocking}) {
        m_port.SetBlockMode(mode);
        m_port.Open();
        // Looks at the descriptor itself: O_NONBLOCK must be set in the first pass and clear in
        // the second.
        EXPECT_EQ((fcntl(m_port.Handle(), F_GETFL) & O_NONBLOCK) != 0, mode == TSerialLinux::TBlockMode::bmNonBlocking);
        m_port.SetTransferTimeout(100);
        m_pty.Send("ab");
        ASSERT_TRUE(m_port.WaitForInput(2000));
        char buffer[6];
        // Two bytes were sent and six are asked for, so Read has to give up and report both
        // counts. The code is 0 in both modes, unlike the failed open in the next test, which
        // carries an errno value.
        const EComError e = Raised([&] { m_port.Read(buffer, 6); });
        EXPECT_EQ(e.ErrorCode, 0);
        EXPECT_EQ(e.Message(), QStringLiteral("Read returned 2 instead of 6 bytes"));
        m_port.Close();
    }
}

TEST_F(SerialOnPty, RefusalsAndOpenFailures)
{
    const QString closed = QStringLiteral("Can't perform this operation on a closed port");
    char byte = 0;
    // Operations that need a device; on the closed port each must raise the same message with code
    // 0.
    const std::function<void()> needOpen[] = {
        [&] { m_port.InputCount(); },
        [&] { m_port.Write(&byte, 1); },
        [&] { m_port.Read(&byte, 1); },
        [&] { m_port.ModemStatus(); },
    };
    for (const auto &call : needOpen) {
        const EComError e = Raised(call);
        EXPECT_EQ(e.ErrorCode, 0);
        EXPECT_EQ(e.Message(), closed);
    }

    m_port.Open();
    m_port.SetBlockMode(TSerialLinux::TBlockMode::bmNonBlocking); // unchanged: accepted
    // Asking for a different mode on an open port is refused, while the same mode, as above, is
    // not.
    const EComError e = Raised([&] { m_port.SetBlockMode(TSerialLinux::TBlockMode::bmBlocking); });
    EXPECT_EQ(e.Message(), QStringLiteral("Can't perform this operation on an open port"));
    m_port.Close();
    m_port.Close(); // closing a closed port is harmless

    TSerialLinux missing;
    // The folder belongs to this test and nothing creates this name in it, so opening fails with
    // ENOENT on whichever machine runs it.
    missing.SetPort(m_dir.filePath(QStringLiteral("ttyNone")));
    const EComError failed = Raised([&] { missing.Open(); });
    EXPECT_EQ(failed.ErrorCode, ENOENT);
    EXPECT_EQ(failed.Message(), QStringLiteral("No such file or directory"));
    // A failed Open must leave the port neither connected nor active.
    EXPECT_FALSE(missing.Connected());
    EXPECT_FALSE(missing.Active());
    EXPECT_EQ(missing.ErrorToStr(ENOENT),
              QStringLiteral("Port %1 Error = 2  No such file or directory").arg(missing.Port()));
}

TEST_F(SerialOnPty, ActiveOpensAfterLoading)
{
    // While the component is loading, a request to become active must wait: Active still reads
    // false, and Loaded then opens the port.
    m_port.SetState(TComponentStateFlag::csLoading);
    m_port.SetActive(true);
    EXPECT_FALSE(m_port.Active());
    m_port.Loaded();
    EXPECT_TRUE(m_port.Active());
    EXPECT_TRUE(m_port.Connected());
    m_port.SetActive(false);
    EXPECT_FALSE(m_port.Connected());
}

TEST(SerialLinuxPorts, DriverListGivesTheExistingDevicesInOrder)
{
    // Two traps are in this list: the acm line has its type written "Serial" and is not expected
    // in the result although its device exists, and the pty and console lines have devices but are
    // not serial ports.
    const QString drivers = QStringLiteral(
        "/dev/tty             /dev/tty        5       0 system:/dev/tty\n"
        "/dev/ptmx            /dev/ptmx       5       2 system\n"
        "usbserial            /dev/ttyUSB   188 0-511 serial\n"
        "serial               /dev/ttyS       4 64-95 serial\n"
        "pty_slave            /dev/pts      136 0-1048575 pty:slave\n"
        "unknown              /dev/tty        4 1-63 console\n"
        "acm                  /dev/ttyACM   166 0-255 Serial\n");
    // Deliberately out of order, and with two names that must not be reported: "/dev/ttyS256" and
    // "/dev/ttyS", which has no number.
    const QStringList existing = {"/dev/ttyS1",   "/dev/ttyS0", "/dev/ttyUSB10", "/dev/ttyUSB2", "/dev/ttyS256",
                                  "/dev/pts/0",   "/dev/tty1",  "/dev/ttyACM0",  "/dev/ttyS"};
    // The existence check is passed in as a function, so the result does not depend on the devices
    // of the machine running the test.
    const QList<TDevice> devices = TSerialLinux::DevicesFromDriverList(
        drivers, [&](const QString &file) { return existing.contains(file); });
    // Drivers keep the order of the list and devices are ordered by number within each: ttyUSB2
    // comes before ttyUSB10, which plain text order would reverse.
    const QList<TDevice> expected = {
        {"usbserial", "/dev/ttyUSB2"},
        {"usbserial", "/dev/ttyUSB10"},
        {"serial", "/dev/ttyS0"},
        {"serial", "/dev/ttyS1"},
    };
    EXPECT_EQ(devices, expected);

    // The machine's own list is appended to what the caller has.
    QStringList ports = {QStringLiteral("A")};
    TSerialLinux::EnumComPorts(ports);
    // What the machine adds is unknown, so just the caller's entry is checked.
    EXPECT_EQ(ports.first(), QStringLiteral("A"));
}

TEST(SerialLinuxSettings, PublishedByName)
{
    TSerialLinux port;
    // A new port's defaults, read through property names: enumerations and sets come back as text,
    // the others as values.
    EXPECT_EQ(GetEnumOrSetText(&port, QStringLiteral("ParityBits")), QStringLiteral("prNone"));
    EXPECT_EQ(GetEnumOrSetText(&port, QStringLiteral("BlockMode")), QStringLiteral("bmNonBlocking"));
    EXPECT_EQ(GetEnumOrSetText(&port, QStringLiteral("Options")), QStringLiteral("[]"));
    EXPECT_EQ(GetPropValue(&port, QStringLiteral("Port")).toString(), QStringLiteral("COM1"));
    EXPECT_EQ(GetPropValue(&port, QStringLiteral("BaudRate")).toUInt(), 9600u);

    SetEnumOrSetText(&port, QStringLiteral("InputOptions"), QStringLiteral("[ioParityCheck, ioIgnoreCr]"));
    // Sets have no order, so the names may be written in the text in a different order from the
    // one used here.
    EXPECT_EQ(port.InputOptions(), (TSerialLinux::TInputOptions{IO::ioIgnoreCr, IO::ioParityCheck}));
    SetEnumOrSetText(&port, QStringLiteral("StopBits"), QStringLiteral("sbTwoStopBits"));
    EXPECT_EQ(port.StopBits(), TStopBits::sbTwoStopBits);
    // The dotted name reaches a property of the object that Characters returns; its value is then
    // expected at index 0 of the stored characters.
    SetPropValue(&port, QStringLiteral("Characters.Interrupt"), QVariant::fromValue(QChar(3)));
    EXPECT_EQ(port.Characters()->Stored(0), 3);
}
