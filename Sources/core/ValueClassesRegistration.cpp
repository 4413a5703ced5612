/*
 * Enters the value, reference, observer, timer and label classes in the registries, giving the
 * designer a caption and, where needed, the names of accepted children. Children are named as
 * plain text, which the compiler does not check against the classes, so a renamed class needs its
 * strings here changed too.
 */
#include "ValueClassesRegistration.h"
#include "CoreRegistries.h"
#include "LabelBase.h"
#include "XLabel.h"
#include "XLedP.h"
#include "XPropertyObs.h"
#include "XPropertyRef.h"
#include "XTimer.h"
#include "XValue.h"

void RegisterValueClasses()
{
    // Stands alone in a list to allow no children; leaving AllowedChildren out, as TXLedP and
    // TXLabel do, is a different entry.
    const QString noChildren = QStringLiteral("<No>");
    const QString eventCommand = QStringLiteral("TXEventCommad");
    RegisterDesignClass<TXValue>({.Caption = QStringLiteral("Value"), .AllowedChildren = {QStringLiteral("TXLinkToValue"), QStringLiteral("TXPropertyRef")}});
    RegisterDesignClass<TXLinkToValue>({.Caption = QStringLiteral("Link To Value"), .AllowedChildren = {noChildren}});
    RegisterDesignClass<TXPropertyRef>({.Caption = QStringLiteral("Property Referange"), .AllowedChildren = {noChildren}});
    RegisterDesignClass<TXObjectRef>({.Caption = QStringLiteral("Object Referange"), .AllowedChildren = {noChildren}});
    RegisterDesignClass<TXPropertyObs>({.Caption = QStringLiteral("Property Observer"), .AllowedChildren = {eventCommand}});
    RegisterDesignClass<TXTimer>({.Caption = QStringLiteral("Timer"), .AllowedChildren = {eventCommand}});
    RegisterDesignClass<TXLedP>({.Caption = QStringLiteral("Led Point")});
    RegisterDesignClass<TXLabel>({.Caption = QStringLiteral("Label"),
                                  .SpecialProperties = {QStringLiteral("TXLabel.Value")}});
    // The base class gets no caption or nesting entry here.
    RegisterClass<TLabelBase>();
}
