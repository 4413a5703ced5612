/*
 * Reads, shows and restores a date on top of the shared field behaviour. SetValue turns an outside
 * value into text, parses it and remembers the accepted date in FOldValue, which Cancel puts back.
 * An operator's commit does not touch FOldValue. SetDateFormatType decides the pattern that Value
 * writes and that SetValue falls back on when parsing.
 */
#include "XEditD.h"
#include "KeyCodes.h"
#include "NumberFormat.h"
#include "Strings.h"
#include "ValueConversion.h"
#include "Variants.h"
#include "XAlarm.h"

TXEditD::TXEditD(TComponent *AOwner) : TXEditBase(AOwner), FOldValue(Date())
{
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    SetDateFormatType(TXDateFormatType::dfShort);
}

QVariant TXEditD::Value()
{
    if (IsEmpty())
        return QString();
    return Format().isEmpty() ? DateToStr(Date()) : FormatDateTime(Format(), Date());
}

void TXEditD::SetValue(const QVariant &AValue)
{
    SetShowEnter(false);
    const QString text = VarToStr(AValue);
    if (text == FloatToStr(FOldValue.Value))
        return;
    // Emptying leaves FOldValue alone, so a later Cancel still has the last accepted date.
    if (text.isEmpty()) {
        Clear();
        return;
    }
    TDateTime date;
    // The field's own pattern is tried only when the first reading fails, so a text that fits both
    // takes its meaning from the format settings.
    if (TryTextToDate(text, date) || TryReadDate(text, DisplayFormat(), date)) {
        SetDate(date);
        FOldValue = Date();
        return;
    }
    Report(QStringLiteral(" \"") + text + QStringLiteral("\" Invalid Date Format"), nullptr);
}

void TXEditD::Cancel()
{
    SetShowEnter(false);
    SetDate(FOldValue);
}

void TXEditD::SetDateFormatType(TXDateFormatType Value)
{
    FDateFormatType = Value;
    SetDateFormatKind(Value == TXDateFormatType::dfShort ? TDateFormatKind::Short : TDateFormatKind::Long);
    const bool custom = Value == TXDateFormatType::dfCustom;
    // Each call replaces Format, even one edited by hand. The custom pattern shows 15 March 2023
    // as 15.03.2023 followed by the weekday name.
    SetFormat(custom ? QStringLiteral("dd.mm.yyyy dddd") : QString());
    if (IsDesigning()) {
        if (custom)
            FDsignImplObject->SetVisiblePeProperty(QStringLiteral("Format"));
        else
            FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Format"));
    }
}

TXEditD::TKeyRoute TXEditD::KeyRoute(int Key, QChar KeyChar) const
{
    switch (Key) {
    case vkRight:
    case vkLeft:
    case vkHome:
    case vkEnd:
    case vkTab: return TKeyRoute::Pass;
    case vkDown:
    case vkUp: return TKeyRoute::PassAndMark;
    case vkEscape: return TKeyRoute::Cancel;
    case vkReturn: return TKeyRoute::Commit;
    default: break;
    }
    if ((KeyChar >= QLatin1Char('0') && KeyChar <= QLatin1Char('9')) || KeyChar == QLatin1Char(','))
        return TKeyRoute::PassAndMark;
    // Backspace and Delete end here too, so these keys cannot empty the field.
    return TKeyRoute::Swallow;
}


void TXEditD::IDDoAfterNew()
{
    TXEditBase::IDDoAfterNew();
    // The call in the constructor reaches the inspector only if the field already counts as
    // designed, so the kind is applied again here.
    SetDateFormatType(FDateFormatType);
}

void TXEditD::ApplyStyle()
{
    TXEditBase::ApplyStyle();
    // The field takes dates by keys and from outside only: no drop-down.
    if (auto *arrow = qobject_cast<TControl *>(FindStyleResource(QStringLiteral("arrow"))))
        arrow->SetVisible(false);
}
