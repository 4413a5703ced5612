/*
 * Carries values between objects while a project runs, either by copying one value between two
 * references or by evaluating an expression into a result. In preparation, IRInitialize enters a
 * link into the lists of the objects it reads from, and those entries decide which objects can set
 * it off. A plain link then reads the object it is handed and writes to the opposite side; a
 * calculating link evaluates its brackets, in the caller's thread or in a pool task, and has to
 * see its tasks end before it is destroyed. Run-time failures go to the link's alarm as text. The
 * IDDoAfterNew methods build the starting elements, whose order matters because references and
 * brackets are recognised by position.
 */
#include "LangLinkValues.h"
#include "StopWaits.h"
#include <algorithm>

#include "CoreRegistries.h"
#include "Dispatcher.h"
#include "LangExpression.h"
#include "LangGlyphs.h"
#include "LangReferences.h"
#include "LangThread.h"
#include "LinkList.h"
#include "ObjectLookup.h"
#include "ObjectNaming.h"
#include "Variants.h"
#include "ReferenceTree.h"
#include "XAlarm.h"

namespace {

const TPelmarkTypes kLinkDesignTypes{
    TPelmarkType::dtDontObjectPropertyList, TPelmarkType::dtDontRotate, TPelmarkType::dtDontObjectList,
    TPelmarkType::dtObjecInspectorDontMove, TPelmarkType::grHideT,      TPelmarkType::grHideL,
    TPelmarkType::grHideB,                  TPelmarkType::grHideLT,     TPelmarkType::grHideRT,
    TPelmarkType::grHideLB,                 TPelmarkType::grHideRB};

void ReportToAlarm(TXLangBase *Link, TXAlarm *Alarm, const QString &Text)
{
    // Without an alarm, or while designing or loading, the message is dropped silently. Otherwise
    // the link's name leads the text, so a link L1 reporting "Overflow" shows "L1:Overflow".
    if (Link->IsDesigning() || Link->IsLoading() || !Alarm)
        return;
    Alarm->SetSystemText(Link->Name() + QLatin1Char(':') + Text);
}

void NameInScheme(TXLangBase *Link, TComponent *Obj)
{
    // Naming is optional: a null scheme skips it and an exception is swallowed, so building a
    // template goes on with an unnamed element.
    try {
        if (TComponent *scheme = GetSchemeControl(Link))
            Obj->SetName(MakeUniqueObjectName(scheme, QString::fromLatin1(Obj->metaObject()->className())));
    } catch (const Exception &) {
        // Outside a scheme the element keeps no name.
    }
}

// The green look of links; plain under the simple look.
void SetLinkFill(TXLangBase *Element, bool Bracket)
{
    if (RungSimple())
        Element->Fill()->SetKind(TBrushKind::Solid);
    else if (Bracket)
        Element->Fill()->SetLinearGradient(0xFFF5F5F5, 0xFF7BC708, 1, 1, 0, 0, 0, 1);
    else
        Element->Fill()->SetLinearGradient(0xFFF5F5F5, 0xFF7BC708, 1, 1, 0, 1, 0, 0);
}

void RunStartLook(TXLangBase *Link)
{
    Link->SetShowExpands(false);
    // Visibility in the run comes from RunVisible, which the templates here set to false, so a
    // newly created link disappears at run start unless that is changed.
    Link->SetVisible(Link->RunVisible());
    Link->SetShowHint(true);
}

QString ClassNameOf(const QObject *Obj)
{
    return Obj ? QString::fromLatin1(Obj->metaObject()->className()) : QString();
}

TDesignImplClass *DesignImplOf(QObject *Obj)
{
    IDesignInterface *design = GetDesignInterface(Obj);
    return design ? design->IDGetDesignImplementObject() : nullptr;
}

} // namespace

// --- TXLangLinkValues

TXLangLinkValues::TXLangLinkValues(TComponent *AOwner) : TXLangBase(AOwner)
{
    SetWidth(130);
    SetTabStop(false);
    SetCorners({});
    Padding()->SetRight(20);
    FDsignImplObject = new TDesignImplClass(this);
    // The minimum size is taken from the current size, so this has to follow SetWidth(130); a
    // later change of width does not move the minimum.
    FDsignImplObject->SetMinSize(QSizeF(Width(), Height()));
}

