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

namespace {

const QStringList kNone{QStringLiteral("<No>")};
const QStringList kRungParents{QStringLiteral("TXLangRungBlock"), QStringLiteral("TXLangRungSubBlock"),
                               QStringLiteral("TXLangThenBlock"), QStringLiteral("TXLangElseBlock")};
const QStringList kBracket{QStringLiteral("TXLangBracket")};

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

} // namespace

void RegisterLogicClasses()
{
    RegisterSetType<TXLangBaseType>();
    RegisterSetType<TXLangMarkType>();

    RegisterDesignClass<TXLangBracket>(Info("Bracked",
                                            {QStringLiteral("TXLangConstant"), QStringLiteral("TXLangOperator"),
                                             QStringLiteral("TXLangPropRef"), QStringLiteral("TXLangBracket"),
                                             QStringLiteral("TXLangMetRef")},
                                            kBracket));
    RegisterDesignClass<TXLangOperator>(Info("Operator", kNone, kBracket));
    RegisterDesignClass<TXLangConstant>(
        Info("Constant", kNone, kBracket, {QStringLiteral("TXLangConstant.ConstantValue")}));
    RegisterDesignClass<TXLangPropRef>(Info("Property Referange", kNone, kBracket));
    RegisterDesignClass<TXLangObjRef>(Info("Object Referange", kNone));
    RegisterDesignClass<TXLangMetRef>(
        Info("Method Referange", kNone, {QStringLiteral("TXLangRungMet"), QStringLiteral("TXLangBracket")}));
    RegisterDesignClass<TXLangRungEx>(Info("Equal", kNone, kRungParents));
    RegisterDesignClass<TXLangRungMet>(Info("Method Call", {QStringLiteral("TXLangRungMet")}, kRungParents));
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
    RegisterDesignClass<TXEventCommad>(Info("Event Command", kNone, {}, {QStringLiteral("TXEventCommad.EventName")}));

    const QStringList branchChildren{QStringLiteral("TXLangRungEx"), QStringLiteral("TXLangRungMet"),
                                     QStringLiteral("TXLangRungIF"), QStringLiteral("TXLangRungLoop"),
                                     QStringLiteral("TXLabel")};
    RegisterDesignClass<TXLangRungSubBlock>(Info("Sub Block", branchChildren, {QStringLiteral("TXLangRungBlock")}));
    RegisterDesignClass<TXLangRungIF>(Info("If", {QStringLiteral("TXLangElseBlock")}, kRungParents));
    RegisterDesignClass<TXLangRungLoop>(Info("Loop", kNone, kRungParents));
    RegisterDesignClass<TXLangThenBlock>(
        Info("Then Block", branchChildren, {QStringLiteral("TXLangRungIF"), QStringLiteral("TXLangRungLoop")}));
    RegisterDesignClass<TXLangElseBlock>(Info("Else Block", branchChildren, {QStringLiteral("TXLangRungIF")}));
}
