/*
 * Registers the dialog box, the tab control with its pages and the scheme call. Each class goes
 * through RegisterDesignClass for streaming and designer entries, and its defaults, stored
 * condition and inspector type names are then attached to its staticMetaObject. The registries
 * must be built beforehand, because designer entries are dropped while the maps are null.
 */
#include "CoreObjectsRegistration.h"
#include "CoreRegistries.h"
#include "PropertyDefaults.h"
#include "PropertyTypeName.h"
#include "XDialogFormP.h"
#include "XSchemeCall.h"
#include "XTabControl.h"

void RegisterCoreObjectClasses()
{
    RegisterDesignClass<TXDialogFormP>({.Caption = QStringLiteral("Dialog Box")});
    RegisterPropertyDefaults(&TXDialogFormP::staticMetaObject, {{"TabStop", false}, {"CanFocus", true}});
    // Whether Data is written is decided per object by asking the dialog itself, not by comparing
    // with a fixed default.
    RegisterStoredCondition(&TXDialogFormP::staticMetaObject, "Data", [](const QObject *o) {
        return static_cast<const TXDialogFormP *>(o)->NeedDataStore();
    });
    RegisterPropertyTypeName(&TXDialogFormP::staticMetaObject, "FontColor", QStringLiteral("TAlphaColor"));
    RegisterPropertyTypeName(&TXDialogFormP::staticMetaObject, "Path", QStringLiteral("TXPath"));

    RegisterDesignClass<TXTabControl>({.Caption = QStringLiteral("Tab Control")});
    // IsNestingAllowed refuses a page in any parent but TXTabControl. The tab control lists no
    // children, so its own entry restricts nothing.
    RegisterDesignClass<TXTabItem>({.Caption = QStringLiteral("Tab Item"),
                                    .AllowedChildren = {QStringLiteral("TXEventCommad")},
                                    .AllowedParents = {QStringLiteral("TXTabControl")}});
    RegisterPropertyDefaults(&TXTabControl::staticMetaObject, {{"TabStop", false}});
    RegisterPropertyDefaults(&TXTabItem::staticMetaObject, {{"TabStop", false}});
    RegisterPropertyTypeName(&TXTabItem::staticMetaObject, "FontColor", QStringLiteral("TAlphaColor"));

    RegisterDesignClass<TXSchemeCall>({.Caption = QStringLiteral("Scheme Call"),
                                       .AllowedChildren = {QStringLiteral("TXEventCommad")}});
    RegisterPropertyDefaults(&TXSchemeCall::staticMetaObject, {{"TabStop", false}});
    for (const char *p : {"FilePath", "FileName"})
        RegisterPropertyTypeName(&TXSchemeCall::staticMetaObject, p, QStringLiteral("TFileName"));
    RegisterSchemeCallScriptModule();
}
