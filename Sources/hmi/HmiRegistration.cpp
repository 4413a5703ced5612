/*
 * Tells the designer and the storage layer about the operator controls: which classes exist, their
 * captions and permitted children or parents, the property values their constructors set, and the
 * type names to show for some properties. RegisterHmiClasses is the entry point; it registers
 * classes and script modules first, calls RegisterListClasses for the list controls, and ends with
 * defaults and type names. The tables name classes and properties as strings, so the compiler does
 * not notice when a renamed property or class leaves an entry behind.
 */
#include "HmiRegistration.h"
#include "BlinkHint.h"
#include "CoreRegistries.h"
#include "OperatorControl.h"
#include "PropertyDefaults.h"
#include "XButtonP.h"
#include "XCheckBoxP.h"
#include "XBlink.h"
#include "XDigitalN.h"
#include "XDotText.h"
#include "XEditD.h"
#include "XEditN.h"
#include "XEditRTTI.h"
#include "XEditS.h"
#include "XGaugeC.h"
#include "XGaugeL.h"
#include "XScope.h"
#include "XScopeTag.h"
#include "XTextLogger.h"
#include "XTrackBar.h"
#include "XDumpList.h"
#include "XFileList.h"
#include "XItemList.h"
#include "XListRTTI.h"
#include "XMemos.h"
#include "DotTextBase.h"
#include "PropertyTypeName.h"

namespace {

// The types the designer shows where the C++ type says less: colours held as numbers, file
// names held as strings, path shapes held as plain objects.
void RegisterHmiPropertyTypeNames()
{
    // The entries are keyed by the static meta object of a class, which exists without an
    // instance, so no control is created here.
    const QString color = QStringLiteral("TAlphaColor"), path = QStringLiteral("TXPath");
    RegisterPropertyTypeName(&TXGaugeC::staticMetaObject, "ValuesColor", color);
    RegisterPropertyTypeName(&TXGaugeL::staticMetaObject, "ValuesColor", color);
    RegisterPropertyTypeName(&TXDigitalN::staticMetaObject, "ValueColor", color);
    // These four classes have the property name in common, so one loop serves them; a further
    // control with a numeric FontColor belongs in this list.
    for (const QMetaObject *c : {&TXButtonP::staticMetaObject, &TXEditS::staticMetaObject, &TXEditN::staticMetaObject,
                                 &TXEditD::staticMetaObject})
        RegisterPropertyTypeName(c, "FontColor", color);
    // Both colours are declared as quint32 on the palette itself, so the entry goes to TLedPalette
    // and not to the display that owns it.
    for (const char *p : {"Low", "High"})
        RegisterPropertyTypeName(&TLedPalette::staticMetaObject, p, color);
    for (const char *p : {"FileName", "FilePath"})
        RegisterPropertyTypeName(&TXTextLogger::staticMetaObject, p, QStringLiteral("TFileName"));
    RegisterPropertyTypeName(&TXButtonP::staticMetaObject, "Path", path);
    for (const char *p : {"GridColor", "BaseLineColor", "ChnShadowLineColor"})
        RegisterPropertyTypeName(&TXScope::staticMetaObject, p, color);
    for (const char *p : {"DivisionColor", "DivisionTextColor"})
        RegisterPropertyTypeName(&TXAxis::staticMetaObject, p, color);
    // The Y axis has colours for its subdivisions too, so it takes four entries where the X axis
    // takes two.
    for (const char *p : {"DivisionColor", "SubDivisionColor", "DivisionTextColor", "SubDivisionTextColor"})
        RegisterPropertyTypeName(&TYAxis::staticMetaObject, p, color);
    RegisterPropertyTypeName(&TXScopeTag::staticMetaObject, "Color", color);
    RegisterPropertyTypeName(&TScopeChannel::staticMetaObject, "Color", color);
    for (const char *p : {"OnPath", "OffPath", "NullPath"})
        RegisterPropertyTypeName(&TXCheckBoxP::staticMetaObject, p, path);
}

} // namespace

