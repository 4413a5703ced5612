#include "ProjectRegistration.h"
#include "CoreRegistries.h"
#include "XAlarm.h"

void RegisterProjectClasses()
{
    RegisterDesignClass<TXAlarm>({.Caption = QStringLiteral("Alarm"),
                                  .AllowedChildren = {QStringLiteral("TXEventCommad")},
                                  .AllowedParents = {QStringLiteral("TXAlarmMenager")}});
}