TXLangLinkValues::~TXLangLinkValues()
{
    delete FDsignImplObject;
    FDsignImplObject = nullptr;
}

void TXLangLinkValues::DoAddObject(TFmxObject *AObject)
{
    TXLangBase::DoAddObject(AObject);
    // The slots fill in order of arrival: the first reference becomes side A, the second side B,
    // and further ones are ignored. The direction rules depend on this order, because ldRight
    // means from A to B.
    if (auto *ref = qobject_cast<TXLangPropRef *>(AObject)) {
        if (!FFirstReferangeObject)
            FFirstReferangeObject = ref;
        else if (!FSecondReferanceObject)
            FSecondReferanceObject = ref;
    } else if (auto *glyph = qobject_cast<TXLangLinkDir *>(AObject); glyph && !FLinkDirection) {
        FLinkDirection = glyph;
    }
}

QString TXLangLinkValues::MakeValueIOFilter(bool IValue, bool OValue)
{
    if (IValue && OValue)
        return QStringLiteral("IO");
    if (IValue)
        return QStringLiteral("I");
    if (OValue)
        return QStringLiteral("O");
    return {};
}

QString TXLangLinkValues::ValueIOKind(const QObject *Obj)
{
    // An empty result stands for an object without a design interface as well as for one that
    // offers neither input nor output.
    if (!GetDesignInterface(Obj))
        return {};
    const TPelmarkTypes types = DesignTypesOf(Obj);
    return MakeValueIOFilter(types.Contains(TPelmarkType::dtValueIn), types.Contains(TPelmarkType::dtValueOut));
}

QString TXLangLinkValues::SetFilter(TXLangPropRef *SenderRef)
{
    // The filter for one side is derived from what the opposite side can do. If the other object
    // only gives a value ("O"), this side must accept one, so ".I.IO." is returned. The dots
    // delimit the entries, so a search for ".O." does not match inside ".IO.".
    TXLangPropRef *other = SenderRef == FFirstReferangeObject ? FSecondReferanceObject : FFirstReferangeObject;
    TFmxObject *otherObject = other ? other->ToObject() : nullptr;
    if (!otherObject)
        return QStringLiteral(".IO.I.O.");
    const QString kind = ValueIOKind(otherObject);
    if (kind == QLatin1String("IO"))
        return QStringLiteral(".IO.I.O.");
    // An opposite side that has neither kind falls through both tests below and yields an empty
    // filter, unlike an unassigned one, which permits all three kinds.
    if (kind == QLatin1String("O"))
        return QStringLiteral(".I.IO.");
    if (kind == QLatin1String("I"))
        return QStringLiteral(".O.IO.");
    return {};
}

void TXLangLinkValues::SetDirection()
{
    if (!FFirstReferangeObject || !FSecondReferanceObject || !FLinkDirection)
        return;
    TFmxObject *objA = FFirstReferangeObject->ToObject();
    TFmxObject *objB = FSecondReferanceObject->ToObject();
    if (!objA || !objB)
        return;
    const QString kindA = ValueIOKind(objA);
    const QString kindB = ValueIOKind(objB);
    const auto is = [](const QString &Kind, const char *Text) { return Kind == QLatin1String(Text); };
    // Stays unset when no rule applies, so the glyph keeps the direction it has. With A as "IO"
    // and B as "I", the second rule applies and the link points right; with A as "IO" and B as
    // "O", the third makes it point left.
    std::optional<TXLinkDirection> direction;
    if (is(kindA, "IO") && is(kindB, "IO"))
        direction = TXLinkDirection::ldLeftRight;
    if (is(kindA, "O") || is(kindB, "I"))
        direction = TXLinkDirection::ldRight;
    if (is(kindA, "I") || is(kindB, "O"))
        direction = TXLinkDirection::ldLeft;
    if (direction)
        FLinkDirection->SetLinkDirection(*direction);
}

void TXLangLinkValues::SelectReferange(TFmxObject *, TFmxObject *)
{
    if (!FFirstReferangeObject || !FSecondReferanceObject)
        return;
    TFmxObject *objA = FFirstReferangeObject->ToObject();
    TFmxObject *objB = FSecondReferanceObject->ToObject();
    if (!objA || !objB)
        return;
    // Both objects are told about each other, A first, and one without a design interface is
    // skipped without stopping the other call.
    if (IDesignInterface *design = GetDesignInterface(objA))
        design->IDCreateLink(objB);
    if (IDesignInterface *design = GetDesignInterface(objB))
        design->IDCreateLink(objA);
}

