#include "XSilentPort.h"
#include "Exception.h"
#include "SerialPropertyPickers.h"
#include <limits>

TXSilentPort::TXSilentPort(TComponent *AOwner) : TXPortObject(AOwner, false, true) {}

TXSilentPort::~TXSilentPort()
{
    FThreads.Stop();
}

void TXSilentPort::Connect()
{
    TestConnect();
    // Nothing to receive or to look after: both threads only wait to be stopped, and sleep
    // until then.
    const auto Idle = [](const std::function<bool()> &) {};
    const auto UntilStopped = [] { return std::numeric_limits<int>::max(); };
    FThreads.Start({UntilStopped, Idle}, {UntilStopped, Idle});
}

void TXSilentPort::IRClose()
{
    FThreads.Stop(this, [this] {
        try {
            SwitchLed(false);
        } catch (const Exception &) {
            // Closing goes on whatever the LED does.
        }
    });
}

QString TXUsbSerialPort::IDGetShortInfo()
{
    return QString::number(BaudRate()) + QStringLiteral(": \"") + LineEnd() + QLatin1Char('"');
}

void TXUsbSerialPort::TestConnect()
{
    TBusyCursor Cursor;
    FErrorCount.store(0);
}

QString TXBlueToothPort::IDGetShortInfo()
{
    return DeviceName() + QStringLiteral(": \"") + LineEnd() + QLatin1Char('"');
}
