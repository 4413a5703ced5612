#include "NetworkRegistration.h"
#include "CoreRegistries.h"
#include "XJsonParser.h"
#include "XUtilsLib.h"

void RegisterNetworkClasses()
{
    const QString eventCommand = QStringLiteral("TXEventCommad");
    RegisterDesignClass<TXUtilsLib>({.Caption = QStringLiteral("Utils Library"), .AllowedChildren = {QStringLiteral("<No>")}});
    RegisterDesignClass<TXJsonParser>({.Caption = QStringLiteral("Json Parser"),
                                       .AllowedChildren = {eventCommand, QStringLiteral("TXJPTag")},
                                       .SpecialProperties = {QStringLiteral("TXJsonParser.Value")}});
    RegisterDesignClass<TXJPTag>({.AllowedChildren = {eventCommand, QStringLiteral("TXLinkToValue"), QStringLiteral("TXPropertyRef")},
                                  .AllowedParents = {QStringLiteral("TXJsonParser")}});
    RegisterUtilsLibScriptModule();
    RegisterJsonParserScriptModule();
}