void TXLangLinkValues::DoLangError(const QString &Text)
{
    ReportToAlarm(this, FAlarmError, Text);
}

TPelmarkTypes TXLangLinkValues::IDGetDesignType()
{
    return kLinkDesignTypes;
}

void TXLangLinkValues::IDDoAfterNew()
{
    SetRunVisible(false);
    // The parent is set in the order left reference, glyph, right reference, because DoAddObject
    // assigns sides A and B by arrival; swapping the two references would reverse the meaning of
    // the arrow.
    auto *left = new TXLangPropRef(Owner());
    left->Margins()->SetLeft(1);
    left->SetParent(this);
    NameInScheme(this, left);
    auto *glyph = new TXLangLinkDir(Owner());
    glyph->SetWidth(20);
    glyph->SetCursor(crHandPoint);
    glyph->SetParent(this);
    NameInScheme(this, glyph);
    auto *right = new TXLangPropRef(Owner());
    right->Margins()->SetLeft(1);
    right->SetParent(this);
    NameInScheme(this, right);
    SetLinkFill(this, false);
    Realign();
}

void TXLangLinkValues::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    // The link does not own the alarm, so the pointer is dropped before the alarm is deleted;
    // otherwise the next error report would use a dead object.
    if (NType == TXNotificationType::ntBeforeOtherDelete && CurrObject && CurrObject == FAlarmError)
        FAlarmError = nullptr;
}

void TXLangLinkValues::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("AlarmError"), FAlarmError, this, Value);
}

void TXLangLinkValues::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    // An alarm already chosen for this link is kept. If Value is not a TXAlarm the cast gives null
    // and the field stays empty.
    if (!FAlarmError)
        FAlarmError = qobject_cast<TXAlarm *>(Value);
}

void TXLangLinkValues::IRInitialize()
{
    SetCursor(crArrow);
    TXLangPropRef *a = FFirstReferangeObject;
    TXLangPropRef *b = FSecondReferanceObject;
    TFmxObject *objA = a ? a->ToObject() : nullptr;
    TFmxObject *objB = b ? b->ToObject() : nullptr;
    // A link with one side unassigned joins no list at all.
    if (!objA || !objB)
        return;
    // A link that has no direction glyph is treated as two-way.
    const TXLinkDirection direction = FLinkDirection ? FLinkDirection->LinkDirection() : TXLinkDirection::ldLeftRight;
    // The link joins the list of the object it reads from; a list holds it once however often
    // the run is prepared, and nothing empties it when another object is prepared after the link.
    const auto join = [this](TXLangPropRef *Ref, TFmxObject *From, TFmxObject *To) {
        TDesignImplClass *impl = DesignImplOf(From);
        if (!impl)
            return;
        // The tag is set before the link enters the list, so the reference already knows its
        // target when the list can be used.
        Ref->SetTagObject(To);
        impl->LinkToValueObjects().Join(this);
        GetDesignInterface(From)->IRSetLinkToObject(To);
    };
    // The tests exclude the opposite direction instead of naming the wanted one, so a two-way link
    // passes both: ldRight joins only A's list, ldLeft only B's, and ldLeftRight both.
    if (direction != TXLinkDirection::ldLeft)
        join(a, objA, objB);
    if (direction != TXLinkDirection::ldRight)
        join(b, objB, objA);
}

void TXLangLinkValues::IRAfterRun()
{
    RunStartLook(this);
}