namespace {

// The item list, the memo, the dump list and the file list.
void RegisterListClasses()
{
    // Shared by the item list and the file list, so an edit here changes what both accept. The
    // spelling "TXEventCommad" recurs in the other child lists below; a change must cover them
    // all.
    const QStringList linkChildren{QStringLiteral("TXEventCommad"), QStringLiteral("TXLinkToValue"),
                                   QStringLiteral("TXPropertyRef")};
    // The special property is written with its class in front, "TXItemList.Text", unlike the plain
    // property names in the defaults tables below.
    RegisterDesignClass<TXItemList>({.Caption = QStringLiteral("Items List Box"),
                                     .AllowedChildren = linkChildren,
                                     .AllowedParents = {},
                                     .SpecialProperties = {QStringLiteral("TXItemList.Text")}});
    RegisterDesignClass<TXMemos>({.Caption = QStringLiteral("Memo Box"),
                                  .AllowedChildren = {},
                                  .AllowedParents = {},
                                  .SpecialProperties = {QStringLiteral("TXMemos.Text")}});
    // The child list holds the single entry "<No>", which is not the same as the empty list given
    // to the memo box above.
    RegisterDesignClass<TXDumpList>({.Caption = QStringLiteral("Dump List Box"), .AllowedChildren = {QStringLiteral("<No>")}});
    RegisterDesignClass<TXFileList>({.Caption = QStringLiteral("File List Box"), .AllowedChildren = linkChildren});
    RegisterListScriptModules();

    // What the constructors set over the inherited defaults.
    for (const QMetaObject *List : {&TXItemList::staticMetaObject, &TXMemos::staticMetaObject,
                                    &TXDumpList::staticMetaObject, &TXFileList::staticMetaObject})
        RegisterPropertyDefaults(List, {{"FocusEffect", false}});
    // These values must follow the constructor. A value equal to its registered default is left
    // out of the stored text, so a reload relies on the constructor to supply it; if the two
    // differ, that setting is lost.
    RegisterPropertyDefaults(&TXItemList::staticMetaObject, {
        {"FileName", QStringLiteral("List.txt")},
        {"FilePath", QStringLiteral("@")},
        {"SelectClickAction", QStringLiteral("caClick")},
        {"ItemAutoHeight", true},
        {"Text", QString()},
    });
    // ReadOnly is listed although it is false: the table records the constructor's value where
    // that differs from the inherited default, not just switches that are on.
    RegisterPropertyDefaults(&TXMemos::staticMetaObject, {
        {"FileName", QStringLiteral("Memos.txt")},
        {"FilePath", QStringLiteral("@")},
        {"Text", QString()},
        {"ReadOnly", false},
    });
    // Each value keeps the kind of its property: switches are bool, MaxLines is an int, and the
    // enumeration LineState is given by the name of its value.
    RegisterPropertyDefaults(&TXDumpList::staticMetaObject, {
        {"AddTime", false},
        {"LineState", QStringLiteral("duText")},
        {"Active", true},
        {"MaxLines", 10},
    });
    // FileName holds a wildcard pattern here, where the item list and the memo name one file.
    RegisterPropertyDefaults(&TXFileList::staticMetaObject, {
        {"FullPath", false},
        {"FileName", QStringLiteral("*.rec")},
        {"FilePath", QStringLiteral("@")},
        {"SelectClickAction", QStringLiteral("caClick")},
    });
}

} // namespace

