#pragma once
// The designer's reference view: a design object adds, under its own row, one row for each object
// it refers to (IDAddOnReferangesOnObject). The core shows no tree itself: the designer installs
// the handler that adds the row; without one (the runner, tests that install none) nothing
// happens. UI thread only; installed at start-up.
#include <QString>
#include <functional>

class QObject;
class TFmxObject;

using TReferenceTreeHandler =
    std::function<void(const QString &PropName, TFmxObject *Target, TFmxObject *Owner, TFmxObject *ParentItem)>;

// Adds under ParentItem the row of Owner's reference PropName to Target (its text is
// ReferenceTreeItemText); nothing when Target is null.
void AddReferenceTreeItem(const QString &PropName, TFmxObject *Target, TFmxObject *Owner, TFmxObject *ParentItem);
// Installs the handler (nullptr removes it).
void SetReferenceTreeHandler(TReferenceTreeHandler Handler);
// "<owner>.<property> <~ <target>".
QString ReferenceTreeItemText(const QString &PropName, const QObject *Target, const QObject *Owner);
