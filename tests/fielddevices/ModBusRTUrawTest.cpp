// The RTU communicator without a line of its own, loaded from a project text with a serial port
// object whose value links join the two both ways, against libmodbus slaves on a pseudo-terminal.
#include "ReportRule.h"
#include "CoreRegistration.h"
#include "Dispatcher.h"
#include "FieldDeviceRegistration.h"
#include "LogicRegistration.h"
#include "ModbusRtuPeer.h"
#include "ProgramMode.h"
#include "TestMainForm.h"
#include "UiRegistration.h"
#include "ClassRegistry.h"
#include "XAlarm.h"
#include "XLedP.h"
#include "ModBusRTUraw.h"
#include "XModBusRTUraw.h"
#include "XPlcMTag.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"
#include "XSerialPort.h"
#include "XSilentPort.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mutex>

namespace {

using namespace std::chrono_literals;
using TFault = TModbusRtuPeer::TFault;

// Gives a condition up to 20 s through the dispatcher's own wait instead of a fixed sleep. That
// leaves room for many polls, since the projects built by Load time out after 1000 ms. Callers
// must check the result, as a false return is the sole sign that the time ran out.
bool Eventually(const std::function<bool()> &Condition)
{
    return TDispatcher::WaitServing(Condition, 20s);
}

// One row of the project that Load turns into a TXPlcMTag child of RAW1. Type goes into the text
// unquoted as the name of a register type. Extra is pasted as it stands before the tag's "end", so
// it must bring its own indentation and line break, as NoRead does.
struct TTagLine
{
    QString Name;
    int Device;
    QString Type;
    int Address;
    QString Extra = {};
};

// Runs a whole project against two slaves. A test first sets the peer's registers, then calls Load
// with its tags, then waits with Eventually, because polling goes on by itself and values arrive
// at no fixed moment. Alarm texts are gathered in two lists that the tests search.
class RawCommunicator : public ::testing::Test
{
protected:
    // These tests read the texts of the lines: each event gets its own.
    TEveryReportLine EveryLine;
    // Runs once for all tests of the fixture. The class registrations come before any Load,
    // because the project text names its objects by class, such as TXModBusRTUraw.
    static void SetUpTestSuite()
    {
        SetProgramMode(TProgramMode::pmRunner);
        RegisterRtlClasses();
        RegisterUiClasses();
        RegisterCoreClasses();
        RegisterFieldDeviceClasses();
        RegisterLogicClasses();
    }

    // Starts the slaves but loads no project, so that each test can choose its tags and fill
    // registers before the first poll.
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Link = Dir.filePath(QStringLiteral("ttyRAW0"));
        Peer = std::make_unique<TModbusRtuPeer>(Link);
        Peer->AddSlave(1);
        Peer->AddSlave(2);
    }

    void TearDown() override
    {
        // The window goes first, while the slaves still answer, so the port doesn't lose its line
        // during the shutdown. The reset is needed here: the alarm handlers write to lists
        // declared after Window, which would otherwise be destroyed before it.
        Window.reset();
        Peer.reset();
    }

