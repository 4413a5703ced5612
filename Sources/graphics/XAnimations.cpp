/*
 * Turns writes of a Boolean into starts and stops of four engine animations, and answers the
 * designer for them. A write goes to WriteValue, which stores the value and acts on it only when
 * the object is not being read; IRAfterRun writes the stored value again, between two hooks that
 * the path and frame-strip classes use. The end of a run comes back through the OnFinish handler.
 * InitAnimation has to run in each constructor before anything that uses FAnimation or the design
 * data.
 */
#include "XAnimations.h"
#include "Bitmap.h"
#include "DesignerServices.h"
#include "ObjectLookup.h"
#include "PathData.h"
#include "ProgramMode.h"
#include "ReferenceTree.h"
#include "Strings.h"
#include "Variants.h"

namespace {

const QString kAnimateObject = QStringLiteral("AnimateObject");
const QString kPropertyName = QStringLiteral("PropertyName");

bool IsName(const QString &Value, const QString &Name)
{
    return Value.compare(Name, Qt::CaseInsensitive) == 0;
}

// A 3D parent is recognised by its control base's name, so the 2D objects need not know the 3D
// library.
bool IsControl3D(const QObject *Obj)
{
    // Walks from the object's own class up through its bases, so descendants of TControl3D match
    // too; a null object skips the loop and gives false.
    for (const QMetaObject *cls = Obj ? Obj->metaObject() : nullptr; cls; cls = cls->superClass())
        if (qstrcmp(cls->className(), "TControl3D") == 0)
            return true;
    return false;
}

// The new-object settings every animation object shares.
void SetNewTiming(TeAnimation *Animation)
{
    Animation->SetDuration(3);
    Animation->SetDelay(0.6);
}

} // namespace

// --- TXAnimationSwitch -----------------------------------------------------------------------

void TXAnimationSwitch::InitAnimation(TeAnimation *Animation)
{
    FAnimation = Animation;
    // The runner shows no inspector: it keeps the row lists empty.
    if (IsDesignerProgram())
        InitDesign(Animation, {QStringLiteral("Value")}, {kAnimateObject});
    else
        InitDesign(Animation, {});
    // InitDesign has to come first: until it has run, the design data used here is a null pointer.
    IDGetDesignImplementObject()->IRSetIcon(Animation);
    // The handler captures the switch part of the same object. Assigning another handler to
    // OnFinish would cut off the child links and OnEnd.
    Animation->OnFinish = [this](TeAnimation *) { RunEndLinks(); };
}

TPelmarkTypes TXAnimationSwitch::IDGetDesignType()
{
    return {TPelmarkType::dtDontResize, TPelmarkType::dtDontRotate, TPelmarkType::dtValueIn};
}

bool TXAnimationSwitch::StoreValue(bool Value)
{
    // Stored before the reading test, because IRAfterRun takes the value from here when the write
    // itself was not acted on.
    FValue = Value;
    return !FAnimation->IsLoading() && !FAnimation->InState(TComponentStateFlag::csReading);
}

void TXAnimationSwitch::WriteValue(bool Value)
{
    // The new value is not compared with the old one: writing True twice calls Start twice, and
    // False calls Stop even when nothing runs.
    if (!StoreValue(Value))
        return;
    if (Value)
        FAnimation->Start();
    else
        FAnimation->Stop();
}

void TXAnimationSwitch::IRAfterRun()
{
    FAnimation->SetVisible(false);
    // The order matters: the path object shifts its target before a run can begin, and the frame
    // strip receives its linked bitmap afterwards. Both hooks run for a stored False as well.
    // WriteValue is virtual, so the path object's own version is used here.
    BeforeRunValue();
    WriteValue(FValue);
    AfterRunValue();
}

void TXAnimationSwitch::IRSetLinkToValue(const QVariant &value)
{
    WriteValue(VarToBool(value));
}

QVariant TXAnimationSwitch::IRGetLinkToValue()
{
    // Running and FValue can differ: nothing here resets FValue when a run ends, so a link may
    // read False while Value is still True.
    return FAnimation->Running();
}

void TXAnimationSwitch::ShowAnimateObjectRow(TXFAnimateObjectOptions Value)
{
    if (!FAnimation->IsDesigning())
        return;
    if (Value == TXFAnimateObjectOptions::aoAnimateObject)
        IDGetDesignImplementObject()->SetVisiblePeProperty(kAnimateObject);
    else
        IDGetDesignImplementObject()->SetInvisiblePeProperty(kAnimateObject);
}

void TXAnimationSwitch::RunEndLinks()
{
    if (FAnimation->IsDesigning())
        return;
    IDGetDesignImplementObject()->AllLinkValueRun(FAnimation);
    FOnEnd.Fire();
}

// --- TXFloatAnimation ------------------------------------------------------------------------

TXFloatAnimation::TXFloatAnimation(TComponent *AOwner) : TeFloatAnimation(AOwner)
{
    // Enabled is off from construction here, while the other three classes turn it off in
    // IDDoAfterNew.
    SetEnabled(false);
    InitAnimation(this);
}

