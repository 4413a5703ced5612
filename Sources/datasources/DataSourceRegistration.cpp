#include "DataSourceRegistration.h"
#include "CoreRegistries.h"
#include "PropertyDefaults.h"
#include "XDatabase.h"

void RegisterDataSourceClasses()
{
    const QString eventCommand = QStringLiteral("TXEventCommad");
    const QStringList tagParents{QStringLiteral("TXQuery"), QStringLiteral("TXCsvTable")};
    RegisterPropertyDefaults(&TXDbComunicator::staticMetaObject, {{"MaxAffectRecords", 100}});
    RegisterDesignClass<TXDatabase>({.Caption = QStringLiteral("Database"),
                                     .AllowedChildren = {QStringLiteral("TXQuery")},
                                     .SpecialProperties = {QStringLiteral("TXDatabase.VendorLib")}});
    RegisterDesignClass<TXQuery>({.Caption = QStringLiteral("Query"),
                                  .AllowedChildren = {QStringLiteral("TXLabel"), eventCommand, QStringLiteral("TXDbTag"),
                                                      QStringLiteral("TXDbParam"), QStringLiteral("TXHParam")},
                                  .SpecialProperties = {QStringLiteral("TXQuery.SQL")}});
    RegisterDesignClass<TXDbTag>({.Caption = QStringLiteral("Db Tag"),
                                  .AllowedChildren = {QStringLiteral("TXLinkToValue"), QStringLiteral("TXPropertyRef")},
                                  .AllowedParents = tagParents});
    RegisterDesignClass<TXDbParam>({.Caption = QStringLiteral("Db Parameter"), .AllowedParents = tagParents});
    RegisterDataSourceScriptModules();
}