    // SerialPort1 and RAW1 joined both ways by a "Link Values" element, which announces the
    // port at run start; or, without Announce, by a value link child of each (no announcement).
    void Load(const QList<TTagLine> &Tags, bool Announce = true)
    {
        // The link child used without Announce: %1 is its own name and %2 its target. One is
        // placed inside SerialPort1 and one inside RAW1, each pointing at the other.
        const QString Child = QStringLiteral("    object %1: TXLinkToValue\n"
                                             "      ToObject = %2\n"
                                             "    end\n");
        QString Text = QStringLiteral("object Main: TXScheme\n"
                                      "  AlarmError = ErrAlarm\n"
                                      "  AlarmInfo = InfoAlarm\n"
                                      "  Width = 400\n"
                                      "  Height = 300\n"
                                      "  object InfoAlarm: TXAlarm\n"
                                      "  end\n"
                                      "  object ErrAlarm: TXAlarm\n"
                                      "  end\n"
                                      "  object Led1: TXLedP\n"
                                      "  end\n"
                                      "  object SerialPort1: TXSerialPort\n"
                                      "    Port = '%1'\n"
                                      "    BaudRate = 19200\n")
                           .arg(Link)
            + (Announce ? QString() : Child.arg(QStringLiteral("PortLink"), QStringLiteral("RAW1")))
            + QStringLiteral("  end\n"
                             "  object RAW1: TXModBusRTUraw\n"
                             "    TimeOut = 1000\n"
                             "    Delay = 0\n"
                             "    ActiveLed = Led1\n")
            + (Announce ? QString() : Child.arg(QStringLiteral("RawLink"), QStringLiteral("SerialPort1")));
        // The tags are added while the RAW1 object is still open in the text, which makes them its
        // children. All of them use holding registers, so they are polled with function 3.
        for (const TTagLine &Tag : Tags)
            Text += QStringLiteral("    object %1: TXPlcMTag\n"
                                   "      RegDevice = '%2'\n"
                                   "      RegAddress = '%3'\n"
                                   "      RegType = %4\n"
                                   "      RegFunction = fnHoldingReg\n")
                        .arg(Tag.Name)
                        .arg(Tag.Device)
                        .arg(Tag.Address)
                        .arg(Tag.Type)
                + Tag.Extra + QStringLiteral("    end\n");
        // Closes RAW1. Link1 has to come after this line to be a child of Main and not of the
        // communicator.
        Text += QStringLiteral("  end\n");
        if (Announce)
            Text += QStringLiteral("  object Link1: TXLangLinkValues\n"
                                   "    object RefA: TXLangPropRef\n"
                                   "      ToObject = RAW1\n"
                                   "      PropertyName = 'Value'\n"
                                   "    end\n"
                                   "    object Dir1: TXLangLinkDir\n"
                                   "      LinkDirection = ldLeftRight\n"
                                   "    end\n"
                                   "    object RefB: TXLangPropRef\n"
                                   "      ToObject = SerialPort1\n"
                                   "      PropertyName = 'Value'\n"
                                   "    end\n"
                                   "  end\n");
        Text += QStringLiteral("end\n");

        Window = std::make_unique<TTestMainForm>();
        Window->loadScheme(Text);
        Scheme = Window->TestMainProject()->MainScene()->ActiveScheme();
        ASSERT_NE(Scheme, nullptr);
        Comm = qobject_cast<TXModBusRTUraw *>(Scheme->FindComponent(QStringLiteral("RAW1")));
        Port = qobject_cast<TXSerialPort *>(Scheme->FindComponent(QStringLiteral("SerialPort1")));
        Errors = qobject_cast<TXAlarm *>(Scheme->FindComponent(QStringLiteral("ErrAlarm")));
        Infos = qobject_cast<TXAlarm *>(Scheme->FindComponent(QStringLiteral("InfoAlarm")));
        Led = qobject_cast<TXLedP *>(Scheme->FindComponent(QStringLiteral("Led1")));
        ASSERT_TRUE(Comm && Port && Errors && Infos && Led);
        // The handlers are attached once loadScheme has returned, so lines raised earlier are
        // missing from the lists; a test that wants the start message reads the alarm's Text
        // instead.
        Errors->SetOnAlarm(TXLangEvent(Errors, [this] { Record(ErrorLines, Errors->Text()); }));
        Infos->SetOnAlarm(TXLangEvent(Infos, [this] { Record(InfoLines, Infos->Text()); }));
        // The port is opened by a connect task, so its state can be checked only after waiting for
        // that task.
        Window->TestMainProject()->MainScene()->WaitConnectTask();
        ASSERT_TRUE(Port->IsOpen());
    }

    // Looks the tag up anew on each call. A wrong name is recorded as a failure but still returns
    // null, and callers use the result unchecked, so names must match the rows given to Load.
    TXPlcMTag *Tag(const QString &Name) const
    {
        auto *Found = qobject_cast<TXPlcMTag *>(Scheme->FindComponent(Name));
        EXPECT_NE(Found, nullptr) << Name.toStdString();
        return Found;
    }
    // Called from the alarm handlers. The lock, shared with Contains and AllErrors, keeps an
    // append apart from a test that is reading the list.
    void Record(QStringList &Lines, const QString &Text)
    {
        std::lock_guard guard(LinesLock);
        Lines.append(Text);
    }
    bool Contains(const QStringList &Lines, const QString &Text)
    {
        std::lock_guard guard(LinesLock);
        // The filter matches parts of a line, so a test may look for just the ending of a message.
        return !Lines.filter(Text).isEmpty();
    }
    // Gives an empty string when nothing was reported, which one test requires; elsewhere it
    // explains a wait that ran out.
    QString AllErrors()
    {
        std::lock_guard guard(LinesLock);
        return ErrorLines.join('\n');
    }

    QTemporaryDir Dir;
    QString Link;
    std::unique_ptr<TModbusRtuPeer> Peer;
    std::unique_ptr<TTestMainForm> Window;
    // These pointers refer to objects of the loaded project and are valid only as long as Window
    // exists.
    TXScheme *Scheme = nullptr;
    TXModBusRTUraw *Comm = nullptr;
    TXSerialPort *Port = nullptr;
    TXAlarm *Errors = nullptr;
    TXAlarm *Infos = nullptr;
    TXLedP *Led = nullptr;
    std::mutex LinesLock;
    QStringList ErrorLines;
    QStringList InfoLines;
};

