#pragma once
// What the serial objects share in the designer and at connect time: the list pickers behind
// their "Port" and "BaudRate" property buttons, and the long-running cursor shown while the UI
// thread waits for a port.
#include <QString>
#include <optional>

// Shows the designer's list picker for the serial property PropertyName ("Port" or "BaudRate")
// of the object ObjectName: the machine's port names longer than three characters (sorted), or
// the program-wide baud-rate list in its own order. The chosen entry, or nothing when the picker
// was cancelled, nothing was chosen, or no designer is present.
std::optional<QString> PickSerialProperty(const QString &ObjectName, const QString &PropertyName);

// Whether Value names one of the two picker properties (any case); IsPort tells which.
bool IsSerialPickerProperty(const QString &Value, bool &IsPort);

// Shows the long-running cursor while the UI thread waits for the port; other threads leave the
// cursor alone (it belongs to the UI thread).
class TBusyCursor
{
public:
    TBusyCursor();
    ~TBusyCursor() { Restore(); }
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;
    void Restore();

private:
    bool FShown;
};