void TXLangLinkValues::IRRunLinkToValue(TFmxObject *Value)
{
    TXLangPropRef *a = FFirstReferangeObject;
    TXLangPropRef *b = FSecondReferanceObject;
    // Value is the object to read from. The stored direction is not consulted here; it has taken
    // effect through the lists joined in IRInitialize.
    if (Remark() || !Value || !a || !b)
        return;
    SetMarks({TXLangMarkType::mtMarkRung});
    IDesignInterface *source = GetDesignInterface(Value);
    if (!source) {
        DoLangError(ClassNameOf(Value));
        return;
    }
    QVariant value;
    // The read runs where the source object lives and fills a local by reference, so it has to be
    // complete before the copy below uses the value.
    RunWhereObjectLives(Value, [&value, source] { value = source->IRGetLinkToValue(); });
    // The source is compared with A first, so when both references point to the same object the
    // value goes through reference B. An object that matches neither side is read but copied
    // nowhere.
    if (Value == a->ToObject())
        CopyTo(b->ToObject(), b, value);
    else if (Value == b->ToObject())
        CopyTo(a->ToObject(), a, value);
}

void TXLangLinkValues::CopyTo(TFmxObject *Target, TXLangPropRef *TargetRef, const QVariant &Value)
{
    IDesignInterface *target = GetDesignInterface(Target);
    if (!target) {
        DoLangError(ClassNameOf(Target));
        return;
    }
    try {
        RunWhereObjectLives(Target, [target, Value] { target->IRSetLinkToValue(Value); });
    } catch (const EThreadStopping &) {
        throw;
    } catch (const Exception &e) {
        DoLangError(e.Message());
    }
    // The hint belongs to a visual element, so it is touched only from the UI thread; values
    // copied on other threads leave it unchanged.
    if (Visible() && TDispatcher::IsUIThread())
        TargetRef->SetHint(VarToStr(Value));
}

void TXLangLinkValues::AfterPaint()
{
    TXLangBase::AfterPaint();
    DrawRungMovePoint();
}

// --- TXLangLinkCalcBase

TXLangLinkCalcBase::TXLangLinkCalcBase(TComponent *AOwner, double Width, bool Conditional)
    : TXLangCalcBase(AOwner), FConditional(Conditional)
{
    SetWidth(Width);
    Padding()->SetRight(20);
    FDsignImplObject = new TDesignImplClass(this);
    FDsignImplObject->SetMinSize(QSizeF(Width, 20));
}

TXLangLinkCalcBase::~TXLangLinkCalcBase()
{
    // Pool tasks hold a plain pointer to this object, so all of them have to end before the design
    // helper and the members they use are destroyed.
    StopRun();
    WaitForStop(this, {[this] { return TasksEnded(); }, {}, {}});
    delete FDsignImplObject;
    FDsignImplObject = nullptr;
}

void TXLangLinkCalcBase::Run()
{
    if (Remark())
        return;
    ClearAllMarks();
    SetMarks({TXLangMarkType::mtMarkRung});
    // Without the task option the caller waits for the whole calculation, and neither lock is
    // taken.
    if (!FUseTask) {
        Evaluate();
        return;
    }
    std::lock_guard guard(m_taskLock);
    // Finished tasks are removed at each start, so the list does not grow with the number of runs.
    m_tasks.removeIf([](const TTask &Task) { return Task.Finished(); });
    m_tasks.append(TThreadPool::Default().Run([this] {
        // Runs that follow each other quickly each get a task of their own, but this lock lets
        // only one evaluate at a time, since they share the same brackets and marks.
        std::lock_guard evaluation(m_evalLock);
        Evaluate();
    }));
}

void TXLangLinkCalcBase::Evaluate()
{
    // The stop flag of the previous evaluation is cleared first, so that it does not carry over
    // into this one.
    if (FConditional)
        SetConditionStopCalc(false);
    // Nobody waits for a task evaluation either, so its failure goes to the alarm as well.
    try {
        CalcValueRecursive();
    } catch (const EThreadStopping &) {
        throw;
    } catch (const Exception &e) {
        DoLangError(e.Message());
    }
}

void TXLangLinkCalcBase::IRClose()
{
    StopRun();
    AwaitStop(this, {[this] { return TasksEnded(); }, {}, {}});
}

bool TXLangLinkCalcBase::TasksEnded()
{
    std::lock_guard guard(m_taskLock);
    // An empty list counts as ended, so a link that never used a task closes without waiting.
    return std::all_of(m_tasks.begin(), m_tasks.end(), [](const TTask &Task) { return Task.Finished(); });
}

