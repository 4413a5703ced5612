/*
 * Registers the scheme, alarm, point and test classes, with the captions and the parent and child
 * rules that apply to them.
 */
#include "ProjectRegistration.h"
#include "CoreRegistries.h"
#include "Strings.h"
#include "XAlarm.h"
#include "XPointTest.h"
#include "XScheme.h"

void RegisterProjectClasses()
{
    // The scheme is registered without design data, so its parent rule is added by hand, and only
    // if the map exists.
    RegisterClass<TXScheme>();
    // A scheme sits only in a scene; the palette never offers it.
    if (TStringList *parents = AllowedParentsMap())
        parents->AddPair(QStringLiteral("TXScheme"), QStringLiteral("TXScene"));
    RegisterDesignClass<TXAlarm>({.Caption = QStringLiteral("Alarm"),
                                  .AllowedChildren = {QStringLiteral("TXEventCommad")},
                                  .AllowedParents = {QStringLiteral("TXAlarmMenager")}});
    RegisterDesignClass<TXPoint>({.Caption = QStringLiteral("Point")});
    // No caption is given, so a popup entry falls back to "Test".
    RegisterDesignClass<TXTest>({.AllowedChildren = {QStringLiteral("TXEventCommad")}});
}
