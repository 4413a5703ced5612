#include "HmiRegistration.h"
#include "BlinkHint.h"
#include "CoreRegistries.h"
#include "XGaugeC.h"
#include "XTextLogger.h"

void RegisterHmiClasses()
{
    // A hint is never stored, but texts copied from a running scene may still name it.
    RegisterClass<TBlinkHint>();
    RegisterDesignClass<TXGaugeC>({.Caption = QStringLiteral("Gauge Circular")});
    RegisterDesignClass<TXTextLogger>({.Caption = QStringLiteral("Text Logger"), .AllowedChildren = {QStringLiteral("<No>")}});
}
