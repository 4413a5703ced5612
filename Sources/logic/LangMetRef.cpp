/*
 * Shows a method call as "object.method" in the scheme and performs it at run time. In the
 * designer the picker stores the object and the method name, looks the method up and fits the
 * child brackets to its parameters. At run start IRInitialize repeats the lookup and collects the
 * brackets; CalcMethod then takes their results as arguments, makes the call and keeps a
 * function's result. CalcMethod therefore needs IRInitialize first, since the bracket list it
 * counts is filled nowhere else.
 */
#include "LangMetRef.h"

#include "DesignerServices.h"
#include "GlyphBase.h"
#include "LangExpression.h"
#include "LangReferences.h"
#include "LangRungs.h"
#include "LangThread.h"
#include "LogChannel.h"
#include "ObjectLookup.h"
#include "ObjectNaming.h"
#include "PublishedMethod.h"
#include "Text.h"
#include "Variants.h"
#include "GuardedPtr.h"

TXLangMetRef::TXLangMetRef(TComponent *AOwner) : TXLangBase(AOwner)
{
    SetAlign(TAlignLayout::Left);
    SetSize(35, 18);
    SetTabStop(false);
    Fill()->SetKind(TBrushKind::None);
    Stroke()->SetThickness(0);
    SetXRadius(8);
    SetYRadius(8);
    FObjNameLabel = CreateReferenceLabel(this, 0xFF000000, 0);
    FObjMethodLabel = CreateReferenceLabel(this, 0xFF008000, 100);
    FObjNameLabel->SetText(QStringLiteral("?."));
    FiconButton = CreateReferenceButton(
        this, {QStringLiteral(" Select Method "), QStringLiteral("\"procedure\" or \"function\""), QStringLiteral(" Referange")},
        [this] { SelectMethod(); });
    // The button is null outside the designer, see CreateReferenceButton.
    if (FiconButton)
        FiconButton->SetVisible(true);
    Realign();
    FDsignImplObject = new TDesignImplClass(this);
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("ToObject"));
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("MethodName"));
}

TXLangMetRef::~TXLangMetRef()
{
    delete FDsignImplObject;
}

// A null object resets the label to "?." but keeps FMethodName, so the name is still there when
// another object is set. Nothing is looked up here; FMethod changes in FindMethod.
void TXLangMetRef::SetToObject(TFmxObject *Value)
{
    FToObject = Value;
    FObjNameLabel->SetText(Value ? Value->Name() + QLatin1Char('.') : QStringLiteral("?."));
    if (Value)
        SetMethodName(FMethodName);
}

void TXLangMetRef::SetMethodName(const QString &Value)
{
    FMethodName = Value;
    FObjMethodLabel->SetText(Value.isEmpty() ? QStringLiteral("?") : Value);
}

bool TXLangMetRef::FindMethod()
{
    if (!FToObject || FMethodName.isEmpty())
        return false;
    const QList<QMetaMethod> candidates = FindPublishedMethods(FToObject->metaObject(), FMethodName);
    for (const QMetaMethod &m : candidates) {
        // The first candidate spelled exactly alike wins: "start" does not find "Start", and among
        // overloads the order of the list decides.
        if (QString::fromLatin1(m.name()) == FMethodName) {
            FMethod = m;
            return true;
        }
    }
    return false;
}

bool TXLangMetRef::MethodIsFunction() const
{
    return FMethod.isValid() && FMethod.returnType() != QMetaType::Void;
}

void TXLangMetRef::CalcMethod()
{
    TGuardedPtr<TFmxObject> target = FToObject;
    if (!target || !FMethod.isValid())
        throw Exception(QLatin1Char('"') + FMethodName + QStringLiteral("\" Method Not Defined "));
    // Checked before any argument is read, so two brackets for a method with three parameters
    // raise without a call.
    if (ParamBrackeds.size() != FMethod.parameterCount())
        throw Exception(QString::fromLatin1(FMethod.name()) + QStringLiteral(" Parameters Count Different"));
    QVariantList args;
    // A null entry still takes its place, as the text "0", so the arguments after it keep their
    // positions.
    for (const TGuardedPtr<TXLangBracket> &b : ParamBrackeds)
        args.append(b ? b->ResultValue() : QVariant(QStringLiteral("0")));
    QVariant result;
    const QMetaMethod method = FMethod;
    // result and args are captured by reference and result is read right below, so this relies on
    // RunProgramCall returning after the call has ended.
    RunProgramCall(target, [&result, target, method, &args] { result = InvokeMethod(target, method, args); });
    // A procedure leaves the earlier ResultValue and hint as they were. For a function the hint
    // holds the value and, after a line break, its type name.
    if (MethodIsFunction()) {
        SetResultValue(result);
        SetHintText(VarToStr(result) + QLatin1Char('\r') + VarTypeName(result));
    }
}

QString TXLangMetRef::GetPrefixString()
{
    if (!FToObject)
        return QStringLiteral("?");
    return FToObject->Name() + QLatin1Char('.') + FMethodName;
}

