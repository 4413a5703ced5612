/*
 * Lets logic elements point at a property or a sub-object of another object and read or write
 * through that link. The designer pickers store a target and a name. For a property reference,
 * IRInitialize turns these into a design interface and a resolved property, which GetValue,
 * SetValue and CheckChange then use; before that step a read gives an empty string and a write
 * does nothing. An object reference walks its dotted name in FindSubObject instead. The label and
 * button helpers are shared with the method reference.
 */
#include "LangReferences.h"

#include "Canvas.h"
#include "ContainerParts.h"
#include "CoreRegistries.h"
#include "DesignerServices.h"
#include "Dispatcher.h"
#include "GlyphBase.h"
#include "LangExpression.h"
#include "LangGlyphs.h"
#include "LangLinkValues.h"
#include "LangThread.h"
#include "ProgramMode.h"
#include "Text.h"
#include "Variants.h"

namespace {

// No value is expected to have this text, so the first change check always reports a change.
const QString kNeverSeen = QStringLiteral("$.!%&?*\\/=%");

// With a target named Pump and the member Value this gives "Pump . Value"; without a target just
// "?", whatever the member.
QString TargetPrefix(const TFmxObject *Target, const QString &Member)
{
    if (!Target)
        return QStringLiteral("?");
    return Target->Name() + QStringLiteral(" . ") + Member;
}

void InitReference(TXLangBase *Ref)
{
    Ref->SetSize(35, 18);
    Ref->SetTabStop(false);
    Ref->Stroke()->SetKind(TBrushKind::None);
    Ref->Fill()->SetKind(TBrushKind::None);
    Ref->SetAlign(TAlignLayout::Left);
}

// A null CurrObject never matches, so a reference without a target does not react to a
// notification that names no object.
bool IsReferenceToDelete(QObject *CurrObject, TXNotificationType NType, const QObject *Target)
{
    return CurrObject && CurrObject == Target && NType == TXNotificationType::ntBeforeOtherDelete;
}

} // namespace

TText *CreateReferenceLabel(TXLangBase *Reference, TAlphaColor Color, double X)
{
    auto *label = new TText(Reference);
    // The constructor of the reference builds the label each time, so a stored copy would come
    // back as a second label on loading.
    label->SetStored(false);
    label->SetWidth(10);
    // Lets the mouse reach the reference underneath, so that clicking its text still selects the
    // element.
    label->SetHitTest(false);
    // The text and colour first: the label is measured once, when it starts to size itself.
    label->SetColor(Color);
    label->SetText(QStringLiteral("?"));
    label->SetAutoSize(true);
    // The labels are all left aligned, and X settles which comes first: callers pass 0 for the
    // object name and 100 for the member. Alignment then moves them together.
    label->Position()->SetX(X);
    label->SetAlign(TAlignLayout::Left);
    label->SetParent(Reference);
    return label;
}

// Gives null in a running program, so callers have to allow for a missing button.
TGlyphBase *CreateReferenceButton(TXLangBase *Reference, const QStringList &HintLines, std::function<void()> Click)
{
    if (!IsDesignerProgram())
        return nullptr;
    auto *button = new TGlyphBase(Reference);
    button->SetStored(false);
    button->SetEnabled(true);
    button->Margins()->SetLeft(3);
    button->Margins()->SetRight(2);
    // The class name of the reference is the key to the image, so references of one class show the
    // same one.
    SetSharedButtonImage(button, QString::fromLatin1(Reference->metaObject()->className()));
    button->SetHitTest(true);
    button->SetHint(HintLines.join(QLatin1Char('\r')));
    button->SetShowHint(true);
    button->SetWidth(12);
    button->SetCursor(crHandPoint);
    button->SetAlign(TAlignLayout::MostLeft);
    button->SetParent(Reference);
    button->OnClick = [Click = std::move(Click)](TControl *) { Click(); };
    return button;
}

// Takes null, which is what a reference holds when it was created outside the designer.
void StopReferenceButton(TGlyphBase *Button)
{
    if (Button)
        Button->SetHitTest(false);
}

// --- TXLangPropRef

TXLangPropRef::TXLangPropRef(TComponent *AOwner) : TXLangBase(AOwner)
{
    InitReference(this);
    // Set directly, because SetPropertyName would write to a label that does not exist yet. The
    // update calls further down bring the labels in line.
    FPropertyName = QStringLiteral("Value");
    FOldValue = kNeverSeen;
    FObjNameLabel = CreateReferenceLabel(this, 0xFF000000, 0);
    FObjPropertyLabel = CreateReferenceLabel(this, 0xFF008000, 100);
    FiconButton = CreateReferenceButton(this, {QStringLiteral(" Select Property "), QStringLiteral("Referange ")},
                                        [this] { SelectProperty(); });
    UpdateObjectLabel();
    UpdatePropertyLabel();
    Realign();
    FDsignImplObject = new TDesignImplClass(this);
    Stroke()->SetColor(0xFF808080);
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("ToObject"));
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("PropertyName"));
}

