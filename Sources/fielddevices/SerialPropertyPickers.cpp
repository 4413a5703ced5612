/*
 * Offers the designer's list of ports or baud rates for a serial property and shows a busy cursor
 * during waits on the UI thread. The picker classifies the property name, gathers matching entries
 * and hands them to the designer services, while the cursor class pairs its constructor with
 * Restore.
 */
#include "SerialPropertyPickers.h"
#include "CoreRegistries.h"
#include "DesignerServices.h"
#include "Dispatcher.h"
#include "Environment.h"
#include "ProgramMode.h"
#include "SerialLinux.h"
#include "Strings.h"

bool IsSerialPickerProperty(const QString &Value, bool &IsPort)
{
    IsPort = Value.compare(QStringLiteral("Port"), Qt::CaseInsensitive) == 0;
    return IsPort || Value.compare(QStringLiteral("BaudRate"), Qt::CaseInsensitive) == 0;
}

std::optional<QString> PickSerialProperty(const QString &ObjectName, const QString &PropertyName)
{
    bool IsPort = false;
    // Past this test, a false IsPort can only mean BaudRate.
    if (!IsSerialPickerProperty(PropertyName, IsPort))
        return std::nullopt;
    TDesignerServices *Services = DesignerServices();
    if (!IsDesignerProgram() || !Services)
        return std::nullopt;
    QStringList Items;
    if (IsPort) {
        QStringList Ports;
        TSerialLinux::EnumComPorts(Ports);
        for (const QString &Name : std::as_const(Ports))
            if (Name.size() > 3)
                Items.append(Name);
    } else if (TStringList *Rates = BaudRateList()) {
        for (int i = 0; i < Rates->Count(); ++i)
            Items.append(Rates->Strings(i));
    }
    TSelectInListRequest Request;
    Request.Caption = ObjectName + QLatin1Char('.') + (IsPort ? QStringLiteral("Port") : QStringLiteral("BaudRate"));
    Request.Items = TSelectInListRequest::ItemsOf(Items);
    // The rates keep their ascending order; port names are sorted.
    Request.Sorted = IsPort;
    std::optional<QString> Chosen = Services->SelectInList(Request);
    // A cancelled pick and an empty entry give the same result, so callers don't get an empty text
    // to store.
    if (!Chosen || Chosen->isEmpty())
        return std::nullopt;
    return Chosen;
}

TBusyCursor::TBusyCursor() : FShown(TDispatcher::IsUIThread())
{
    if (FShown)
        SetPlatformCursor(crHourGlass);
}

void TBusyCursor::Restore()
{
    if (FShown)
        SetPlatformCursor(crDefault);
    // Cleared so that the destructor's Restore does nothing after an early call.
    FShown = false;
}
