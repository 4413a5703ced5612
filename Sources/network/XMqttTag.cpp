/*
 * Holds the topic, the current value and the last received text, and moves values two ways. A
 * run-time write is stored and the tag is handed to the parent client; a payload is stored and,
 * when its text is new, passed on to links and events. Both paths leave the lock scope before
 * calling out, because Value and Topic take the same non-recursive mutex and a reader called from
 * there would block itself.
 */
#include "XMqttTag.h"
#include "Strings.h"
#include "DrawingHelpers.h"
#include "Variants.h"
#include "XMqttClient.h"

TXMqttTag::TXMqttTag(TComponent *AOwner) : TXCommTagBase(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    SetHitTest(true);
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Value"));
    FDsignImplObject->IDClearNeedRebuildProperty();
    FDsignImplObject->IRSetIcon(this);
}

TXMqttTag::~TXMqttTag()
{
    delete FDsignImplObject;
}

QString TXMqttTag::Topic() const
{
    std::lock_guard Guard(FValueLock);
    return FTopic;
}

void TXMqttTag::SetTopic(const QString &Value)
{
    std::lock_guard Guard(FValueLock);
    FTopic = Value.trimmed();
}

QVariant TXMqttTag::Value() const
{
    std::lock_guard Guard(FValueLock);
    return FValue;
}

void TXMqttTag::SetValue(const QVariant &Value)
{
    {
        std::lock_guard Guard(FValueLock);
        FValue = Value;
    }
    if (IsLoading() || IsDesigning())
        return;
    if (auto *Client = qobject_cast<TXProtocolMqttComunicator *>(Parent()))
        Client->ToDevice(this);
}

void TXMqttTag::SetValueFromDevice(const QString &Payload)
{
    {
        std::lock_guard Guard(FValueLock);
        // Replaced even when the text repeats, while FOldValue ignores local writes. After
        // receiving "5" and writing "7" here, another "5" puts Value back to "5" but runs no links
        // or events.
        FValue = Payload;
        // An unassigned previous value counts as the empty text.
        if (VarToStr(FOldValue) == Payload)
            return;
        FOldValue = Payload;
    }
    FDsignImplObject->AllLinkValueRun(this);
    FOnReadValue.Fire();
    FOnChangeValue.Fire();
}

TPelmarkTypes TXMqttTag::IDGetDesignType()
{
    return {TPelmarkType::dtDontResize, TPelmarkType::dtDontRotate, TPelmarkType::dtValueIn, TPelmarkType::dtValueOut};
}

QString TXMqttTag::IDGetShortInfo()
{
    QString Text = Topic();
    Text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + Text + QLatin1Char('"');
}

void TXMqttTag::AfterPaint()
{
    TXCommTagBase::AfterPaint();
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}