TXLangPropRef::~TXLangPropRef()
{
    delete FDsignImplObject;
}

// Changes the pointer and the label but not the resolved property or the interface, which
// IRInitialize fetches.
void TXLangPropRef::SetToObject(TFmxObject *Value)
{
    FToObject = Value;
    UpdateObjectLabel();
}

void TXLangPropRef::SetPropertyName(const QString &Value)
{
    FPropertyName = Value;
    // Case does not matter here: "value" and "VALUE" also select the link value path in GetValue
    // and SetValue.
    FPropertyNameIsValue = Value.toUpper() == QLatin1String("VALUE");
    UpdatePropertyLabel();
}

void TXLangPropRef::IRAfterRun()
{
    SetCursor(crArrow);
    StopReferenceButton(FiconButton);
}

void TXLangPropRef::SelectProperty()
{
    TDesignerServices *services = DesignerServices();
    TFmxObject *scheme = PickerScheme(this);
    if (!services || !scheme)
        return;
    // Under a value link the user picks just an object, as the property is fixed to "Value";
    // elsewhere an object and a property are picked. Cancelling either dialog leaves the reference
    // as it was.
    auto *link = qobject_cast<TXLangLinkValues *>(Parent());
    FOnlyValue = link != nullptr;
    if (link) {
        TObjectListRequest request;
        request.Caption = QStringLiteral(" Select: Object Have Value");
        request.IOFilter = link->SetFilter(this);
        request.DefaultObjectName = FToObject ? FToObject->Name() : QString();
        request.BaseFMXObject = scheme;
        if (const std::optional<TObjectListResult> chosen = services->ObjectList(request)) {
            SetPropertyName(QStringLiteral("Value"));
            SetToObject(chosen->Object());
            // The target has to be set by now, since the direction follows from the kinds of the
            // objects at both ends.
            link->SetDirection();
            link->SelectReferange(this, FToObject);
            RecalcWidthBack();
        }
        return;
    }
    TObjectPropertyListRequest request;
    request.Caption = QStringLiteral(" Select: Object Property ");
    request.ShowAllPropertiesBox = true;
    request.MethodDeepLevel = 3;
    request.ExcludeComponentNames = Name();
    // A target receives a value; an operand in a bracket is only read.
    request.HideReadOnly = !qobject_cast<TXLangBracket *>(Parent());
    if (FToObject) {
        request.DefaultObjectName = FToObject->Name();
        request.DefaultPropertyName = FPropertyName;
    }
    request.BaseFMXObject = scheme;
    if (const std::optional<TPropertyPick> pick = services->ObjectPropertyList(request)) {
        SetToObject(pick->Object);
        SetPropertyName(pick->PropertyName);
        // The parent is told after both fields are set, so it sees the finished choice. A parent
        // that is not a logic element is passed over.
        if (TXLangBase *parent = AsLangElement(Parent()))
            parent->SelectReferange(this, FToObject);
        RecalcWidthBack();
    }
}

void TXLangPropRef::SetPropObserver(TXPropObserver Value)
{
    FPropObserver = Value;
    // Painting belongs to the UI thread. Called from another thread, this just stores the setting,
    // and the marker follows at the next paint.
    if (TDispatcher::IsUIThread())
        Repaint();
}

void TXLangPropRef::UpdateObjectLabel()
{
    FObjNameLabel->SetText(FToObject ? FToObject->Name() + QLatin1Char('.') : QStringLiteral("?."));
}

void TXLangPropRef::UpdatePropertyLabel()
{
    if (FPropertyName.isEmpty())
        FObjPropertyLabel->SetText(QStringLiteral("?"));
    else if (FPropertyName == QLatin1String("Value"))
        FObjPropertyLabel->SetText(QStringLiteral("V"));
    else
        FObjPropertyLabel->SetText(FPropertyName);
}

void TXLangPropRef::IRInitialize()
{
    IToObject = GetDesignInterface(FToObject);
    QObject *owner = nullptr;
    // owner receives the object that the property is read from, which need not be FToObject: for a
    // path such as "Fill.Color" it is the brush, not the control.
    FFindProp = ResolvePropertyPath(FToObject, FPropertyName, &owner);
    FFindObject = owner;
}

