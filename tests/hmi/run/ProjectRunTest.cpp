// A whole run, as the runner does it: a project file in a folder of its own is loaded into a run
// window, its Modbus TCP communicator reads a holding register from a libmodbus server on
// loopback, and the tag's value links carry each value to a gauge and a text logger.
#include "BlinkHint.h"
#include "Dispatcher.h"
#include "FormatSettings.h"
#include "ModbusTestServer.h"
#include "TestMainForm.h"
#include "TestSupport.h"
#include "XAlarm.h"
#include "XGaugeC.h"
#include "XModBusTCPClient.h"
#include "XPlcMTag.h"
#include "XProject.h"
#include "XScene.h"
#include "XScheme.h"
#include "XTextLogger.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QTemporaryDir>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

constexpr int Register = 7;

// The communicator keeps its own error alarm, so the scheme's collects only what the gauge and
// the logger report. Without the scheme's alarms nothing hands the gauge an alarm.
QString ProjectText(uint16_t Port, bool SchemeAlarms = true)
{
    const QString alarms = SchemeAlarms ? QStringLiteral("  AlarmError = Errors\n  AlarmInfo = Infos\n") : QString();
    return QStringLiteral(R"(object Main: TXScheme
%3  Width = 640
  Height = 480
  object Errors: TXAlarm
  end
  object Infos: TXAlarm
  end
  object CommErrors: TXAlarm
  end
  object TCP1: TXModBusTCPClient
    DeviceIp = '127.0.0.1'
    DevicePort = %1
    UnitID = 1
    TimeOut = 1000
    Delay = 0
    AutoStart = True
    AlarmError = CommErrors
    object Tag1: TXPlcMTag
      RegFunction = fnHoldingReg
      RegType = tgUint16
      RegAddress = '%2'
      object Link1: TXLinkToValue
        ToObject = GaugeC1
      end
      object Link2: TXLinkToValue
        ToObject = TextLogger1
      end
    end
  end
  object GaugeC1: TXGaugeC
    ValueMax = 100.000000000000000000
    ValueMin = 0
    FromAngle = 135.000000000000000000
    ToAngle = 405.000000000000000000
    noOfDivisions = 10
    noOfSubDivisions = 3
    Width = 180
    Height = 180
  end
  object TextLogger1: TXTextLogger
  end
end
)")
        .arg(Port)
        .arg(Register)
        .arg(alarms);
}

QStringList FileLines(const QString &Path)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class ProjectRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        Server.SetHoldingRegister(Register, 42);
        Server.Start();
    }
    void Run(bool SchemeAlarms)
    {
        const QString projectFile = Folder.filePath(QStringLiteral("Gauge.xPrj"));
        QFile file(projectFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ProjectText(Server.Port(), SchemeAlarms).toUtf8());
        file.close();
        Window = std::make_unique<TTestMainForm>();
        Window->loadFromFile(projectFile);
        ASSERT_NE(Scheme(), nullptr) << "the project file did not load";
    }
    void TearDown() override
    {
        Window.reset();
        Server.Stop();
    }

    TXScheme *Scheme() const { return Window->TestMainProject()->MainScene()->ActiveScheme(); }
    template <class T>
    T *Find(const char *Name) const
    {
        return qobject_cast<T *>(Scheme()->FindComponent(QString::fromLatin1(Name)));
    }
    // Waits, serving the calls the worker threads make on the UI thread (generous bound).
    static bool Eventually(const std::function<bool()> &Condition) { return TDispatcher::WaitServing(Condition, 20s); }

    TFormatSettingsPin Pin{TFormatSettings::Invariant()};
    QTemporaryDir Folder;
    ModbusTestServer Server{100};
    std::unique_ptr<TTestMainForm> Window;
};