bool TXLangLinkCalcBase::WaitForTask(std::chrono::milliseconds Timeout)
{
    QList<TTask> tasks;
    {
        // The list is copied so that the lock is not held during the wait, which would block Run
        // and TasksEnded. Tasks started after this point are not waited for.
        std::lock_guard guard(m_taskLock);
        tasks = m_tasks;
    }
    for (const TTask &task : tasks) {
        try {
            // A negative timeout waits without limit. Otherwise the limit applies to each task
            // separately, so two tasks with 100 ms each can take nearly 200 ms in total, and the
            // first one that exceeds it ends the wait with false.
            if (Timeout.count() < 0)
                task.Wait();
            else if (!task.Wait(Timeout))
                return false;
        } catch (const std::exception &) {
            // The evaluation reported its own failure; only a shutdown comes through here.
        }
    }
    return true;
}

void TXLangLinkCalcBase::DoLangError(const QString &Text)
{
    ReportToAlarm(this, FAlarmError, Text);
}

TPelmarkTypes TXLangLinkCalcBase::IDGetDesignType()
{
    // Works on a copy, because the base set is a shared constant that the plain links return as it
    // is.
    TPelmarkTypes types = kLinkDesignTypes;
    return types.Include(TPelmarkType::grIncludeObserver);
}

void TXLangLinkCalcBase::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    if (NType == TXNotificationType::ntBeforeOtherDelete && CurrObject && CurrObject == FAlarmError)
        FAlarmError = nullptr;
}

void TXLangLinkCalcBase::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("AlarmError"), FAlarmError, this, Value);
}

void TXLangLinkCalcBase::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    if (!FAlarmError)
        FAlarmError = qobject_cast<TXAlarm *>(Value);
}

void TXLangLinkCalcBase::IRInitialize()
{
    SetCursor(crArrow);
    // Without a first reference there is nowhere to put a result, so the link joins no list.
    if (!FirstReferangeObject())
        return;
    QList<TFmxObject *> elements;
    GetEnumObjectListFromBase(this, elements, true);
    // The flag follows the position in the element list: it turns on at the link's own condition
    // bracket and off at its main bracket. Brackets nested deeper do not change it, so their
    // references count with the outer bracket.
    bool inCondition = false;
    for (TFmxObject *element : elements) {
        if (auto *bracket = qobject_cast<TXLangBracket *>(element); bracket && FConditional && bracket->Parent() == this) {
            if (bracket->HasRole(TXLangBaseType::lbCondBracked))
                inCondition = true;
            if (bracket->HasRole(TXLangBaseType::lbMainBracked))
                inCondition = false;
        }
        auto *ref = qobject_cast<TXLangPropRef *>(element);
        // A reference placed directly in the link, such as the result, has no bracket as its
        // parent and is skipped, so writing the result does not set the link off through it.
        if (!ref || !ref->ToObject() || !qobject_cast<TXLangBracket *>(ref->Parent()))
            continue;
        // In a conditional link only references in the condition join; with the starting elements,
        // the first reference joins and the one in the main bracket is merely read during
        // evaluation.
        if (FConditional && !inCondition)
            continue;
        TDesignImplClass *impl = DesignImplOf(ref->ToObject());
        if (!impl)
            continue;
        // An observed reference goes into the observer list, whatever its property, and gets its
        // way back to this link before it joins. Other references enter the object's own list only
        // for the property "Value", in upper or lower case; any other property joins nothing.
        if (ref->PropObserver() == TXLangPropRef::TXPropObserver::oObserve) {
            ref->SetParentLangLinkEx(this);
            if (TXLinkList *observed = ObservedList())
                observed->Join(ref);
        } else if (ref->PropertyName().compare(QLatin1String("Value"), Qt::CaseInsensitive) == 0) {
            impl->LinkToValueObjects().Join(this);
        }
    }
}

void TXLangLinkCalcBase::IRAfterRun()
{
    RunStartLook(this);
}

void TXLangLinkCalcBase::AfterPaint()
{
    TXLangCalcBase::AfterPaint();
    DrawRungMovePoint();
}

void TXLangLinkCalcBase::AddTemplateElement(TXLangBase *Element)
{
    NameInScheme(this, Element);
    // Only brackets get the link colours; references, operators and constants keep the fill they
    // were created with.
    if (qobject_cast<TXLangBracket *>(Element))
        SetLinkFill(Element, true);
}

// --- the two extended links