QVariant TXLangPropRef::GetValue()
{
    QVariant value = QString();
    // The link value of the target's design interface goes first. A target without that interface
    // is read through a property of that name, if one was resolved; with neither, the empty string
    // from above is returned.
    if (FPropertyNameIsValue && IToObject && FToObject) {
        IDesignInterface *target = IToObject;
        // value is captured by reference, so the read has to be finished when RunWhereObjectLives
        // returns.
        RunWhereObjectLives(FToObject, [&value, target] { value = target->IRGetLinkToValue(); });
    } else if (FFindProp && FFindObject) {
        QObject *owner = FFindObject;
        const TRttiProperty prop = FFindProp;
        RunWhereObjectLives(owner, [&value, owner, prop] { value = prop.GetValue(owner); });
    }
    return value;
}

// Chooses between interface and property just as GetValue does, but writes on the UI thread
// wherever the object lives. An unresolved target drops the value without an error.
void TXLangPropRef::SetValue(const QVariant &Value)
{
    if (FPropertyNameIsValue && IToObject && FToObject) {
        IDesignInterface *target = IToObject;
        // Value is captured by copy, so the write does not depend on the caller's variable still
        // being there.
        RunOnUIThread(FToObject, [target, Value] { target->IRSetLinkToValue(Value); });
    } else if (FFindProp && FFindObject) {
        QObject *owner = FFindObject;
        const TRttiProperty prop = FFindProp;
        RunOnUIThread(owner, [owner, prop, Value] { prop.SetValue(owner, Value); });
    }
}

bool TXLangPropRef::CheckChange()
{
    // Values are compared as text, so a change of type that leaves the text alike does not count.
    // Reading 5, 5, 6 from a new reference answers true, false, true.
    const QString text = VarToStr(GetValue());
    if (text == FOldValue)
        return false;
    // Storing the text uses the change up: a second check right after it answers false, so two
    // callers cannot both rely on one change.
    FOldValue = text;
    return true;
}

void TXLangPropRef::SetParentLangLinkEx(TFmxObject *Value)
{
    FParentLangLinkEx = Value;
}

QString TXLangPropRef::GetPrefixString()
{
    return TargetPrefix(FToObject, FPropertyName);
}

TPelmarkTypes TXLangPropRef::IDGetDesignType()
{
    TPelmarkTypes t{TPelmarkType::dtNotParentBound, TPelmarkType::dtDontObjectPropertyList, TPelmarkType::dtDontRotate,
                    TPelmarkType::dtDontObjectList, TPelmarkType::dtObjecInspectorDontMove};
    // Outside a bracket the reference is a fixed part of its parent, such as the end of a link,
    // and may be neither moved nor deleted. As an operand in a bracket it may.
    if (!qobject_cast<TXLangBracket *>(Parent()))
        t.Include(TPelmarkType::dtDontMove).Include(TPelmarkType::dtDontDelete);
    return t;
}

QString TXLangPropRef::IDGetShortInfo()
{
    return GetPrefixString()
        + (FPropObserver == TXPropObserver::oObserve ? QStringLiteral(" +O") : QStringLiteral(" -O"));
}

void TXLangPropRef::IDAfterChangeParent()
{
    RecalcWidthBack();
    ChildIsChangePos();
}

void TXLangPropRef::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    if (!CurrObject || CurrObject != FToObject)
        return;
    if (NType == TXNotificationType::ntAfterRename) {
        UpdateObjectLabel();
        UpdatePropertyLabel();
        RecalcWidthBack();
    } else if (IsReferenceToDelete(CurrObject, NType, FToObject)) {
        // Drops the pointer while the target still exists. The property name stays, so the label
        // then reads "?." followed by the property.
        SetToObject(nullptr);
        RecalcWidthBack();
    }
}

void TXLangPropRef::IDDoBeforeSelect()
{
    // Hidden first and shown again if allowed, because the element may have got another parent or
    // role since it was last selected.
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("PropObserver"));
    if (HasRole(TXLangBaseType::lbResultRef))
        return;
    // Climbs from the reference itself through its parents until one includes observing. The first
    // parent that is not a logic element ends the search, leaving the property hidden.
    for (TFmxObject *obj = this; obj; obj = obj->Parent()) {
        TXLangBase *lang = AsLangElement(obj);
        if (!lang)
            break;
        if (lang->IDGetDesignType().Contains(TPelmarkType::grIncludeObserver)) {
            FDsignImplObject->SetVisiblePeProperty(QStringLiteral("PropObserver"));
            break;
        }
    }
}

void TXLangPropRef::AfterPaint()
{
    TXLangBase::AfterPaint();
    // The orange marker in the top left corner shows an observed reference, and is left out while
    // designing.
    if (FPropObserver != TXPropObserver::oObserve || IsDesigning() || !Canvas())
        return;
    TBrush fill;
    fill.SetColor(0xFFFFA500);
    TStrokeBrush outline;
    const TRectF r(1, 1, 5, 5);
    Canvas()->FillRect(r, 2, 2, AllCorners, 0.8, TCornerType::Round, &fill);
    Canvas()->DrawRect(r, 2, 2, AllCorners, 0.6, TCornerType::Round, &outline);
}

