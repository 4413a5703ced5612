/*
 * Passes reads and writes of one value on to a published property of another object. Two pairs of
 * fields share the work: FRefObject and FPropertyName hold what the designer chose, and
 * IRInitialize resolves them into FFindObject and FFindProperty, which Value and WriteNow use at
 * run time. SetValue drops unwanted writes and hands the others to WriteNow through the
 * dispatcher. ClearReference empties both pairs when the referenced object goes away.
 */
#include "XRTag.h"
#include "DesignerServices.h"
#include "Dispatcher.h"
#include "DrawingHelpers.h"
#include "LogChannel.h"
#include "NumberFormat.h"
#include "ObjectLookup.h"
#include "Strings.h"
#include "XPropertyRef.h"

#include <QCoreApplication>

TXRTag::TXRTag(TComponent *AOwner) : TXCommTagBase(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    SetSize(20, 20);
    SetHitTest(true);
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Value"));
    FDsignImplObject->IDClearNeedRebuildProperty();
    FDsignImplObject->IRSetIcon(this);
}

TXRTag::~TXRTag()
{
    delete FDsignImplObject;
}

// Changes the chosen reference only: Value and SetValue go on using what the last IRInitialize
// resolved.
void TXRTag::SetRefObject(TFmxObject *Value)
{
    FRefObject = Value;
    Repaint();
}

void TXRTag::SetPropertyName(const QString &Value)
{
    FPropertyName = Value;
    Repaint();
}

QVariant TXRTag::Value() const
{
    // The guarded pointer turns null when its object is destroyed, so a deleted target reads as
    // unassigned.
    QPointer<QObject> Holder = FFindObject;
    if (!Holder || !FFindProperty.IsValid())
        return QVariant();
    QVariant Result;
    const auto Read = [&] { Result = ReadReferencedProperty(Holder.data(), FFindProperty); };
    // An object of a scheme in a window lives on the UI thread and changes there.
    const bool LivesOnUiThread = QCoreApplication::instance() && Holder->thread() == QCoreApplication::instance()->thread();
    if (LivesOnUiThread && !TDispatcher::IsUIThread())
        TDispatcher::Synchronize(this, Read);
    else
        Read();
    return Result;
}

void TXRTag::SetValue(const QVariant &Value)
{
    if (IsDesigning() || IsLoading() || !IsResolved())
        return;
    TDispatcher::Synchronize(this, [this, Value] { WriteNow(Value); });
}

void TXRTag::WriteNow(const QVariant &Value)
{
    // Asked again because the target may have gone between SetValue's check and this call on the
    // UI thread.
    if (!IsResolved())
        return;
    QVariant Written = Value;
    // Numbers travel as text (recipe files, network peers): "." reads in every locale.
    if (FFindProperty.Kind() == TPropertyKind::pkFloat && Value.metaType().id() == QMetaType::QString) {
        double Number = 0;
        // The text "12.5" becomes the number 12.5; a text that is no number is passed on
        // unchanged, for the property to accept or refuse.
        if (TryValueTextToFloat(Value.toString(), Number))
            Written = Number;
    }
    FFindProperty.SetValue(FFindObject.data(), Written);
}

TPelmarkTypes TXRTag::IDGetDesignType()
{
    return {TPelmarkType::dtDontResize, TPelmarkType::dtDontObjectPropertyList, TPelmarkType::dtDontRotate,
            TPelmarkType::dtDontObjectList};
}

QString TXRTag::IDGetShortInfo()
{
    return Name() + QStringLiteral(".Value <~> ") + (FRefObject ? FRefObject->Name() : QStringLiteral("?"))
        + QLatin1Char('.') + FPropertyName;
}

void TXRTag::IDDoAfterNew()
{
    FitNewObjectInParent(this, Parent());
}

bool TXRTag::IDClickPropertyButton(const QString &Value)
{
    // Both buttons open the same picker, as one pick sets object and property together. A
    // cancelled pick changes nothing but still counts as handled.
    if (Value.compare(QLatin1String("RefObject"), Qt::CaseInsensitive) != 0
        && Value.compare(QLatin1String("PropertyName"), Qt::CaseInsensitive) != 0)
        return false;
    if (const std::optional<TPropertyPick> Pick = PickReferencedProperty(this, FRefObject, FPropertyName)) {
        SetRefObject(Pick->Object);
        SetPropertyName(Pick->PropertyName);
    }
    return true;
}

void TXRTag::ClearReference()
{
    // Emptying the resolved pair makes IsResolved false, so later writes are ignored.
    FRefObject = nullptr;
    FFindObject = nullptr;
    FFindProperty = TRttiProperty();
    FPropertyName.clear();
    Repaint();
}

void TXRTag::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    // Without the test for null, a null CurrObject would equal an empty FRefObject and wipe the
    // property name.
    if (NType == TXNotificationType::ntBeforeOtherDelete && CurrObject && CurrObject == FRefObject)
        ClearReference();
}

void TXRTag::Notification(TComponent *AComponent, TOperation Operation)
{
    if (Operation == TOperation::opRemove && AComponent && AComponent == FRefObject)
        ClearReference();
    TXCommTagBase::Notification(AComponent, Operation);
}

void TXRTag::IRInitialize()
{
    FFindProperty = ResolveReferencedProperty(FRefObject.data(), FPropertyName, FFindObject);
}

void TXRTag::IRRunLinkToValue(TFmxObject *Provider)
{
    if (IDesignInterface *Source = GetDesignInterface(Provider))
        SetValue(Source->IRGetLinkToValue());
}

void TXRTag::AfterPaint()
{
    TXCommTagBase::AfterPaint();
    if (!IsDesigning())
        return;
    PaintStateDot(!FRefObject || FPropertyName.isEmpty(), Canvas());
    PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}