// Keeps a tag out of the polling, for tags that are only written.
const QString NoRead = QStringLiteral("      ReadType = rtNone\n");

// The main path: ten tags of slave 1 and one of slave 2 are read, two more are written, and then
// the communicator is closed.
TEST_F(RawCommunicator, ReadsAndWritesThroughTheLinkedPort)
{
    QList<TTagLine> Lines;
    for (int I = 0; I < 10; ++I) {
        Peer->SetHolding(1, I, quint16(100 + I));
        Lines << TTagLine{QStringLiteral("A%1").arg(I), 1, "tgUint16", I};
    }
    Peer->SetHolding(2, 4, quint16(-42));
    Lines << TTagLine{"B", 2, "tgSint16", 4} << TTagLine{"WU", 2, "tgUint16", 20, NoRead}
          << TTagLine{"WF", 1, "tgFloat32", 30, NoRead};
    ASSERT_NO_FATAL_FAILURE(Load(Lines));
    EXPECT_EQ(Infos->Text(), QStringLiteral("RAW1:RAW1  Start."));
    EXPECT_EQ(Comm->AnnouncedPort(), Port);
    EXPECT_EQ(Led->Value(), QVariant(true));
    // With a linked communicator the port must not look for a line end, since the bytes of a
    // binary reply can take any value, those of a line end included.
    EXPECT_TRUE(Port->LineEnd().isEmpty());

    ASSERT_TRUE(Eventually([&] { return Tag("A9")->FirstRecive() && Tag("B")->FirstRecive(); }))
        << AllErrors().toStdString();
    for (int I = 0; I < 10; ++I)
        EXPECT_EQ(Tag(QStringLiteral("A%1").arg(I))->Value(), QVariant(uint(100 + I)));
    EXPECT_EQ(Tag("B")->Value(), QVariant(-42));

    // 50001 lies above 32767, so it would come out wrong if it were handled as a signed 16-bit
    // value. The float is given as text, which the tag has to convert.
    Tag("WU")->SetValue(50001);
    Tag("WF")->SetValue(QStringLiteral("2.5"));
    ASSERT_TRUE(Eventually([&] { return Tag("WU")->WriteCount() == 1 && Tag("WF")->WriteCount() == 1; }))
        << AllErrors().toStdString();
    EXPECT_EQ(Peer->Holding(2, 20), 50001);
    EXPECT_EQ(AllErrors(), QString());

    Comm->IRClose();
    EXPECT_FALSE(Comm->PollingThreadRunning());
    EXPECT_EQ(Led->Value(), QVariant(false));
    // A second close must be harmless, with the thread already stopped.
    Comm->IRClose();
}

TEST_F(RawCommunicator, TenRegistersGoAsOneFrame)
{
    QList<TTagLine> Lines;
    for (int I = 0; I < 10; ++I)
        Lines << TTagLine{QStringLiteral("A%1").arg(I), 1, "tgUint16", I};
    ASSERT_NO_FATAL_FAILURE(Load(Lines));
    ASSERT_TRUE(Eventually([&] { return Tag("A9")->FirstRecive(); })) << AllErrors().toStdString();
    // Neighbouring tags are merged into one request: slave 01, function 03, start 0000, count
    // 000A, CRC. Later polls send the same frame, so it doesn't matter which of them was last.
    EXPECT_EQ(Peer->LastRequest().toHex().toUpper(), QByteArray("01030000000AC5CD"));
}

TEST_F(RawCommunicator, FaultsGiveTheirLines)
{
    // Three tags for three outcomes: register 0 is answered, register 300 (0x012C) lies beyond the
    // slave's tables, and slave 3 does not exist.
    ASSERT_NO_FATAL_FAILURE(Load({{"Good", 1, "tgUint16", 0}, {"Far", 1, "tgUint16", 300}, {"Silent", 3, "tgUint16", 8}}));
    const QString Head = QStringLiteral("RAW1: Read :(Slave Addr 0x:");
    ASSERT_TRUE(Eventually([&] {
        return Contains(ErrorLines, Head + QStringLiteral("01 Function: 0x03 Register: 0x012C Length: 0x0001)  Illegal Address."))
            && Contains(ErrorLines, Head + QStringLiteral("03 Function: 0x03 Register: 0x0008 Length: 0x0001)  Time Out:1000 ms. "));
    })) << AllErrors().toStdString();

    // The next reply may belong to Good or to Far, depending on where the polling stands, so only
    // the ending of the message is looked for.
    Peer->FailNextReply(TFault::CorruptCrc);
    ASSERT_TRUE(Eventually([&] { return Contains(ErrorLines, QStringLiteral(" Check Sum Error.")); }))
        << AllErrors().toStdString();

    // A reply split on the line is joined by the port, which knows its length.
    Peer->SetHolding(1, 0, 777);
    Peer->FailNextReply(TFault::Split);
    ASSERT_TRUE(Eventually([&] { return Tag("Good")->Value() == QVariant(777u); })) << AllErrors().toStdString();
}