void TXFloatAnimation::Start()
{
    // WriteValue reaches this override through its TeAnimation pointer, so writing True in the
    // designer stores the value but starts nothing.
    if (!IsDesigning())
        TeFloatAnimation::Start();
}

void TXFloatAnimation::SetAnimateObjectOptions(TXFAnimateObjectOptions Value)
{
    TeFloatAnimation::SetAnimateObjectOptions(Value);
    ShowAnimateObjectRow(Value);
}

bool TXFloatAnimation::IDClickPropertyButton(const QString &Value)
{
    if (!IsName(Value, kAnimateObject) && !IsName(Value, kPropertyName))
        return false;
    // Both rows open the same picker, because one choice sets the object and the property name
    // together.
    ShowReferangeObject(QStringLiteral("Single;Variant"));
    return true;
}

void TXFloatAnimation::IDDoAfterNew()
{
    // The parent has to be assigned by now, as it decides the path. With no parent, or one of
    // neither kind, PropertyName stays as it was.
    TFmxObject *parent = Parent();
    if (IsControl3D(parent))
        SetPropertyName(QStringLiteral("RotationAngle.Y"));
    else if (qobject_cast<TControl *>(parent))
        SetPropertyName(QStringLiteral("RotationAngle"));
    SetStartValue(0);
    SetStopValue(360);
    SetNewTiming(this);
}

void TXFloatAnimation::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    // An AnimateObject left over from an earlier setting is not listed while the options select
    // something else.
    if (AnimateObjectOptions() == TXFAnimateObjectOptions::aoAnimateObject)
        AddReferenceTreeItem(kAnimateObject, AnimateObject(), this, Value);
}

// --- TXColorAnimation ------------------------------------------------------------------------

TXColorAnimation::TXColorAnimation(TComponent *AOwner) : TeColorAnimation(AOwner)
{
    InitAnimation(this);
}

void TXColorAnimation::Start()
{
    if (!IsDesigning())
        TeColorAnimation::Start();
}

void TXColorAnimation::SetAnimateObjectOptions(TXFAnimateObjectOptions Value)
{
    TeColorAnimation::SetAnimateObjectOptions(Value);
    ShowAnimateObjectRow(Value);
}

bool TXColorAnimation::IDClickPropertyButton(const QString &Value)
{
    if (!IsName(Value, kAnimateObject) && !IsName(Value, kPropertyName))
        return false;
    ShowReferangeObject(QStringLiteral("TAlphaColor;Variant"));
    return true;
}

void TXColorAnimation::IDDoAfterNew()
{
    SetNewTiming(this);
    SetPropertyName(QStringLiteral("Fill.Color"));
    // Between these two, InterpolateColor at T = 0.5 gives 0xFF7F4000: red 0 + 127, green 128 -
    // 64, blue 0, alpha unchanged.
    SetStartValue(0xFF008000);
    SetStopValue(0xFFFF0000);
    SetEnabled(false);
}

// --- TXPathAnimation -------------------------------------------------------------------------

TXPathAnimation::TXPathAnimation(TComponent *AOwner) : TePathAnimation(AOwner)
{
    InitAnimation(this);
}

void TXPathAnimation::WriteValue(bool Value)
{
    if (!StoreValue(Value))
        return;
    // Tested before the pause, so that False calls Stop on a paused animation too.
    if (!Value) {
        Stop();
        return;
    }
    if (Pause())
        return;
    // The geometry is copied at each start, so a change to the linked path shows at the next True.
    // Without a link, Path() keeps the data it has.
    if (TXPath *link = FLinkPathObj) {
        Path()->SetData(link->Data()->Data());
        // A run ends when its animated object turns invisible, so a hidden target is shown before
        // Start is reached.
        if (auto *moved = qobject_cast<TControl *>(AnimateObject()); moved && !moved->Visible())
            moved->SetVisible(true);
    }
    Start();
}

void TXPathAnimation::Start()
{
    if (!IsDesigning())
        TePathAnimation::Start();
}

void TXPathAnimation::SetAnimateObjectOptions(TXFAnimateObjectOptions Value)
{
    TePathAnimation::SetAnimateObjectOptions(Value);
    ShowAnimateObjectRow(Value);
}

bool TXPathAnimation::IDClickPropertyButton(const QString &Value)
{
    if (!IsName(Value, kAnimateObject))
        return false;
    // Without designer services the click still counts as handled, and AnimateObject is left
    // alone.
    TDesignerServices *services = DesignerServices();
    if (!services)
        return true;
    TObjectListRequest request;
    request.Caption = QStringLiteral(" Select: Object Have Value");
    if (TFmxObject *current = AnimateObject())
        request.DefaultObjectName = current->Name();
    request.BaseFMXObject = GetSchemeControl(this);
    // An empty result, or one without an object, keeps the present AnimateObject.
    if (const std::optional<TObjectListResult> chosen = services->ObjectList(request); chosen && chosen->Object())
        SetAnimateObject(chosen->Object());
    return true;
}

