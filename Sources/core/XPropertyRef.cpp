/*
 * Resolves and reads property paths for references and observers, and writes incoming values into
 * the property a reference points to. IRInitialize fixes the holder and the property for the run.
 * SetValue, value links and providers all end in WriteNow by way of the dispatcher, while Value
 * uses the dispatcher only when the calling thread requires it. A failed read becomes an empty
 * text, a failed write a message for the alarm or the log.
 */
#include "XPropertyRef.h"
#include "DesignerServices.h"
#include "Dispatcher.h"
#include "DrawingHelpers.h"
#include "LogChannel.h"
#include "ObjectLookup.h"
#include "Strings.h"
#include "XAlarm.h"
#include "XValue.h"
#include <QCoreApplication>
#include <QThread>

QVariant ReadReferencedProperty(QObject *Holder, const TRttiProperty &Property)
{
    // The failure cases return an empty QString, not an invalid QVariant, so callers still receive
    // a text.
    if (!Holder || !Property.IsValid())
        return QString();
    try {
        if (Property.Kind() == TPropertyKind::pkEnumeration || Property.Kind() == TPropertyKind::pkSet)
            return GetEnumOrSetText(Holder, Property.Name());
        return Property.GetValue(Holder);
    } catch (const Exception &) {
        // Only Exception is turned into an empty text; anything else thrown passes on to the
        // caller.
        return QString();
    }
}

TRttiProperty ResolveReferencedProperty(QObject *Root, const QString &Path, QPointer<QObject> &Holder)
{
    QObject *owner = nullptr;
    const TRttiProperty property = ResolvePropertyPath(Root, Path, &owner);
    // Holder is set first and the result depends on it, so the two are either both usable or both
    // empty. For "Position.X" the holder is the object that has X, not Root.
    Holder = property.IsValid() ? owner : nullptr;
    return Holder ? property : TRttiProperty();
}

TXPropertyRef::TXPropertyRef(TComponent *AOwner) : TXFixedBase(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    InitValueIcon(this, FDsignImplObject);
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Value"));
    FDsignImplObject->IDClearNeedRebuildProperty();
}

TXPropertyRef::~TXPropertyRef()
{
    delete FDsignImplObject;
}

void TXPropertyRef::SetRefObject(TFmxObject *Value)
{
    FRefObject = Value;
    Repaint();
}

void TXPropertyRef::SetPropertyName(const QString &Value)
{
    FPropertyName = Value;
    Repaint();
}

QVariant TXPropertyRef::Value() const
{
    // The lambda fills this local by reference, which relies on Synchronize returning only after
    // the lambda ran.
    QVariant result = QString();
    const auto read = [this, &result] { result = ReadReferencedProperty(FFindObject.data(), FFindProperty); };
    // Objects of a scheme in a window live on the UI thread and change there; a copy made and run
    // on a worker thread (a server's per-request clone) is read where it lives.
    const bool onUiThread = QCoreApplication::instance() && thread() == QCoreApplication::instance()->thread();
    // Without an application object there is no UI thread to compare with, so the read happens on
    // the calling thread.
    if (onUiThread && !TDispatcher::IsUIThread())
        TDispatcher::Synchronize(this, read);
    else
        read();
    return result;
}

void TXPropertyRef::SetValue(const QVariant &Value)
{
    // The value is captured by copy. The state checks sit in WriteNow, so they judge the moment of
    // the write and not the moment of sending.
    TDispatcher::Synchronize(this, [this, Value] { WriteNow(Value); });
}

void TXPropertyRef::WriteNow(const QVariant &Value)
{
    if (IsDesigning() || IsLoading() || !IsResolved())
        return;
    try {
        FFindProperty.SetValue(FFindObject.data(), Value);
    } catch (const Exception &e) {
        // The exception ends here, so the sender never sees the refusal. A reference named Ref1
        // reports "Ref1:" followed by the message.
        const QString text = Name() + QLatin1Char(':') + e.Message();
        if (auto *alarm = qobject_cast<TXAlarm *>(FAlarmError.data()))
            alarm->SetSystemText(text);
        else
            PostLogMessageFrom(this, text, false);
    }
}