// Runs through the controls group by group. A new control needs its class registered here, and
// also a defaults entry if its constructor departs from inherited values and a type name if a
// property's C++ type says too little.
void RegisterHmiClasses()
{
    // A hint is never stored, but texts copied from a running scene may still name it.
    RegisterClass<TBlinkHint>();
    // Only the caption is given, so the other fields of the description keep their own initial
    // values.
    RegisterDesignClass<TXGaugeC>({.Caption = QStringLiteral("Gauge Circular")});
    RegisterDesignClass<TXGaugeL>(
        {.Caption = QStringLiteral("Gauge Linear"), .AllowedChildren = {}, .AllowedParents = {}, .SpecialProperties = {}});
    // Event commands inside the generator bind its OnTimer1 and OnTimer2.
    RegisterDesignClass<TXBlink>({.Caption = QStringLiteral("Blink"),
                                  .AllowedChildren = {QStringLiteral("TXEventCommad")},
                                  .AllowedParents = {},
                                  .SpecialProperties = {}});
    RegisterBlinkScriptModule();
    // The display's one event is OnRangeError, which an event command binds.
    RegisterDesignClass<TXDigitalN>({.Caption = QStringLiteral("Digital Number"),
                                     .AllowedChildren = {QStringLiteral("TXEventCommad")},
                                     .AllowedParents = {},
                                     .SpecialProperties = {}});
    // Unlike the blink generator and the digital display, which list event commands alone, the
    // track bar also lists value links and property references as children.
    RegisterDesignClass<TXTrackBar>({.Caption = QStringLiteral("Track Bar"),
                                     .AllowedChildren = {QStringLiteral("TXEventCommad"), QStringLiteral("TXLinkToValue"),
                                                         QStringLiteral("TXPropertyRef")},
                                     .AllowedParents = {},
                                     .SpecialProperties = {}});
    // The dot text displays are registered by a function of their own; from that group only the
    // palette's colours are handled in this source, with the type names.
    RegisterDotTextClasses();
    RegisterDesignClass<TXEditS>({.Caption = QStringLiteral("Edit String")});
    RegisterDesignClass<TXEditN>({.Caption = QStringLiteral("Edit Number")});
    RegisterDesignClass<TXEditD>({.Caption = QStringLiteral("Edit Date")});
    RegisterEditScriptModules();
    RegisterDesignClass<TXTextLogger>({.Caption = QStringLiteral("Text Logger"), .AllowedChildren = {QStringLiteral("<No>")}});

    RegisterDesignClass<TXScope>(
        {.Caption = QStringLiteral("Scope"), .AllowedChildren = {}, .AllowedParents = {}, .SpecialProperties = {}});
    // The tag is tied to its container from its own side: its parent list names TXScope, while the
    // scope's entry above names no children.
    RegisterDesignClass<TXScopeTag>({.Caption = QStringLiteral("Scope Tag"),
                                     .AllowedChildren = {QStringLiteral("<No>")},
                                     .AllowedParents = {QStringLiteral("TXScope")},
                                     .SpecialProperties = {}});

    RegisterOperatorControlClasses();
    // Registers the list controls together with their defaults, so the tables below leave them
    // out.
    RegisterListClasses();

    // What the constructors set over the inherited defaults.
    RegisterPropertyDefaults(&TBlinkHint::staticMetaObject, {{"Visible", false}, {"Stroke.Thickness", 0.2}});
    // The loops give one default to several classes that share it. A dotted name in these tables,
    // such as "Stroke.Thickness" or "YAxis.DivisionSize", reaches a property of an object that the
    // control holds.
    for (const QMetaObject *Instrument : {&TXGaugeC::staticMetaObject, &TXGaugeL::staticMetaObject, &TXDigitalN::staticMetaObject})
        RegisterPropertyDefaults(Instrument, {{"TabStop", false}});
    for (const QMetaObject *Control : {&TXButtonP::staticMetaObject, &TXCheckBoxP::staticMetaObject})
        RegisterPropertyDefaults(Control, {{"CanFocus", true}});
    // The Y axis starts above the ticks any write keeps: a new scope's 10 and 7 are left out of
    // the text, so they survive a reload.
    RegisterPropertyDefaults(&TXScope::staticMetaObject, {{"ClipChildren", true},
                                                          {"Cursor", int(crArrow)},
                                                          {"YAxis.DivisionSize", 10.0},
                                                          {"YAxis.SubDivisionSize", 7.0}});
    // The tag gets its own line because the loop for the instruments above covers only the gauges
    // and the digital display.
    RegisterPropertyDefaults(&TXScopeTag::staticMetaObject, {{"TabStop", false}});
    RegisterHmiPropertyTypeNames();
}