void TXPathAnimation::IDDoAfterNew()
{
    SetNewTiming(this);
    SetEnabled(false);
}

// Once the link is dropped, a later True skips the copy and runs on the data last put into Path().
void TXPathAnimation::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter)
{
    Q_UNUSED(Parameter)
    if (NType == TXNotificationType::ntBeforeOtherDelete && CurrObject && CurrObject == FLinkPathObj.data())
        FLinkPathObj = nullptr;
}

void TXPathAnimation::BeforeRunValue()
{
    // The shift is relative: with an offset of (10, 5) a target at (100, 40) goes to (110, 45),
    // and a second call would move it again.
    if (auto *moved = qobject_cast<TControl *>(AnimateObject()))
        moved->Position()->SetPoint(moved->Position()->Point() + TPointF(OffsetX(), OffsetY()));
}

// --- TXBitmapListlAnimation ------------------------------------------------------------------

TXBitmapListlAnimation::TXBitmapListlAnimation(TComponent *AOwner) : TeBitmapListAnimation(AOwner)
{
    InitAnimation(this);
    // Both setters follow InitAnimation because the row update dereferences FAnimation and the
    // design data.
    SetAnimateSourceOptions(TXFAnimateSourceOptions::soInternal);
    SetAnimateObjectOptions(TXFAnimateObjectOptions::aoParent);
    // A new object shows the row of its own strip; the runner keeps no rows.
    if (IsDesignerProgram()) {
        IDGetDesignImplementObject()->SetInvisiblePeProperty(QStringLiteral("SourceImage"));
        // Clears the rebuild request again after the row change, so a new object starts without
        // one, as InitDesign leaves it.
        IDGetDesignImplementObject()->IDClearNeedRebuildProperty();
    }
}

void TXBitmapListlAnimation::SetAnimateSourceOptions(TXFAnimateSourceOptions Value)
{
    FAnimateSourceOptions = Value;
    // Each write clears the source not chosen, even when the option does not change. Switching to
    // external and back therefore leaves an empty 0 x 0 strip, not the former one.
    const bool external = Value == TXFAnimateSourceOptions::aoExternal;
    if (external)
        Bitmap()->SetSize(0, 0);
    else
        FSourceImage = nullptr;
    if (!IsDesigning())
        return;
    TDesignImplClass *design = IDGetDesignImplementObject();
    const QString shown = external ? QStringLiteral("SourceImage") : QStringLiteral("Bitmap");
    const QString hidden = external ? QStringLiteral("Bitmap") : QStringLiteral("SourceImage");
    design->SetVisiblePeProperty(shown);
    design->SetInvisiblePeProperty(hidden);
}

void TXBitmapListlAnimation::Start()
{
    if (!IsDesigning())
        TeBitmapListAnimation::Start();
}

void TXBitmapListlAnimation::SetAnimateObjectOptions(TXFAnimateObjectOptions Value)
{
    TeBitmapListAnimation::SetAnimateObjectOptions(Value);
    ShowAnimateObjectRow(Value);
}

bool TXBitmapListlAnimation::IDClickPropertyButton(const QString &Value)
{
    if (!IsName(Value, kAnimateObject) && !IsName(Value, kPropertyName))
        return false;
    TDesignerServices *services = DesignerServices();
    if (!services)
        return true;
    TObjectObjectListRequest request;
    request.MethodTypeFilter = QStringLiteral("TBitmap");
    request.MethodDeepLevel = 4;
    if (TFmxObject *current = AnimateObject())
        request.DefaultObjectName = current->Name();
    else if (TFmxObject *parent = Parent())
        request.DefaultObjectName = parent->Name();
    request.BaseFMXObject = GetSchemeControl(this);
    // Object and property name change together; an empty pick, or one without an object, leaves
    // both as they were.
    if (const std::optional<TPropertyPick> pick = services->ObjectObjectList(request); pick && pick->Object) {
        SetAnimateObject(pick->Object);
        SetPropertyName(pick->PropertyName);
    }
    return true;
}

void TXBitmapListlAnimation::IDDoAfterNew()
{
    SetNewTiming(this);
    SetPropertyName(QStringLiteral("Bitmap"));
    SetEnabled(false);
}

// AnimateSourceOptions is not changed here: it can stay aoExternal with no SourceImage, and
// AfterRunValue then hands over nothing.
void TXBitmapListlAnimation::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter)
{
    Q_UNUSED(Parameter)
    if (NType == TXNotificationType::ntBeforeOtherDelete && CurrObject && CurrObject == FSourceImage.data())
        FSourceImage = nullptr;
}

void TXBitmapListlAnimation::AfterRunValue()
{
    // This class hands the bitmap over only at the run start, so a SourceImage assigned later is
    // not picked up by writing Value.
    if (TXImage *source = FSourceImage)
        SetAnimationBitmapRef(source->Bitmap());
}
