#include "NetworkRegistration.h"
#include "CoreRegistries.h"
#include "XUtilsLib.h"

void RegisterNetworkClasses()
{
    RegisterDesignClass<TXUtilsLib>({.Caption = QStringLiteral("Utils Library"), .AllowedChildren = {QStringLiteral("<No>")}});
    RegisterUtilsLibScriptModule();
}
