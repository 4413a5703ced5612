/*
 * Keeps one process-wide handler, passes it each reference row that has a target, and formats the
 * text of such rows.
 */
#include "ReferenceTree.h"
#include "FmxObject.h"

namespace {
TReferenceTreeHandler g_handler;
}

void AddReferenceTreeItem(const QString &PropName, TFmxObject *Target, TFmxObject *Owner, TFmxObject *ParentItem)
{
    if (Target && g_handler)
        g_handler(PropName, Target, Owner, ParentItem);
}

void SetReferenceTreeHandler(TReferenceTreeHandler Handler)
{
    g_handler = std::move(Handler);
}

QString ReferenceTreeItemText(const QString &PropName, const QObject *Target, const QObject *Owner)
{
    // Owner "Alarm1", property "Source" and target "Value2" give "Alarm1.Source <~ Value2"; a null
    // object leaves its part empty.
    return (Owner ? Owner->objectName() : QString()) + QLatin1Char('.') + PropName + QStringLiteral(" <~ ")
        + (Target ? Target->objectName() : QString());
}
