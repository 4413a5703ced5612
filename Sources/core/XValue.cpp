/*
 * Implements three scheme icons, each of which owns a design helper created in its constructor.
 * Values move through the design interface: a link asks its provider for a value and hands it to
 * its target, and a TXValue at either end reads or stores its field directly. The link and the
 * reference hold a guarded pointer to another object, set by the property grid or the object
 * picker and cleared when that object is about to be deleted. Their setters repaint because
 * AfterPaint shows in design state whether the pointer is set.
 */
#include "XValue.h"
#include "DesignerServices.h"
#include "DrawingHelpers.h"
#include "LogChannel.h"
#include "ObjectLookup.h"
#include "Strings.h"
#include "ValueConversion.h"
#include "Variants.h"

void InitValueIcon(TControl *Obj, TDesignImplClass *DesignImpl)
{
    Obj->SetHitTest(true);
    DesignImpl->DeferIcon(Obj);
}

namespace {

// Lets the short infos name an unset object without a null check at each call.
QString NameOrQuestionMark(const QObject *Obj)
{
    return Obj ? Obj->objectName() : QStringLiteral("?");
}

} // namespace

// --- TXValue

TXValue::TXValue(TComponent *AOwner) : TXFixedBase(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    InitValueIcon(this, FDsignImplObject);
    SetTabStop(false);
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
}

TXValue::~TXValue()
{
    // The helper is held by a raw pointer and belongs to this object alone, so it is deleted here;
    // the other two classes do the same.
    delete FDsignImplObject;
}

void TXValue::SetValue(const QVariant &Value)
{
    // Typing is for design state only. Values arriving through IRSetLinkToValue bypass this setter
    // and are stored as they come in either state.
    if (!IsDesigning()) {
        FValue = Value;
        return;
    }
    try {
        // The type is guessed from the value first, and the conversion to it may still throw. The
        // assignment happens only after a successful conversion, so the handler starts from the
        // old FValue and overwrites it with the raw input.
        FValue = ConvertToValueType(Value, DetectValueType(Value));
    } catch (const Exception &) {
        // A text that looks typed but does not read as its type stays the text it was.
        FValue = Value;
    }
}

QString TXValue::IDGetShortInfo()
{
    return VarToStr(FValue) + QLatin1Char(':') + VarTypeName(FValue);
}

// --- TXLinkToValue

TXLinkToValue::TXLinkToValue(TComponent *AOwner) : TXFixedBase(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    InitValueIcon(this, FDsignImplObject);
    SetPaddingSides({5, 0, 0, 0});
    SetTabStop(false);
}

TXLinkToValue::~TXLinkToValue()
{
    delete FDsignImplObject;
}

void TXLinkToValue::SetToObject(TFmxObject *Value)
{
    // The repaint refreshes the state dot, which depends on whether a target is set.
    FToObject = Value;
    Repaint();
}

TPelmarkTypes TXLinkToValue::IDGetDesignType()
{
    return {TPelmarkType::dtDontResize, TPelmarkType::dtDontObjectPropertyList, TPelmarkType::dtDontRotate,
            TPelmarkType::dtValueOut, TPelmarkType::dtLinkProvider};
}

QString TXLinkToValue::IDGetShortInfo()
{
    TFmxObject *provider = FindDesignParent(this);
    if (!provider)
        return QStringLiteral("?");
    return provider->Name() + QStringLiteral(".Value ->") + NameOrQuestionMark(FToObject) + QStringLiteral(".Value ");
}

void TXLinkToValue::IDDoAfterNew()
{
    FitNewObjectInParent(this, Parent());
}

bool TXLinkToValue::IDClickPropertyButton(const QString &Value)
{
    // Other property names go to the inherited handler. For ToObject the answer is true even if
    // the picker cannot open or nothing is chosen; the target then stays as it was.
    if (Value.compare(QLatin1String("ToObject"), Qt::CaseInsensitive) != 0)
        return TDesignInterfaceForwarder::IDClickPropertyButton(Value);
    TDesignerServices *services = DesignerServices();
    TObjectListRequest request;
    request.BaseFMXObject = PickerScheme(this);
    if (!services || !request.BaseFMXObject)
        return true;
    request.Caption = QStringLiteral(" Select: Object Have Value");
    request.IOFilter = QStringLiteral(".IO.I.");
    // Hands the picker the current target's name as its default, or an empty name when there is
    // none.
    request.DefaultObjectName = FToObject ? FToObject->Name() : QString();
    if (const std::optional<TObjectListResult> chosen = services->ObjectList(request))
        SetToObject(chosen->Object());
    return true;
}