TEST_F(RawCommunicator, WithoutAnnouncementRepliesEndAtAPause)
{
    Peer->SetHolding(2, 3, 1234);
    ASSERT_NO_FATAL_FAILURE(Load({{"T", 2, "tgUint16", 3}}, false));
    // With value links alone the communicator knows no port that it could tell the length of a
    // reply, yet the value still has to arrive whole.
    EXPECT_EQ(Comm->AnnouncedPort(), nullptr);
    ASSERT_TRUE(Eventually([&] { return Tag("T")->Value() == QVariant(1234u); })) << AllErrors().toStdString();
}

// A write whose reply wait a stop cuts short has neither succeeded nor failed: nothing is
// reported, the tag carries no write error, and the write waits in the queue for the next start.
TEST(RawCommunicatorStop, AWriteCutShortByAStopIsNotReportedAndStaysQueued)
{
    TXAlarm Errors;
    TXUsbSerialPort Port; // answers nothing
    TXModBusRTUraw Raw;
    Raw.SetName(QStringLiteral("RAW1"));
    Raw.SetAlarmError(&Errors);
    // Far longer than the 20 s of Eventually, so the wait for the reply can end only through the
    // stop and not through a time-out.
    Raw.SetTimeOut(60000);
    Raw.SetDelay(0);
    Raw.IRSetLinkToObject(&Port);
    auto *Tag = new TXPlcMTag(&Raw);
    // Without reads, the write is the only request that can be under way when the stop comes.
    Tag->SetReadType(TXReadType::rtNone);
    Tag->SetRegFunction(TXModBusRegFunction::fnHoldingReg);
    Tag->SetRegType(TXRegType::tgUint16);
    Tag->SetRegAddress(QStringLiteral("7"));
    Tag->SetParent(&Raw);
    Raw.IRInitialize();
    Raw.Start();
    Tag->SetValue(5);
    // Taken off the queue: the polling thread has sent the request and waits for its reply.
    ASSERT_TRUE(Eventually([&] { return Raw.ToDeviceTagArray().isEmpty(); }));
    // Closing interrupts the wait. The tag must then be back in the queue, with no error, no alarm
    // line and no counted write.
    Raw.IRClose();
    EXPECT_EQ(Errors.Count(), 0) << Errors.Text().toStdString();
    EXPECT_FALSE(Tag->IsWriteError());
    EXPECT_EQ(Tag->WriteCount(), 0);
    EXPECT_EQ(Raw.ToDeviceTagArray(), QList<TXPlcMTag *>({Tag}));
}

// Checks the defaults and limits first: a time-out of 100 is raised to 500, and a delay of -5
// becomes 0.
TEST(RawCommunicatorSettings, ClampsAndAnnouncement)
{
    TXModBusRTUraw Raw;
    EXPECT_EQ(Raw.TimeOut(), 1000u);
    EXPECT_EQ(Raw.Delay(), 100);
    EXPECT_EQ(Raw.ReadTagCount(), 100);
    EXPECT_TRUE(Raw.AutoStart());
    Raw.SetTimeOut(100);
    Raw.SetDelay(-5);
    EXPECT_EQ(Raw.TimeOut(), 500u);
    EXPECT_EQ(Raw.Delay(), 0);

    // Only a port is kept as the announced partner.
    TXLedP NotAPort;
    Raw.IRSetLinkToObject(&NotAPort);
    EXPECT_EQ(Raw.AnnouncedPort(), nullptr);
    TXSerialPort Port;
    Raw.IRSetLinkToObject(&Port);
    EXPECT_EQ(Raw.AnnouncedPort(), &Port);
    // The expected reply length is handed on to the announced port, which uses it to join a reply
    // that arrives in pieces.
    Raw.SetReciveCount(8);
    EXPECT_EQ(Port.ReciveCount(), 8);

    // A link made in the designer from the port to the communicator drops the port's line end.
    Port.SetLineEnd(QStringLiteral("#13+#10"));
    Port.IDCreateLink(&Raw);
    EXPECT_TRUE(Port.LineEnd().isEmpty());

    // The arguments are slave, function, first register and count. Slave and function are printed
    // with two hex digits, the others with four, so 10 becomes 0x000A. FaultsGiveTheirLines looks
    // for texts in this form.
    EXPECT_EQ(TModBusRTUraw::RequestText(1, 3, 0x64, 10),
              QStringLiteral("(Slave Addr 0x:01 Function: 0x03 Register: 0x0064 Length: 0x000A) "));
}

} // namespace
