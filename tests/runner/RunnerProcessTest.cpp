// The runner program itself, copied into a folder of its own with the projects it should list,
// and followed from outside through its trace file (QUILLO_TRACE) and the files its projects
// write. Every started process ends with its test (TChildProcess).
#include "ChildProcess.h"
#include "ModbusTestServer.h"
#include "RunnerFixtures.h"
#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>
#include <functional>
#include <memory>
#include <modbus/modbus.h>
#include <sys/wait.h>

#ifndef XS_RUNNER_BINARY
#error "XS_RUNNER_BINARY names the runner program"
#endif

namespace {

QString ReadText(const QString &FileName)
{
    QFile File(FileName);
    return File.open(QIODevice::ReadOnly) ? QString::fromUtf8(File.readAll()) : QString();
}

QStringList ReadLines(const QString &FileName)
{
    return ReadText(FileName).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Polls until Done answers true; false when Timeout (a generous bound) passed first.
bool WaitFor(const std::function<bool()> &Done, int TimeoutMs = 60000)
{
    QDeadlineTimer Deadline(TimeoutMs);
    while (!Done()) {
        if (Deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

// The index of the first line at or after From that matches Pattern; -1 when none does.
qsizetype IndexOf(const QStringList &Lines, const QString &Pattern, qsizetype From = 0)
{
    return Lines.indexOf(QRegularExpression(Pattern), From);
}

struct RunnerProcessFixture : ::testing::Test
{
    QTemporaryDir RunnerDir;   // the runner's own folder: its copy and the projects
    QTemporaryDir OutputDir;   // its trace and output, outside the listed folder
    std::unique_ptr<TChildProcess> Runner;

    QString TraceFile() const { return OutputDir.filePath(QStringLiteral("trace.txt")); }
    QString OutputFile() const { return OutputDir.filePath(QStringLiteral("output.txt")); }
    QStringList Trace() const { return ReadLines(TraceFile()); }
    std::string Output() const { return ReadText(OutputFile()).toStdString(); }

    void SetUp() override
    {
        ASSERT_TRUE(RunnerDir.isValid() && OutputDir.isValid());
        const QString Copy = RunnerDir.filePath(QStringLiteral("QuilloTorvik8"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(XS_RUNNER_BINARY), Copy));
        ASSERT_TRUE(QFile::setPermissions(Copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void Write(const QString &Name, const QString &Text) { ASSERT_TRUE(WriteTextFile(RunnerDir.path(), Name, Text)); }

    void Start()
    {
        // Started from another folder: the runner lists its own.
        Runner = std::make_unique<TChildProcess>(
            RunnerDir.filePath(QStringLiteral("QuilloTorvik8")).toStdString(), std::vector<std::string>{},
            std::vector<std::string>{"QT_QPA_PLATFORM=offscreen", "QUILLO_TRACE=" + TraceFile().toStdString()},
            OutputFile().toStdString(), OutputDir.path().toStdString());
    }
};

} // namespace

TEST_F(RunnerProcessFixture, OpensTheFirstProjectAfterTheCountdownAndRunsItsPhasesInOrder)
{
    Write(QStringLiteral("b.xPrj"), SchemeText(QStringLiteral("Other")));
    Write(QStringLiteral("A.xPrj"), SchemeText(QStringLiteral("Scheme1")));
    QElapsedTimer Clock;
    Clock.start();
    Start();

    ASSERT_TRUE(WaitFor([&] { return Trace().join('\n').contains(QStringLiteral("Scheme1:<5> Connect Devices.")); }))
        << Output();
    const QStringList Lines = Trace();
    // The real countdown: ten one-second steps before the load (a lower bound only).
    EXPECT_GE(Clock.elapsed(), 9000);
    EXPECT_EQ(Lines.value(0), QStringLiteral("list A.xPrj|b.xPrj"));
    const qsizetype Open = Lines.indexOf(QStringLiteral("open A.xPrj"));
    ASSERT_GT(Open, 0);
    EXPECT_EQ(Lines.value(Open - 1), QStringLiteral("countdown 0"));
    EXPECT_EQ(Lines.value(Open + 1), QStringLiteral("loaded A.xPrj")) << "the caption is the file's name";

    qsizetype At = Open;
    for (const char *Phase : {"<1> Prepare.", "<2> Initialize Devices.", "<3> Run Devices.", "<4> Connect.",
                              "<5> Connect Devices."}) {
        const qsizetype Next = IndexOf(Lines, QStringLiteral("^alarm InfoAlarm \\S+ Scheme1:%1$")
                                                  .arg(QRegularExpression::escape(QLatin1String(Phase))), At + 1);
        EXPECT_GT(Next, At) << Phase << "\n" << Lines.join('\n').toStdString();
        At = std::max(At, Next);
    }
    EXPECT_TRUE(Lines.filter(QStringLiteral("Other")).isEmpty()) << "one project per process";

    ASSERT_TRUE(Runner->Running()) << "the runner keeps running its project";
    const int Status = Runner->Stop(SIGTERM);
    EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGTERM);
}

TEST_F(RunnerProcessFixture, ABrokenProjectEmptiesTheListAndTheProgramEndsFiveSecondsLater)
{
    Write(QStringLiteral("A.xPrj"), BrokenProjectText());
    Write(QStringLiteral("b.xPrj"), SchemeText(QStringLiteral("NeverTried")));
    Start();

    const QString FailedLine = QStringLiteral("failed A.xPrj: Error reading Scheme1: Class TXNoSuchScheme not found (line 1)");
    ASSERT_TRUE(WaitFor([&] { return Trace().contains(FailedLine); })) << Output();
    QElapsedTimer SinceFailure;
    SinceFailure.start();
    int Status = 0;
    ASSERT_TRUE(Runner->WaitExit(std::chrono::seconds(60), Status)) << "the program ends by itself";
    // A lower bound only; a message box would have kept the program open instead.
    EXPECT_GE(SinceFailure.elapsed(), 4000);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Output();

    const QStringList Lines = Trace();
    const qsizetype Failed = Lines.indexOf(FailedLine);
    EXPECT_EQ(Lines.value(Failed + 1), QStringLiteral("list")) << "the list is empty";
    EXPECT_EQ(Lines.last(), QStringLiteral("terminate"));
    EXPECT_TRUE(Lines.filter(QRegularExpression(QStringLiteral("^message"))).isEmpty());
    EXPECT_EQ(Lines.filter(QRegularExpression(QStringLiteral("^open"))), QStringList{QStringLiteral("open A.xPrj")});
}

TEST_F(RunnerProcessFixture, WithoutProjectsTheProgramEndsAfterTheCountdown)
{
    Write(QStringLiteral("readme.txt"), QStringLiteral("no project here"));
    Start();
    int Status = 0;
    ASSERT_TRUE(Runner->WaitExit(std::chrono::seconds(60), Status)) << "closing the window ends the program";
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Output();
    const QStringList Lines = Trace();
    EXPECT_EQ(Lines.value(0), QStringLiteral("list"));
    EXPECT_EQ(Lines.last(), QStringLiteral("close"));
    EXPECT_TRUE(Lines.filter(QRegularExpression(QStringLiteral("^(open|message)"))).isEmpty());
}

TEST_F(RunnerProcessFixture, RunsAProjectEndToEndWithADeviceLoggersAndAStartBlock)
{
    ModbusTestServer Device;
    Device.Start();
    Device.SetHoldingRegister(10, 1234);
    Device.SetHoldingRegister(11, uint16_t(-10));
    // The device's registers reach two loggers through value links; the scheme's OnStart runs a
    // block whose rung writes 6 * 7 + 100 into a third logger.
    const QString Body = QStringLiteral(
        "  object LoggerA: TXTextLogger\n"
        "    FileName = 'DeviceA.txt'\n"
        "    FilePath = '@'\n"
        "  end\n"
        "  object LoggerB: TXTextLogger\n"
        "    FileName = 'DeviceB.txt'\n"
        "    FilePath = '@'\n"
        "  end\n"
        "  object LoggerBlock: TXTextLogger\n"
        "    FileName = 'Block.txt'\n"
        "    FilePath = '@'\n"
        "  end\n"
        "  object Device: TXModBusTCPClient\n"
        "    DeviceIp = '127.0.0.1'\n"
        "    DevicePort = %1\n"
        "    Delay = 100\n"
        "    AutoStart = True\n"
        "    object TagA: TXPlcMTag\n"
        "      RegFunction = fnHoldingReg\n"
        "      RegType = tgUint16\n"
        "      RegAddress = '10'\n"
        "      object LinkA: TXLinkToValue\n"
        "        ToObject = LoggerA\n"
        "      end\n"
        "    end\n"
        "    object TagB: TXPlcMTag\n"
        "      RegFunction = fnHoldingReg\n"
        "      RegType = tgSint16\n"
        "      RegAddress = '11'\n"
        "      object LinkB: TXLinkToValue\n"
        "        ToObject = LoggerB\n"
        "      end\n"
        "    end\n"
        "  end\n"
        "  object Block1: TXLangRungBlock\n"
        "    object RungEx1: TXLangRungEx\n"
        "      object PropRef1: TXLangPropRef\n"
        "        LangBaseTypes = [lbResultRef]\n"
        "        ToObject = LoggerBlock\n"
        "        PropertyName = 'Value'\n"
        "      end\n"
        "      object EqualDir1: TXLangEqualDir\n"
        "      end\n"
        "      object Bracket1: TXLangBracket\n"
        "        LangBaseTypes = [lbMainBracked]\n"
        "        object Constant1: TXLangConstant\n"
        "          ConstantValue = '6'\n"
        "        end\n"
        "        object Operator1: TXLangOperator\n"
        "          MathOperation = moMul\n"
        "        end\n"
        "        object Constant2: TXLangConstant\n"
        "          ConstantValue = '7'\n"
        "        end\n"
        "        object Operator2: TXLangOperator\n"
        "          MathOperation = moPlus\n"
        "        end\n"
        "        object Constant3: TXLangConstant\n"
        "          ConstantValue = '100'\n"
        "        end\n"
        "      end\n"
        "    end\n"
        "  end\n"
        "  object StartCommand: TXEventCommad\n"
        "    EventName = 'OnStart'\n"
        "    RefObject = Block1\n"
        "    RefCommand = 'Run'\n"
        "  end\n").arg(Device.Port());
    Write(QStringLiteral("Plant.xPrj"), SchemeText(QStringLiteral("Scheme1"), Body));
    Start();

    const QString FileA = RunnerDir.filePath(QStringLiteral("DeviceA.txt"));
    const QString FileB = RunnerDir.filePath(QStringLiteral("DeviceB.txt"));
    const QString FileBlock = RunnerDir.filePath(QStringLiteral("Block.txt"));
    ASSERT_TRUE(WaitFor([&] {
        return ReadLines(FileA).contains(QStringLiteral("1234")) && ReadLines(FileB).contains(QStringLiteral("-10")) &&
               QFile::exists(FileBlock);
    })) << ReadText(FileA).toStdString() << "|" << ReadText(FileB).toStdString() << "\n"
        << Trace().join('\n').toStdString() << Output();
    EXPECT_EQ(ReadLines(FileBlock), QStringList{QStringLiteral("142")}) << "the block ran once, at the start";
    // A value the device changes reaches the file too.
    Device.SetHoldingRegister(10, 4321);
    EXPECT_TRUE(WaitFor([&] { return ReadLines(FileA).contains(QStringLiteral("4321")); })) << ReadText(FileA).toStdString();

    const QStringList Lines = Trace();
    EXPECT_GT(Lines.indexOf(QRegularExpression(QStringLiteral("^alarm InfoAlarm \\S+ Scheme1:< OnStart Event >$"))), 0) << Lines.join('\n').toStdString();
    EXPECT_TRUE(Lines.filter(QStringLiteral("alarm ErrorAlarm")).isEmpty()) << Lines.join('\n').toStdString();
    Runner->Stop(SIGTERM);
}

TEST_F(RunnerProcessFixture, ClosingTheSchemeWhileATaskRunsAnEndlessScriptStopsItAndEndsTheProgram)
{
    // T1 starts TaskBlock, whose task runs Script1's endless loop; T2 then runs Closer on the UI
    // thread, which closes the scheme: the close stops Script1 (its finally writes the log),
    // Closer goes on, and the window's close ends the program.
    const QString Body = QStringLiteral(
        "  object Log1: TXTextLogger\n"
        "    FileName = 'out.txt'\n"
        "    FilePath = '@'\n"
        "  end\n"
        "  object Script1: TXScript\n"
        "    ScriptCode = 'var i: Integer; begin try while True do i := i + 1; finally Log1.Value := ''finally ran''; end; end.'\n"
        "    object Ref1: TXObjectRef\n"
        "      RefObject = Log1\n"
        "    end\n"
        "  end\n"
        "  object TaskBlock: TXLangRungBlock\n"
        "    UseTask = True\n"
        "    object CallRung: TXLangRungMet\n"
        "      object CallRef: TXLangMetRef\n"
        "        ToObject = Script1\n"
        "        MethodName = 'Run'\n"
        "      end\n"
        "    end\n"
        "  end\n"
        "  object Closer: TXScript\n"
        "    ScriptCode = 'begin Scheme1.Close; Log1.Value := ''close returned''; end.'\n"
        "    object Ref2: TXObjectRef\n"
        "      RefObject = Log1\n"
        "    end\n"
        "    object Ref3: TXObjectRef\n"
        "      RefObject = Scheme1\n"
        "    end\n"
        "  end\n"
        "  object T1: TXTimer\n"
        "    Delay = 1000\n"
        "    Value = True\n"
        "    object T1Cmd: TXEventCommad\n"
        "      EventName = 'OnTimer'\n"
        "      RefObject = TaskBlock\n"
        "      RefCommand = 'Run'\n"
        "    end\n"
        "  end\n"
        "  object T2: TXTimer\n"
        "    Delay = 3000\n"
        "    Value = True\n"
        "    object T2Cmd: TXEventCommad\n"
        "      EventName = 'OnTimer'\n"
        "      RefObject = Closer\n"
        "      RefCommand = 'Run'\n"
        "    end\n"
        "  end\n");
    Write(QStringLiteral("Close.xPrj"), SchemeText(QStringLiteral("Scheme1"), Body));
    Start();
    int Status = 0;
    ASSERT_TRUE(Runner->WaitExit(std::chrono::seconds(90), Status)) << Trace().join('\n').toStdString() << Output();
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Output();
    EXPECT_EQ(ReadLines(RunnerDir.filePath(QStringLiteral("out.txt"))),
              (QStringList{QStringLiteral("finally ran"), QStringLiteral("close returned")}));
    const QStringList Lines = Trace();
    EXPECT_TRUE(Lines.filter(QStringLiteral("alarm ErrorAlarm")).isEmpty()) << Lines.join('\n').toStdString();
}

TEST(RunnerProgram, NeedsNoLibraryOfTheBuildTree)
{
    QProcess Ldd;
    Ldd.start(QStringLiteral("ldd"), {QStringLiteral(XS_RUNNER_BINARY)});
    if (!Ldd.waitForFinished(30000))
        GTEST_SKIP() << "ldd is not available";
    const QString Libraries = QString::fromLocal8Bit(Ldd.readAllStandardOutput());
    ASSERT_TRUE(Libraries.contains(QStringLiteral("libQt6Core"))) << Libraries.toStdString();
    for (const QString &Line : Libraries.split('\n', Qt::SkipEmptyParts)) {
        EXPECT_FALSE(Line.contains(QStringLiteral("libxs_"))) << Line.toStdString();
        EXPECT_FALSE(Line.contains(QStringLiteral("not found"))) << Line.toStdString();
    }
}

#ifdef XS_DEMO_DEVICE
TEST(DemoDevice, ServesRegistersThatMoveOverTime)
{
    QTemporaryDir Dir;
    const QString Log = Dir.filePath(QStringLiteral("device.txt"));
    TChildProcess Process(XS_DEMO_DEVICE, {"--port", "0"}, {}, Log.toStdString());
    int Port = 0;
    ASSERT_TRUE(WaitFor([&] {
        const QRegularExpressionMatch M = QRegularExpression(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)")).match(ReadText(Log));
        Port = M.hasMatch() ? M.captured(1).toInt() : 0;
        return Port > 0;
    }, 10000)) << ReadText(Log).toStdString();

    std::unique_ptr<modbus_t, void (*)(modbus_t *)> Client(modbus_new_tcp("127.0.0.1", Port), modbus_free);
    ASSERT_TRUE(Client);
    ASSERT_EQ(modbus_connect(Client.get()), 0);
    uint16_t First[4] = {}, Now[4] = {};
    ASSERT_EQ(modbus_read_registers(Client.get(), 0, 4, First), 4);
    EXPECT_LE(First[0], 100);
    EXPECT_GE(First[1], 180);
    EXPECT_LE(First[1], 320);
    ASSERT_TRUE(WaitFor([&] {
        return modbus_read_registers(Client.get(), 0, 4, Now) == 4 && Now[0] != First[0];
    }, 10000)) << "the level moves";
    EXPECT_EQ(modbus_read_input_registers(Client.get(), 0, 1, First), 1);
    modbus_close(Client.get());

    const int Status = Process.Stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << "ends cleanly on SIGTERM";
}
#endif
