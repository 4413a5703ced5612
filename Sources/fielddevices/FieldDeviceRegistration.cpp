/*
 * Enters the field-device classes in the core registries: one RegisterDesignClass call per class,
 * then the property defaults of two classes under their meta-objects. Classes and properties are
 * named by plain strings, so the compiler does not notice when a renamed class leaves an entry
 * behind. Where a class names its allowed parents, those parents also name it among their
 * children, so a nesting change has to be made on both sides.
 */
#include "FieldDeviceRegistration.h"
#include "CoreRegistries.h"
#include "ProgramMode.h"
#include "PropertyDefaults.h"
#include "XModBusRTUClient.h"
#include "XModBusTCPClient.h"
#include "XPlcMRegisters.h"
#include "XPlcMTag.h"
#include "XSerialPort.h"
#include "XModBusRTUraw.h"
#include "XSilentPort.h"

// The braces are designated initializers, which C++ accepts only in the order the fields are
// declared: Caption, Platforms, AllowedChildren, AllowedParents, SpecialProperties. A field left
// out keeps the default of the options type.
void RegisterFieldDeviceClasses()
{
    RegisterDesignClass<TXPlcMTag>(
        {.AllowedChildren = {QStringLiteral("TXEventCommad"), QStringLiteral("TXLinkToValue"),
                             QStringLiteral("TXPropertyRef")},
         .AllowedParents = {QStringLiteral("TXModBusRTUraw"), QStringLiteral("TXModBusTCPClient"),
                            QStringLiteral("TXModBusRTUClient")}});
    // This class names a parent but no children; its partner entry is the child list of
    // TXPlcMRegisters just below.
    RegisterDesignClass<TXPlcMRegister>({.Caption = QStringLiteral("Plc Mbus Register"),
                                         .AllowedParents = {QStringLiteral("TXPlcMRegisters")}});
    RegisterDesignClass<TXPlcMRegisters>(
        {.Caption = QStringLiteral("Plc MBus Registers"),
         .AllowedChildren = {QStringLiteral("TXPlcMRegister"), QStringLiteral("TXLabel")}});
    // Special properties are written as class name, dot, property name, so an entry copied to
    // another class needs its prefix changed as well.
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
    RegisterDesignClass<TXSerialPort>(
        {.Caption = QStringLiteral("Serial Port"),
         .Platforms = {TXPlatform::pfWindows, TXPlatform::pfLinux},
         .AllowedChildren = {QStringLiteral("TXEventCommad"), QStringLiteral("TXLinkToValue"),
                             QStringLiteral("TXPropertyRef")},
         .SpecialProperties = {QStringLiteral("TXSerialPort.Port"), QStringLiteral("TXSerialPort.BaudRate")}});
    RegisterDesignClass<TXModBusRTUraw>(
        {.Caption = QStringLiteral("ModBus RTU Raw"),
         .AllowedChildren = {QStringLiteral("TXLabel"), QStringLiteral("TXPlcMTag")}});
    // Listed for Android only, while TXSerialPort covers Windows and Linux; the two platform lists
    // do not overlap.
    RegisterDesignClass<TXUsbSerialPort>(
        {.Caption = QStringLiteral("USB Serial Port"),
         .Platforms = {TXPlatform::pfAndroid},
         .AllowedChildren = {QStringLiteral("TXEventCommad"), QStringLiteral("TXLinkToValue"),
                             QStringLiteral("TXPropertyRef")}});
    RegisterDesignClass<TXBlueToothPort>(
        {.Caption = QStringLiteral("BlueToouth Port"),
         .Platforms = {TXPlatform::pfAndroid, TXPlatform::pfWindows},
         .AllowedChildren = {QStringLiteral("TXEventCommad"), QStringLiteral("TXLinkToValue"),
                             QStringLiteral("TXPropertyRef")}});

    // What the constructors set over the inherited defaults. Operators never see a communicator:
    // in the runner a new one is hidden, so that is the value a text leaves out there.
    RegisterPropertyDefaults(&TXProtocolMComunicator::staticMetaObject,
                             {{"Margins.Top", 22.0},
                              {"Cursor", int(crArrow)},
                              {"Corners", QStringLiteral("[TopRight, BottomLeft, BottomRight]")},
                              {"XRadius", 10.0},
                              {"YRadius", 10.0},
                              {"Visible", IsDesignerProgram()}});
    // These values have to match what the constructor sets: a value equal to its default is left
    // out of the text, so a mismatch would change objects when they are read back.
    RegisterPropertyDefaults(&TXPlcMRegisters::staticMetaObject,
                             {{"Corners", QStringLiteral("[TopRight, BottomLeft, BottomRight]")},
                              {"CornerType", QStringLiteral("Bevel")},
                              {"XRadius", 8.0},
                              {"YRadius", 8.0}});
}
