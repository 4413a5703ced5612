/*
 * Registers the data source classes for the designer and for streaming, with the parents and
 * children they accept and the default values of their properties, and then their script modules.
 * The defaults are the values a saved text leaves out, so they have to equal what the constructors
 * set: a difference would change objects whose text omits the property.
 */
#include "DataSourceRegistration.h"
#include "CoreRegistries.h"
#include "ProgramMode.h"
#include "PropertyDefaults.h"
#include "XCsvTable.h"
#include "XDatabase.h"
#include "XRTag.h"
#include "XRecipes.h"

void RegisterDataSourceClasses()
{
    const QString eventCommand = QStringLiteral("TXEventCommad");
    // The two containers of tags and parameters. The nesting is written from both ends, here and
    // in the AllowedChildren of the query and the table, so a further container needs an entry in
    // both places.
    const QStringList tagParents{QStringLiteral("TXQuery"), QStringLiteral("TXCsvTable")};
    // Registered on the base class that the query and the CSV table share, instead of once for
    // each.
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
    RegisterPropertyDefaults(&TXCsvTable::staticMetaObject, {{"WithFieldName", false}, {"AutoLoad", false}});
    RegisterDesignClass<TXCsvTable>(
        {.Caption = QStringLiteral("Csv Table"),
         .AllowedChildren = {eventCommand, QStringLiteral("TXDbTag"), QStringLiteral("TXDbParam")}});
    RegisterPropertyDefaults(&TXRecipes::staticMetaObject, {{"IOInfo", false}});
    RegisterDesignClass<TXRecipes>({.Caption = QStringLiteral("Recipes")});
    RegisterDesignClass<TXRTag>({.AllowedChildren = {QStringLiteral("<No>")},
                                 .AllowedParents = {QStringLiteral("TXRecipes"), QStringLiteral("TXJTServer")}});
    // What the constructors set over the inherited defaults. Operators never see a database: in
    // the runner a new one is hidden, so that is the value a text leaves out there.
    const QString threeCorners = QStringLiteral("[TopRight, BottomLeft, BottomRight]");
    // The same three corners and radius 8 that TXCsvTable's constructor sets; a change there has
    // to be repeated here.
    for (const QMetaObject *source : {&TXDatabase::staticMetaObject, &TXQuery::staticMetaObject,
                                      &TXCsvTable::staticMetaObject, &TXRecipes::staticMetaObject})
        RegisterPropertyDefaults(source, {{"Corners", threeCorners}, {"XRadius", 8.0}, {"YRadius", 8.0}});
    // Read once, at registration, so the program's mode must be settled before this function is
    // called.
    RegisterPropertyDefaults(&TXDatabase::staticMetaObject, {{"Visible", IsDesignerProgram()}});
    RegisterPropertyDefaults(&TXRecipes::staticMetaObject, {{"CornerType", QStringLiteral("Bevel")}});
    RegisterPropertyDefaults(&TXDbParam::staticMetaObject, {{"TabStop", false}});
    // The script modules bind to the same four source classes, through their meta objects.
    RegisterDataSourceScriptModules();
}
