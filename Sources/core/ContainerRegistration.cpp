#include "ContainerRegistration.h"
#include "CoreRegistries.h"
#include "XAlarmLabel.h"
#include "XAlarmMenager.h"
#include "XStorage.h"

void RegisterContainerClasses()
{
    // The alarm's parts are made by the alarm itself, never offered on the palette.
    const TDesignClassInfo alarmPart{.Platforms = {},
                                     .AllowedChildren = {QStringLiteral("<No>")},
                                     .AllowedParents = {QStringLiteral("TXAlarmMenager")}};
    RegisterDesignClass<TXAlarmLabel>(alarmPart);
    RegisterDesignClass<TXAlarmGliph>(alarmPart);
    RegisterDesignClass<TXAlarmMenager>(
        {.Caption = QStringLiteral("Alarm Menager"), .AllowedChildren = {QStringLiteral("TXAlarm")}});
    RegisterStorageClasses();
}