TPelmarkTypes TXLangMetRef::IDGetDesignType()
{
    TPelmarkTypes t{TPelmarkType::dtNotParentBound, TPelmarkType::dtDontObjectPropertyList, TPelmarkType::dtDontRotate,
                    TPelmarkType::dtDontObjectList, TPelmarkType::dtObjecInspectorDontMove};
    // The class is tested by name, so this string has to follow if the rung class is ever renamed.
    if (Parent() && Parent()->inherits("TXLangRungMet"))
        t.Include(TPelmarkType::dtDontDelete);
    return t;
}

void TXLangMetRef::IDAfterChangeParent()
{
    RecalcWidthBack();
    ChildIsChangePos();
}

void TXLangMetRef::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    if (!CurrObject || CurrObject != FToObject)
        return;
    if (NType == TXNotificationType::ntAfterRename) {
        // Setting the same object again rebuilds the label from its new name.
        SetToObject(FToObject);
        RecalcWidthBack();
    } else if (NType == TXNotificationType::ntBeforeOtherDelete) {
        SetToObject(nullptr);
        RecalcWidthBack();
    }
}

void TXLangMetRef::IRInitialize()
{
    // A failed lookup is not reported here; if no method was ever found, CalcMethod raises when it
    // is reached.
    FindMethod();
    // Collected afresh at every run start, so a second run does not count its brackets twice.
    ParamBrackeds.clear();
    // Control order becomes argument order, which is why MatchParamBrackets sorts the controls by
    // X. Of several property references the last one is kept.
    for (int i = 0; i < ControlsCount(); ++i) {
        TControl *c = Controls(i);
        if (auto *bracket = qobject_cast<TXLangBracket *>(c))
            ParamBrackeds.append(bracket);
        else if (auto *ref = qobject_cast<TXLangPropRef *>(c))
            FResultPropRef = ref;
    }
}

void TXLangMetRef::IRAfterRun()
{
    SetCursor(crArrow);
    StopReferenceButton(FiconButton);
    SetShowHint(true);
}

void TXLangMetRef::SelectMethod()
{
    TDesignerServices *services = DesignerServices();
    TObjectMethodListRequest request;
    request.BaseFMXObject = PickerScheme(this);
    if (!services || !request.BaseFMXObject)
        return;
    const bool operand = qobject_cast<TXLangBracket *>(Parent()) != nullptr;
    request.FuncInlude = true;
    request.ProcInclude = !operand;
    request.ParameterInclude = !operand;
    if (FToObject) {
        request.DefaultObjectName = FToObject->Name();
        request.DefaultMethodName = FMethodName;
    }
    request.ExcludeNameFilter = Parent() ? Parent()->Name() : QString();
    const std::optional<TMethodPick> pick = services->ObjectMethodList(request);
    if (!pick)
        return;
    SetToObject(pick->Object);
    SetMethodName(pick->MethodName);
    RecalcWidthBack();
    // The lookup has to come before the next two steps: MatchParamBrackets takes its parameter
    // count from the method found here.
    FindMethod();
    if (auto *rung = qobject_cast<TXLangRungMet *>(Parent()))
        rung->BuildMethod(this);
    MatchParamBrackets();
}

void TXLangMetRef::MatchParamBrackets()
{
    const int p = MethodParameterCount();
    // Collected into a list of their own first, because freeing a bracket changes the child list
    // being walked.
    QList<TXLangBracket *> brackets;
    for (TFmxObject *child : ChildList())
        if (auto *b = qobject_cast<TXLangBracket *>(child))
            brackets.append(b);
    // Freed from the end, so the leading arguments keep their contents: with three brackets and
    // one parameter the third goes, then the second.
    while (brackets.size() > p)
        delete brackets.takeLast();
    TComponent *scheme = nullptr;
    try {
        scheme = GetSchemeControl(this);
    } catch (const Exception &) {
        // Outside a scheme the new brackets stay unnamed.
    }
    auto nameNew = [scheme](TComponent *Obj, const char *ClassName) {
        if (scheme)
            Obj->SetName(MakeUniqueObjectName(scheme, QString::fromLatin1(ClassName)));
    };
    // Starts at the number of brackets already there: one bracket and three parameters add two.
    for (qsizetype i = brackets.size(); i < p; ++i) {
        auto *bracket = new TXLangBracket(this);
        bracket->SetWidth(60);
        bracket->SetLangBaseTypes({});
        bracket->SetParent(this);
        nameNew(bracket, "TXLangBracket");
        auto *ref = new TXLangPropRef(this);
        ref->SetParent(bracket);
        nameNew(ref, "TXLangPropRef");
    }
    Realign();
    // Puts the controls in left to right order, the order in which IRInitialize collects the
    // arguments.
    ReOrderControlsByPosition(this, QStringLiteral("X"));
    RecalcWidthBack();
    PostLogMessage(QStringLiteral("ROI"));
}
