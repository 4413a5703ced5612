/*
 * Describes the rung language to the registries: which classes exist, what may be nested in what,
 * and which property values their constructors set. RegisterLogicClasses first registers two set
 * types, then each design class with the description built by Info, and finally the constructed
 * defaults. Nesting is stated from both sides, as children allowed in a class and parents allowed
 * for it, so a change to one list usually needs the matching change in the other. Classes are
 * named by text there, and the compiler will not notice a misspelled or renamed one.
 */
#include "LogicRegistration.h"

#include "CoreRegistries.h"
#include "LangBlockBase.h"
#include "LangBranchBlocks.h"
#include "LangControlRungs.h"
#include "LangExpression.h"
#include "LangGlyphs.h"
#include "LangLinkValues.h"
#include "LangMetRef.h"
#include "LangReferences.h"
#include "LangRungBlock.h"
#include "LangRungs.h"
#include "XEventCommad.h"
#include "LangRungSubBlock.h"
#include "PropertyDefaults.h"

namespace {

// Fills a list of children with one entry that cannot be a class name, so it matches no class.
const QStringList kNone{QStringLiteral("<No>")};
// The four containers that accept statements. The Equal, Method Call, If and Loop rungs share this
// list, so a new kind of container has to be added here to take them.
const QStringList kRungParents{QStringLiteral("TXLangRungBlock"), QStringLiteral("TXLangRungSubBlock"),
                               QStringLiteral("TXLangThenBlock"), QStringLiteral("TXLangElseBlock")};
// For elements that are parts of an expression and are placed by hand only inside a bracket.
const QStringList kBracket{QStringLiteral("TXLangBracket")};

// Lists left out stay empty, which differs from kNone: Info("Link Direction") has no child entry,
// while Info("Operator", kNone, kBracket) has the single entry "<No>".
TDesignClassInfo Info(const char *Caption, const QStringList &Children = {}, const QStringList &Parents = {},
                      const QStringList &Special = {})
{
    TDesignClassInfo info;
    info.Caption = QString::fromLatin1(Caption);
    info.AllowedChildren = Children;
    info.AllowedParents = Parents;
    info.SpecialProperties = Special;
    return info;
}

// What the constructors set over the inherited defaults; the nearest class's value holds.
void RegisterConstructedDefaults()
{
    // Enumeration values are given as text by name, and sets as bracketed text. Numbers are
    // written as doubles, such as 2.0.
    const QVariant left = QStringLiteral("Left");
    const QVariant bevel = QStringLiteral("Bevel");
    const QVariant sidesOnly = QStringLiteral("[Left, Right]");
    // The base for the whole family. A TXLangRungEx, for example, gets 5 instead of 2 for
    // Padding.Left from its own entry below, but keeps 2 for Margins.Left because that entry does
    // not name it.
    RegisterPropertyDefaults(&TXLangBase::staticMetaObject, {{"TabStop", false},
                                                             {"Margins.Left", 2.0},
                                                             {"Margins.Right", 2.0},
                                                             {"Padding.Left", 2.0},
                                                             {"Padding.Right", 2.0}});
    // Only the left and right sides are listed in Sides, so top and bottom are not part of the
    // default border.
    RegisterPropertyDefaults(&TXLangBlockBase::staticMetaObject, {{"Stroke.Thickness", 2.0},
                                                                  {"CornerType", bevel},
                                                                  {"Sides", sidesOnly},
                                                                  {"XRadius", 10.0},
                                                                  {"Margins.Left", 3.0},
                                                                  {"Margins.Right", 3.0},
                                                                  {"Padding.Top", 18.0}});
    RegisterPropertyDefaults(&TXLangRungSubBlock::staticMetaObject, {{"Margins.Top", 4.0}, {"Margins.Bottom", 4.0}});
    // This class gets defaults although RegisterLogicClasses does not register it as a design
    // class, as with TXLangBase and TXLangBlockBase.
    RegisterPropertyDefaults(&TXLangConditionRung::staticMetaObject, {{"Stroke.Thickness", 2.0},
                                                                      {"Sides", sidesOnly},
                                                                      {"XRadius", 10.0},
                                                                      {"Padding.Bottom", 4.0},
                                                                      {"Margins.Top", 4.0},
                                                                      {"Margins.Bottom", 4.0}});
    RegisterPropertyDefaults(&TXLangRungIF::staticMetaObject, {{"CornerType", bevel}});
    // Must equal the padding set in the constructors of TXLangRungEx and TXLangRungMet. Both use 5
    // and 20, hence the shared loop.
    for (const QMetaObject *Rung : {&TXLangRungEx::staticMetaObject, &TXLangRungMet::staticMetaObject})
        RegisterPropertyDefaults(Rung, {{"Padding.Left", 5.0}, {"Padding.Right", 20.0}});
    RegisterPropertyDefaults(&TXLangBracket::staticMetaObject,
                             {{"Align", left}, {"Padding.Right", 14.0}, {"XRadius", 8.0}, {"YRadius", 8.0}});
    RegisterPropertyDefaults(&TXLangOperator::staticMetaObject, {{"Align", left}});
    RegisterPropertyDefaults(&TXLangConstant::staticMetaObject, {{"Align", left},
                                                                 {"ClipChildren", true},
                                                                 {"CornerType", bevel},
                                                                 {"XRadius", 15.0},
                                                                 {"YRadius", 5.0}});
    for (const QMetaObject *Ref : {&TXLangPropRef::staticMetaObject, &TXLangObjRef::staticMetaObject})
        RegisterPropertyDefaults(Ref, {{"Align", left}});
    // Only constructor values belong here. The stroke kind None that TXLangRungMet::IDDoAfterNew
    // gives its method reference is set after construction and is therefore not listed.
    RegisterPropertyDefaults(&TXLangMetRef::staticMetaObject,
                             {{"Align", left}, {"Stroke.Thickness", 0.0}, {"XRadius", 8.0}, {"YRadius", 8.0}});
    // The glyphs that stand in a row of a rung.
    for (const QMetaObject *Glyph : {&TXLangLinkDir::staticMetaObject, &TXLangEqualLinkDir::staticMetaObject,
                                     &TXLangEqualDir::staticMetaObject})
        RegisterPropertyDefaults(Glyph, {{"Align", left}, {"Margins.Left", 3.0}, {"Margins.Right", 3.0}});
    // "[]" is the empty set, meaning no corner is selected.
    RegisterPropertyDefaults(&TXLangLinkValues::staticMetaObject, {{"Corners", QStringLiteral("[]")}, {"Padding.Right", 20.0}});
    RegisterPropertyDefaults(&TXLangLinkCalcBase::staticMetaObject, {{"Padding.Right", 20.0}});
}

} // namespace

