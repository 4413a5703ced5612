#include "FieldDeviceRegistration.h"
#include "CoreRegistries.h"
#include "XModBusRTUClient.h"
#include "XModBusTCPClient.h"
#include "XPlcMRegisters.h"
#include "XPlcMTag.h"

void RegisterFieldDeviceClasses()
{
    RegisterDesignClass<TXPlcMTag>(
        {.AllowedChildren = {QStringLiteral("TXEventCommad"), QStringLiteral("TXLinkToValue"),
                             QStringLiteral("TXPropertyRef")},
         .AllowedParents = {QStringLiteral("TXModBusRTUraw"), QStringLiteral("TXModBusTCPClient"),
                            QStringLiteral("TXModBusRTUClient")}});
    RegisterDesignClass<TXPlcMRegister>({.Caption = QStringLiteral("Plc Mbus Register"),
                                         .AllowedParents = {QStringLiteral("TXPlcMRegisters")}});
    RegisterDesignClass<TXPlcMRegisters>(
        {.Caption = QStringLiteral("Plc MBus Registers"),
         .AllowedChildren = {QStringLiteral("TXPlcMRegister"), QStringLiteral("TXLabel")}});
    RegisterDesignClass<TXModBusTCPClient>(
        {.Caption = QStringLiteral("ModBus TCP Client"),
         .AllowedChildren = {QStringLiteral("TXLabel"), QStringLiteral("TXPlcMTag")},
         .SpecialProperties = {QStringLiteral("TXModBusTCPClient.AlarmError"),
                               QStringLiteral("TXModBusTCPClient.AlarmInfo"),
                               QStringLiteral("TXModBusTCPClient.ActiveLed")}});
    RegisterDesignClass<TXModBusRTUClient>(
        {.Caption = QStringLiteral("ModBus RTU Client"),
         .AllowedChildren = {QStringLiteral("TXLabel"), QStringLiteral("TXPlcMTag")},
         .SpecialProperties = {QStringLiteral("TXModBusRTUClient.Port"), QStringLiteral("TXModBusRTUClient.BaudRate")}});
}