TPelmarkTypes TXPropertyRef::IDGetDesignType()
{
    return {TPelmarkType::dtDontResize, TPelmarkType::dtDontRotate, TPelmarkType::dtValueIn,
            TPelmarkType::dtLinkProvider};
}

QString TXPropertyRef::IDGetShortInfo()
{
    // A reference Ref1 to Rect1 and Width shows "Ref1.Value ->Rect1.Width". Under a design parent
    // Tag1 that has dtValueOut it shows "Tag1.Value ->Rect1.Width".
    QString source = Name();
    if (TFmxObject *parent = FindDesignParent(this))
        if (DesignTypesOf(parent).Contains(TPelmarkType::dtValueOut))
            source = parent->Name();
    return source + QStringLiteral(".Value ->") + (FRefObject ? FRefObject->Name() : QStringLiteral("?"))
        + QLatin1Char('.') + FPropertyName;
}

void TXPropertyRef::IDDoAfterNew()
{
    FitNewObjectInParent(this, Parent());
}

void TXPropertyRef::ClearReference()
{
    // Emptying the resolved pair makes IsResolved false, so later writes are dropped and reads
    // give an empty text.
    FRefObject = nullptr;
    FFindObject = nullptr;
    FFindProperty = TRttiProperty();
    FPropertyName.clear();
    Repaint();
}

bool TXPropertyRef::IDClickPropertyButton(const QString &Value)
{
    if (Value.compare(QLatin1String("RefObject"), Qt::CaseInsensitive) != 0
        && Value.compare(QLatin1String("PropertyName"), Qt::CaseInsensitive) != 0)
        return TDesignInterfaceForwarder::IDClickPropertyButton(Value);
    if (const std::optional<TPropertyPick> pick = PickReferencedProperty(this, FRefObject, FPropertyName)) {
        SetRefObject(pick->Object);
        SetPropertyName(pick->PropertyName);
        PostLogMessage(QStringLiteral("RBI"));
    }
    // Both property names are handled here whether or not something was picked; other names go to
    // the forwarder.
    return true;
}

void TXPropertyRef::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter)
{
    if (NType == TXNotificationType::ntBeforeOtherDelete && CurrObject && CurrObject == FRefObject)
        ClearReference();
}

void TXPropertyRef::Notification(TComponent *AComponent, TOperation Operation)
{
    // Only RefObject itself is compared. A holder further down the path is covered by FFindObject,
    // a QPointer that becomes null when its object is destroyed.
    if (Operation == TOperation::opRemove && AComponent && AComponent == FRefObject)
        ClearReference();
    TXFixedBase::Notification(AComponent, Operation);
}

void TXPropertyRef::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    // The first alarm offered wins; later ones, and objects that are not a TXAlarm, are ignored.
    if (!FAlarmError && qobject_cast<TXAlarm *>(Value))
        FAlarmError = Value;
}

void TXPropertyRef::IRInitialize()
{
    // The path is resolved once here, so a RefObject or PropertyName set during the run has no
    // effect on writes until the next call.
    FFindProperty = ResolveReferencedProperty(FRefObject.data(), FPropertyName, FFindObject);
}

void TXPropertyRef::IRRunLinkToValue(TFmxObject *Provider)
{
    // The value is pulled from the provider and then takes the same path as any other write. A
    // provider without the design interface is ignored.
    if (IDesignInterface *source = GetDesignInterface(Provider))
        SetValue(source->IRGetLinkToValue());
}

void TXPropertyRef::AfterPaint()
{
    TXFixedBase::AfterPaint();
    if (!IsDesigning())
        return;
    PaintStateDot(!FRefObject || FPropertyName.isEmpty(), Canvas());
    PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}