TEST_F(ProjectRun, ARegisterValueReachesTheGaugeAndTheLoggerAndARangeErrorTheSchemesAlarm)
{
    ASSERT_NO_FATAL_FAILURE(Run(true));
    auto *gauge = Find<TXGaugeC>("GaugeC1");
    auto *logger = Find<TXTextLogger>("TextLogger1");
    auto *comm = Find<TXModBusTCPClient>("TCP1");
    auto *errors = Find<TXAlarm>("Errors");
    auto *commErrors = Find<TXAlarm>("CommErrors");
    ASSERT_TRUE(gauge && logger && comm && errors && commErrors);
    EXPECT_EQ(gauge->AlarmError(), errors) << "the scheme hands its error alarm to the gauge";

    std::thread::id reportThread;
    int reports = 0;
    gauge->SetOnRangeError(TXLangEvent(gauge, [&] {
        ++reports;
        reportThread = std::this_thread::get_id();
    }));

    // The default log file lies in the folder of the project that was loaded.
    const QString logFile = Folder.filePath(QStringLiteral("TextLogger.txt"));
    ASSERT_TRUE(Eventually([&] { return gauge->Value().toDouble() == 42; }))
        << "gauge: " << gauge->Value().toString().toStdString() << "; communicator: "
        << commErrors->History().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(FileLines(logFile), QStringList{QStringLiteral("42")});
    EXPECT_EQ(errors->Count(), 0);

    Server.SetHoldingRegister(Register, 150);
    ASSERT_TRUE(Eventually([&] { return FileLines(logFile).size() == 2; }));
    EXPECT_EQ(FileLines(logFile), (QStringList{QStringLiteral("42"), QStringLiteral("150")}));
    EXPECT_EQ(gauge->Value().toDouble(), 100);
    EXPECT_DOUBLE_EQ(gauge->NeedleAngle(), 405);
    ASSERT_EQ(errors->Count(), 1) << errors->History().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(errors->Text(), QStringLiteral("GaugeC1:GaugeC1 Range Error. Max: 100 Current:150"));
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(reportThread, std::this_thread::get_id()) << "values reach the gauge on the UI thread";
    EXPECT_FALSE(gauge->MaxErrorBlinkHint()->Visible()) << "with an alarm the warning sign stays hidden";
    EXPECT_EQ(commErrors->Count(), 0);

    // The close phase stops the communicator's threads before anything is freed.
    EXPECT_TRUE(comm->PollingThreadRunning());
    Window->Show();
    Scheme()->Close();
    EXPECT_FALSE(Window->Visible());
    EXPECT_FALSE(comm->PollingThreadRunning());
    EXPECT_FALSE(comm->WachDogRunning());
    EXPECT_FALSE(comm->ActiveState());
    Server.SetHoldingRegister(Register, 60);
    Server.ClearRequests();
    EXPECT_FALSE(Server.WaitForRequests(1, 300ms)) << "nothing polls after the close";
    EXPECT_EQ(FileLines(logFile).size(), 2);
}

TEST_F(ProjectRun, WithNoAlarmAnywhereTheGaugesWarningSignShowsAndHidesAgain)
{
    ASSERT_NO_FATAL_FAILURE(Run(false));
    auto *gauge = Find<TXGaugeC>("GaugeC1");
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->AlarmError(), nullptr);
    int reports = 0;
    gauge->SetOnRangeError(TXLangEvent(gauge, [&] { ++reports; }));
    ASSERT_TRUE(Eventually([&] { return gauge->Value().toDouble() == 42; }));
    EXPECT_FALSE(gauge->MaxErrorBlinkHint()->Visible());

    Server.SetHoldingRegister(Register, 150);
    ASSERT_TRUE(Eventually([&] { return gauge->MaxErrorBlinkHint()->Visible(); }));
    EXPECT_EQ(gauge->Value().toDouble(), 100);
    EXPECT_EQ(reports, 1);
    // The sign hides by its own timer: the run's UI thread goes on turning meanwhile.
    QEventLoop loop;
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!gauge->MaxErrorBlinkHint()->Visible())
            loop.quit();
    });
    poll.start(20);
    loop.exec();
    EXPECT_FALSE(gauge->MaxErrorBlinkHint()->Visible());
    EXPECT_EQ(reports, 1) << "the polled value that did not change is not reported again";
}

} // namespace
