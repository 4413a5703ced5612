/*
 * Holds a name and a value under one lock, so that one thread may fill the value while another
 * reads it, and shows the pair as a hint outside designing. Clear goes through SetValue, so the
 * hint follows it too.
 */
#include "XHParam.h"
#include "DrawingHelpers.h"
#include "Strings.h"
#include "Position.h"
#include "Variants.h"

TXHParam::TXHParam(TComponent *AOwner) : TXTagBase(AOwner), FDsignImplObject(new TDesignImplClass(this))
{
    FDsignImplObject->IRSetIcon(this);
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
}

TXHParam::~TXHParam()
{
    delete FDsignImplObject;
}

QString TXHParam::ParamName() const
{
    std::lock_guard Guard(FLock);
    return FParamName;
}

void TXHParam::SetParamName(const QString &Value)
{
    std::lock_guard Guard(FLock);
    FParamName = Value;
}

QVariant TXHParam::Value() const
{
    std::lock_guard Guard(FLock);
    return FValue;
}

void TXHParam::SetValue(const QVariant &AValue)
{
    QString Hint;
    {
        std::lock_guard Guard(FLock);
        FValue = AValue;
        // Built under the lock, so that the name and the value shown belong together.
        Hint = FParamName + QLatin1Char('\r') + QLatin1Char('"') + VarToStr(AValue) + QLatin1Char('"');
    }
    // Runs after the lock is released: std::mutex is not recursive, and whatever this call sets
    // off may read ParamName or Value.
    if (!IsDesigning())
        SetHintText(Hint);
}

void TXHParam::Clear()
{
    SetValue(QVariant(QString()));
}

QString TXHParam::IDGetShortInfo()
{
    QString Text = ParamName();
    return QLatin1Char('"') + Text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

void TXHParam::AfterPaint()
{
    TXTagBase::AfterPaint();
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), Canvas());
}
