#include "ProjectRegistration.h"
#include "CoreRegistries.h"
#include "XAlarm.h"
#include "XPointTest.h"
#include "XScheme.h"

void RegisterProjectClasses()
{
    RegisterClass<TXScheme>();
    RegisterDesignClass<TXAlarm>({.Caption = QStringLiteral("Alarm"),
                                  .AllowedChildren = {QStringLiteral("TXEventCommad")},
                                  .AllowedParents = {QStringLiteral("TXAlarmMenager")}});
    RegisterDesignClass<TXPoint>({.Caption = QStringLiteral("Point")});
    RegisterDesignClass<TXTest>({.AllowedChildren = {QStringLiteral("TXEventCommad")}});
}