void TXLinkToValue::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter)
{
    // The target must be dropped before it is gone. The check on CurrObject keeps a notification
    // without an object from matching an unset target, since null would equal null.
    if (NType == TXNotificationType::ntBeforeOtherDelete && CurrObject && CurrObject == FToObject)
        SetToObject(nullptr);
}

void TXLinkToValue::IRRunLinkToValue(TFmxObject *Provider)
{
    // Both ends are looked up on every run, so a target that was changed or cleared since the last
    // run is respected. The value goes across without conversion.
    IDesignInterface *source = GetDesignInterface(Provider);
    IDesignInterface *target = GetDesignInterface(FToObject.data());
    if (!source || !target)
        return;
    target->IRSetLinkToValue(source->IRGetLinkToValue());
}

void TXLinkToValue::AfterPaint()
{
    // The inherited painting comes first, so the dot and the markers lie on top of it. A running
    // project gets neither.
    TXFixedBase::AfterPaint();
    if (!IsDesigning())
        return;
    PaintStateDot(!FToObject, Canvas());
    PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}

// --- TXObjectRef

TXObjectRef::TXObjectRef(TComponent *AOwner) : TXFixedBase(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    InitValueIcon(this, FDsignImplObject);
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Value"));
    FDsignImplObject->IDClearNeedRebuildProperty();
}

TXObjectRef::~TXObjectRef()
{
    delete FDsignImplObject;
}

void TXObjectRef::SetRefObject(TFmxObject *Value)
{
    FRefObject = Value;
    Repaint();
}

TPelmarkTypes TXObjectRef::IDGetDesignType()
{
    return {TPelmarkType::dtDontResize, TPelmarkType::dtDontObjectPropertyList, TPelmarkType::dtDontObjectMethodList,
            TPelmarkType::dtDontRotate, TPelmarkType::dtDontObjectList};
}

QString TXObjectRef::IDGetShortInfo()
{
    return Name() + QStringLiteral("->") + NameOrQuestionMark(FRefObject);
}

void TXObjectRef::IDDoAfterNew()
{
    FitNewObjectInParent(this, Parent());
}

bool TXObjectRef::IDClickPropertyButton(const QString &Value)
{
    // Works like the ToObject button of TXLinkToValue, but sets no IOFilter on the request, so the
    // choice is not narrowed to objects with a value.
    if (Value.compare(QLatin1String("RefObject"), Qt::CaseInsensitive) != 0)
        return TDesignInterfaceForwarder::IDClickPropertyButton(Value);
    TDesignerServices *services = DesignerServices();
    TObjectListRequest request;
    request.BaseFMXObject = PickerScheme(this);
    if (!services || !request.BaseFMXObject)
        return true;
    request.Caption = QStringLiteral(" Select: Referange Object.");
    request.DefaultObjectName = FRefObject ? FRefObject->Name() : QString();
    if (const std::optional<TObjectListResult> chosen = services->ObjectList(request)) {
        SetRefObject(chosen->Object());
        // Posted only after a choice was made; a cancelled picker leaves no message.
        PostLogMessage(QStringLiteral("ROI"));
    }
    return true;
}

void TXObjectRef::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter)
{
    // As in TXLinkToValue, the null check keeps an empty notification from matching an unset
    // reference.
    if (NType == TXNotificationType::ntBeforeOtherDelete && CurrObject && CurrObject == FRefObject)
        SetRefObject(nullptr);
}

void TXObjectRef::AfterPaint()
{
    TXFixedBase::AfterPaint();
    if (!IsDesigning())
        return;
    PaintStateDot(!FRefObject, Canvas());
    PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}
