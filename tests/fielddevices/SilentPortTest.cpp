// The USB-serial and Bluetooth port objects of this build: they load, save and link like the
// serial port object but open nothing, send nothing and deliver nothing.
#include "ClassRegistry.h"
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "CoreRegistration.h"
#include "FieldDeviceRegistration.h"
#include "UiRegistration.h"
#include "XAlarm.h"
#include "ModBusRTUraw.h"
#include "XModBusRTUraw.h"
#include "XSilentPort.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Fixture for the silent port tests. The round-trip test builds ports from class names in text, so
// the classes have to be registered before any test body runs.
class SilentPorts : public ::testing::Test
{
protected:
    // GoogleTest calls this once before the first test of the suite, not before each test, so all
    // tests here share one set of registrations.
    static void SetUpTestSuite()
    {
        RegisterRtlClasses();
        RegisterUiClasses();
        RegisterCoreClasses();
        RegisterFieldDeviceClasses();
    }
};

TEST_F(SilentPorts, UsbSerialDropsValuesAndStartsItsThreadsOnce)
{
    // The port is given the addresses of both alarms. They are declared before it and therefore
    // destroyed after it.
    TXAlarm Errors, Infos;
    TXUsbSerialPort Port;
    Port.SetAlarmError(&Errors);
    Port.SetAlarmInfo(&Infos);
    EXPECT_FALSE(Port.AutoConnect());
    Port.Connect();
    // The second call meets threads that already run and has to be harmless.
    Port.Connect();
    EXPECT_TRUE(Port.ReceiveThreadRunning());
    EXPECT_TRUE(Port.WachDogRunning());
    // The same text goes in by the setter and by the link entry; neither may change Value or raise
    // an alarm.
    Port.SetValue(QStringLiteral("AT"));
    Port.IRSetLinkToValue(QStringLiteral("AT"));
    EXPECT_EQ(Port.Value(), QVariant(QString()));
    EXPECT_TRUE(Errors.Text().isEmpty());
    EXPECT_TRUE(Infos.Text().isEmpty());
    Port.IRClose();
    // Closing a port that is already closed must be harmless too.
    Port.IRClose();
    EXPECT_FALSE(Port.ReceiveThreadRunning());
    EXPECT_FALSE(Port.WachDogRunning());
}

TEST_F(SilentPorts, AModbusRequestThroughAUsbPortTimesOut)
{
    TXUsbSerialPort Port;
    TXModBusRTUraw Raw;
    Raw.IRSetLinkToObject(&Port);
    ASSERT_EQ(Raw.AnnouncedPort(), &Port);
    // A short limit keeps the test quick, and the same 50 has to turn up in the error text below.
    Raw.RTUClient()->SetWhileTimeOut(50);
    std::vector<uint16_t> Words;
    EXPECT_FALSE(Raw.RTUClient()->ReadRegisters(3, 1, 0, 2, Words));
    EXPECT_TRUE(Raw.RTUClient()->MBError().endsWith(QStringLiteral(" Time Out:50 ms. ")))
        << Raw.RTUClient()->MBError().toStdString();
    // Nothing arrives, so 9 is not a number of bytes received. It equals the length of a Modbus
    // RTU reply with two registers: 3 bytes of address, function and byte count, 4 of data, 2 of
    // CRC.
    EXPECT_EQ(Port.ReciveCount(), 9);
}

TEST_F(SilentPorts, BluetoothConnectReportsNothing)
{
    TXAlarm Errors, Infos;
    TXBlueToothPort Port;
    Port.SetAlarmError(&Errors);
    Port.SetAlarmInfo(&Infos);
    Port.Connect();
    EXPECT_TRUE(Errors.Text().isEmpty());
    EXPECT_TRUE(Infos.Text().isEmpty());
    EXPECT_EQ(Port.ErrorCount(), 0);
    Port.IRClose();
    EXPECT_EQ(Port.IDGetShortInfo(), QStringLiteral("HC-05: \"\""));
}

TEST_F(SilentPorts, BothRoundTripTheirSettings)
{
    struct Case
    {
        // Property lines exactly as the writer has to print them, two-space indent included,
        // because they are searched for literally.
        const char *Class;
        QString Lines;
    };
    const QList<Case> Cases = {
        {"TXUsbSerialPort", "  BaudRate = 115200\n  ParityBits = prEven\n  AutoConnect = True\n  LineEnd = '#13'\n"},
        {"TXBlueToothPort", "  DeviceName = 'Pump'\n  TimeOut = 100\n  AutoConnect = True\n  LineEnd = '#10'\n"},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Class);
        // The class name is filled in before the property lines are appended, so arg() never scans
        // those lines for place markers.
        const QString Text = QStringLiteral("object P1: %1\n").arg(QLatin1String(C.Class)) + C.Lines
            + QStringLiteral("end\n");
        std::unique_ptr<TComponent> First(ComponentFromText(Text));
        ASSERT_TRUE(First);
        const QString Written = ComponentToText(First.get());
        std::unique_ptr<TComponent> Second(ComponentFromText(Written));
        ASSERT_TRUE(Second);
        // This alone would pass if a setting were lost on the first load, as both texts would lack
        // it. The loop below closes that gap by looking for each original line.
        EXPECT_EQ(ComponentToText(Second.get()), Written);
        for (const QString &Line : C.Lines.split('\n', Qt::SkipEmptyParts))
            EXPECT_TRUE(Written.contains(Line)) << Written.toStdString();
    }
}

} // namespace