TXLangLinkValuesEx::TXLangLinkValuesEx(TComponent *AOwner) : TXLangLinkCalcBase(AOwner, 150, false) {}

void TXLangLinkValuesEx::IDDoAfterNew()
{
    SetRunVisible(false);
    auto *result = new TXLangPropRef(Owner());
    // The role is set before the parent, so the link can already see it when the element arrives;
    // the main bracket below follows the same order.
    result->SetLangBaseTypes({TXLangBaseType::lbResultRef});
    result->SetParent(this);
    AddTemplateElement(result);
    auto *glyph = new TXLangEqualLinkDir(Owner());
    glyph->SetHitTest(false);
    glyph->SetParent(this);
    AddTemplateElement(glyph);
    auto *bracket = new TXLangBracket(Owner());
    bracket->SetWidth(60);
    bracket->SetLangBaseTypes({TXLangBaseType::lbMainBracked});
    bracket->SetParent(this);
    AddTemplateElement(bracket);
    auto *source = new TXLangPropRef(Owner());
    source->SetAlign(TAlignLayout::Left);
    source->SetParent(bracket);
    AddTemplateElement(source);
    SetLinkFill(this, false);
    Realign();
}

TXLangLinkValuesIfEx::TXLangLinkValuesIfEx(TComponent *AOwner) : TXLangLinkCalcBase(AOwner, 320, true) {}

void TXLangLinkValuesIfEx::IDDoAfterNew()
{
    SetRunVisible(false);
    auto *result = new TXLangPropRef(Owner());
    result->SetLangBaseTypes({TXLangBaseType::lbResultRef});
    result->SetParent(this);
    AddTemplateElement(result);

    auto *ifGlyph = new TXLangIFDir(Owner());
    ifGlyph->SetHitTest(false);
    ifGlyph->SetAlign(TAlignLayout::Left);
    ifGlyph->Margins()->SetTop(1);
    ifGlyph->Margins()->SetBottom(1);
    ifGlyph->SetParent(this);
    AddTemplateElement(ifGlyph);

    // The condition bracket has to come before the main bracket, since IRInitialize recognises the
    // condition's references by this sequence.
    auto *condition = new TXLangBracket(Owner());
    condition->SetWidth(120);
    condition->SetLangBaseTypes({TXLangBaseType::lbCondBracked});
    condition->SetParent(this);
    AddTemplateElement(condition);
    auto *conditionSource = new TXLangPropRef(Owner());
    conditionSource->SetParent(condition);
    AddTemplateElement(conditionSource);
    // The operator sits between its operands because a bracket folds from left to right: the
    // source becomes the running result, the operator is set as pending, and "A" then arrives as
    // its right side.
    auto *startsWith = new TXLangOperator(Owner());
    startsWith->SetMathOperation(TXMathOperations::moStartWith);
    startsWith->SetParent(condition);
    AddTemplateElement(startsWith);
    auto *prefix = new TXLangConstant(Owner());
    prefix->SetWidth(100);
    // A new constant starts as vNumber, so the type is changed first and the text "A" is never
    // held as a number.
    prefix->SetValueType(TXValueType::vString);
    prefix->SetConstantValue(QStringLiteral("A"));
    prefix->SetAlign(TAlignLayout::Left);
    prefix->Fill()->SetKind(TBrushKind::None);
    prefix->SetParent(condition);
    AddTemplateElement(prefix);

    auto *glyph = new TXLangEqualLinkDir(Owner());
    glyph->SetParent(this);
    AddTemplateElement(glyph);

    auto *value = new TXLangBracket(Owner());
    value->SetWidth(75);
    value->SetLangBaseTypes({TXLangBaseType::lbMainBracked});
    value->SetParent(this);
    AddTemplateElement(value);
    // Here the operator comes before the reference, so it is already pending when the bracket's
    // only operand arrives.
    auto *justNumber = new TXLangOperator(Owner());
    justNumber->SetMathOperation(TXMathOperations::boJustNumber);
    justNumber->SetParent(value);
    AddTemplateElement(justNumber);
    auto *valueSource = new TXLangPropRef(Owner());
    valueSource->SetAlign(TAlignLayout::Left);
    valueSource->SetParent(value);
    AddTemplateElement(valueSource);

    SetLinkFill(this, false);
    RecalcWidthBack();
}