void RegisterLogicClasses()
{
    RegisterSetType<TXLangBaseType>();
    RegisterSetType<TXLangMarkType>();

    // Brackets may contain brackets, which is what allows nested expressions; constants,
    // operators, property references and method references are the other operands.
    RegisterDesignClass<TXLangBracket>(Info("Bracked",
                                            {QStringLiteral("TXLangConstant"), QStringLiteral("TXLangOperator"),
                                             QStringLiteral("TXLangPropRef"), QStringLiteral("TXLangBracket"),
                                             QStringLiteral("TXLangMetRef")},
                                            kBracket));
    RegisterDesignClass<TXLangOperator>(Info("Operator", kNone, kBracket));
    // The last list names a special property as Class.Property, the same form used for the event
    // command below.
    RegisterDesignClass<TXLangConstant>(
        Info("Constant", kNone, kBracket, {QStringLiteral("TXLangConstant.ConstantValue")}));
    // The parent list names only the bracket. The result references that stand directly on a rung
    // are put there by code, in IDDoAfterNew and BuildMethod.
    RegisterDesignClass<TXLangPropRef>(Info("Property Referange", kNone, kBracket));
    RegisterDesignClass<TXLangObjRef>(Info("Object Referange", kNone));
    // A method reference can be the call of a Method Call rung or an operand in an expression.
    RegisterDesignClass<TXLangMetRef>(
        Info("Method Referange", kNone, {QStringLiteral("TXLangRungMet"), QStringLiteral("TXLangBracket")}));
    // No children are allowed by hand, because IDDoAfterNew creates the result, the glyph and the
    // bracket itself.
    RegisterDesignClass<TXLangRungEx>(Info("Equal", kNone, kRungParents));
    RegisterDesignClass<TXLangRungMet>(Info("Method Call", {QStringLiteral("TXLangRungMet")}, kRungParents));
    // The block accepts more than the branches do: sub blocks and TXValue appear here but not in
    // branchChildren.
    RegisterDesignClass<TXLangRungBlock>(
        Info("Block", {QStringLiteral("TXLangRungEx"), QStringLiteral("TXLangRungMet"), QStringLiteral("TXLangRungIF"),
                       QStringLiteral("TXLangRungLoop"), QStringLiteral("TXLangRungSubBlock"), QStringLiteral("TXLabel"),
                       QStringLiteral("TXValue")}));
    RegisterDesignClass<TXLangLinkDir>(Info("Link Direction"));
    RegisterDesignClass<TXLangEqualLinkDir>(Info("Bracked"));
    RegisterDesignClass<TXLangEqualDir>(Info("Equal Direction"));
    RegisterDesignClass<TXLangIFDir>(Info("If Direction"));
    RegisterDesignClass<TXLangLoopDir>(Info("Loop Direction"));
    RegisterDesignClass<TXLangLinkValues>(Info("Link Values", kNone));
    RegisterDesignClass<TXLangLinkValuesEx>(Info("Link Values Extended", kNone));
    RegisterDesignClass<TXLangLinkValuesIfEx>(Info("Link Values If Extended", kNone));
    // The parent list stays empty, since the command is not tied to classes of the rung language.
    RegisterDesignClass<TXEventCommad>(Info("Event Command", kNone, {}, {QStringLiteral("TXEventCommad.EventName")}));

    // Shared by the sub block and the Then and Else blocks. Sub blocks are absent, so they cannot
    // be nested in one another or placed in a branch.
    const QStringList branchChildren{QStringLiteral("TXLangRungEx"), QStringLiteral("TXLangRungMet"),
                                     QStringLiteral("TXLangRungIF"), QStringLiteral("TXLangRungLoop"),
                                     QStringLiteral("TXLabel")};
    RegisterDesignClass<TXLangRungSubBlock>(Info("Sub Block", branchChildren, {QStringLiteral("TXLangRungBlock")}));
    // Of the branches, only the Else block is listed as a child here. The Then block names If and
    // Loop as its parents in its own entry.
    RegisterDesignClass<TXLangRungIF>(Info("If", {QStringLiteral("TXLangElseBlock")}, kRungParents));
    RegisterDesignClass<TXLangRungLoop>(Info("Loop", kNone, kRungParents));
    RegisterDesignClass<TXLangThenBlock>(
        Info("Then Block", branchChildren, {QStringLiteral("TXLangRungIF"), QStringLiteral("TXLangRungLoop")}));
    // Unlike the Then block, this one does not name the loop as a parent.
    RegisterDesignClass<TXLangElseBlock>(Info("Else Block", branchChildren, {QStringLiteral("TXLangRungIF")}));
    RegisterConstructedDefaults();
}