// --- TXLangObjRef

TXLangObjRef::TXLangObjRef(TComponent *AOwner) : TXLangBase(AOwner)
{
    InitReference(this);
    FObjNameLabel = CreateReferenceLabel(this, 0xFF000000, 0);
    FObjPropertyLabel = CreateReferenceLabel(this, 0xFF008000, 100);
    FiconButton = CreateReferenceButton(this, {QStringLiteral(" Select Sub Object"), QStringLiteral(" Referange")},
                                        [this] { SelectSubObject(); });
    Realign();
    FDsignImplObject = new TDesignImplClass(this);
    Stroke()->SetColor(0xFF808080);
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("ToObject"));
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("PropertyName"));
}

void TXLangObjRef::IRAfterRun()
{
    SetCursor(crArrow);
    StopReferenceButton(FiconButton);
}

TXLangObjRef::~TXLangObjRef()
{
    delete FDsignImplObject;
}

// Updates pointer and label alone; FFindObject keeps its earlier result until FindSubObject runs.
void TXLangObjRef::SetToObject(TFmxObject *Value)
{
    FToObject = Value;
    FObjNameLabel->SetText(Value ? Value->Name() + QLatin1Char('.') : QStringLiteral("?."));
}

void TXLangObjRef::SetPropertyName(const QString &Value)
{
    FPropertyName = Value;
    FObjPropertyLabel->SetText(Value.isEmpty() ? QStringLiteral("?") : Value);
}

void TXLangObjRef::SelectSubObject()
{
    TDesignerServices *services = DesignerServices();
    TObjectObjectListRequest request;
    request.BaseFMXObject = PickerScheme(this);
    if (!services || !request.BaseFMXObject)
        return;
    // Limits the list to the sub-object types named here, so plain values such as numbers or texts
    // are not offered.
    request.MethodTypeFilter = QStringLiteral("TBitmap;TBrush;TStrokeBrush");
    request.MethodDeepLevel = 4;
    if (const std::optional<TPropertyPick> pick = services->ObjectObjectList(request)) {
        SetToObject(pick->Object);
        SetPropertyName(pick->PropertyName);
        RecalcWidthBack();
    }
}

// Names that are not object-valued leave the search where it is, so a path with a misspelt
// middle part still finds what its other parts name.
void TXLangObjRef::FindSubObject()
{
    // Without a target or a name FFindObject is left as it was, not cleared.
    if (!FToObject || FPropertyName.isEmpty())
        return;
    // Starts at the target and goes one object deeper for each part that fits. "Fill.Bitmap" goes
    // to the brush and then to its bitmap; with "Fill.Bitmpa" the search stays at the brush, and
    // that is the result.
    QObject *found = FToObject;
    const QStringList parts = FPropertyName.split(QLatin1Char('.'));
    for (const QString &part : parts) {
        // Empty parts, as in "Fill..Bitmap", are skipped. Once a property has given a null object
        // the remaining parts are skipped too, and the result is null.
        if (part.isEmpty() || !found)
            continue;
        const TRttiProperty prop = GetRttiProperty(found, part);
        if (prop && prop.IsObject())
            found = prop.GetObject(found);
    }
    FFindObject = found;
}

QString TXLangObjRef::GetPrefixString()
{
    return TargetPrefix(FToObject, FPropertyName);
}

// Unlike a property reference, this one has the same limits under every parent, and it may not be
// copied by itself either.
TPelmarkTypes TXLangObjRef::IDGetDesignType()
{
    return {TPelmarkType::dtNotParentBound, TPelmarkType::dtDontMove,       TPelmarkType::dtDontObjectPropertyList,
            TPelmarkType::dtDontRotate,     TPelmarkType::dtDontObjectList, TPelmarkType::dtDontCopy,
            TPelmarkType::dtDontDelete,     TPelmarkType::dtObjecInspectorDontMove};
}

QString TXLangObjRef::IDGetShortInfo()
{
    // Without a target the text begins with the dot, where GetPrefixString would give "?".
    return (FToObject ? FToObject->Name() : QString()) + QLatin1Char('.') + FPropertyName;
}

void TXLangObjRef::IDAfterChangeParent()
{
    RecalcWidthBack();
    ChildIsChangePos();
}

void TXLangObjRef::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    if (!CurrObject || CurrObject != FToObject)
        return;
    if (NType == TXNotificationType::ntAfterRename) {
        // The target is unchanged; setting it again takes its new name into the label, and the
        // width is then fitted to the new text.
        SetToObject(FToObject);
        RecalcWidthBack();
    } else if (IsReferenceToDelete(CurrObject, NType, FToObject)) {
        SetToObject(nullptr);
        RecalcWidthBack();
    }
}
