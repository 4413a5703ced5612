/*
 * Keeps a rounded, range-checked number behind an editable text. Outside values arrive through
 * SetValue and the operator's entry through Value, and both go through Check, which either accepts
 * the number into FValue and FOldValue or cancels and reports. ApplyNumber is the common way to
 * show a number, so the text is written from the rounded FValue.
 */
#include "XEditN.h"
#include "BlinkHint.h"
#include "FormatSettings.h"
#include "KeyCodes.h"
#include "Strings.h"
#include "NumberFormat.h"
#include "Rounding.h"
#include "ValueConversion.h"
#include "Variants.h"
#include "XAlarm.h"
#include <algorithm>
#include <cmath>

TXEditN::TXEditN(TComponent *AOwner) : TXEditBase(AOwner)
{
    Caret()->SetColor(0xFF808080);
    Caret()->SetWidth(3);
    SetKeyboardType(TVirtualKeyboardType::NumberPad);
    FMaxErrorBlinkHint = TBlinkHint::CreateMaxError(this, TBlinkHint::WarningColor, TBlinkHint::WarningTimeOut);
    FMaxErrorBlinkHint->SetStored(false);
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->AddFastProperty(QStringLiteral("ValueMax"));
    FDsignImplObject->AddFastProperty(QStringLiteral("ValueMin"));
    ApplyNumber(0);
}

// With 2 digits 12.347 becomes 12.35; with -1 digits 1234 becomes 1230.
void TXEditN::ApplyNumber(double Number)
{
    // Past 15 places a double holds no more decimals; the bound keeps the rounding finite.
    FValue = RoundTo(Number, -std::clamp(FDecimalDigits, -300, 300));
    if (!std::isfinite(FValue))
        FValue = Number;
    SetText(FloatToStr(FValue));
}

void TXEditN::Check(const QVariant &Offered)
{
    const QString text = VarToStr(Offered);
    if (text.isEmpty()) {
        SetText(QString());
        FValue = 0;
        return;
    }
    double number = 0;
    if (TryTextToFloat(text, number) && std::isfinite(number) && number >= FValueMin && number <= FValueMax) {
        ApplyNumber(number);
        FOldValue = FValue;
        return;
    }
    // Cancel overwrites the entry, but text was taken beforehand and still names the rejected one.
    // With the default range, 150 brings back the old number and the report ends in Cur:150.
    Cancel();
    Report(Name() + QStringLiteral(" Range Error Min:") + VarToStr(QVariant(FValueMin)) + QStringLiteral(" Max:") +
               VarToStr(QVariant(FValueMax)) + QStringLiteral(" Cur:") + text,
           FMaxErrorBlinkHint);
}

// Not a plain getter: reading can rewrite the text, move FOldValue to the entry just accepted, or
// cancel the entry and raise the range error.
QVariant TXEditN::Value()
{
    Check(Text());
    return FValue;
}

void TXEditN::SetValue(const QVariant &AValue)
{
    SetShowEnter(false);
    if (VarToStr(AValue) == Text())
        return;
    GoToTextEnd();
    Check(AValue);
    GoToTextEnd();
}

void TXEditN::Cancel()
{
    SetShowEnter(false);
    // The old number is rounded again with the current digits: 12.37 comes back as 12.4 once
    // DecimalDigits is 1.
    ApplyNumber(FOldValue);
    GoToTextEnd();
}

void TXEditN::SetDecimalDigits(int Value)
{
    FDecimalDigits = Value;
    // If the field already shows FValue's text, SetValue returns early and the new digits wait for
    // the next number.
    SetValue(FValue);
}

TXEditN::TKeyRoute TXEditN::KeyRoute(int Key, QChar KeyChar) const
{
    switch (Key) {
    case vkReturn: return TKeyRoute::Commit;
    case vkEscape: return TKeyRoute::Cancel;
    case vkRight:
    case vkLeft:
    case vkHome:
    case vkEnd:
    case vkTab: return TKeyRoute::Pass;
    case vkBack:
    case vkDelete: return TKeyRoute::PassAndMark;
    default: break;
    }
    if (KeyChar == QLatin1Char('-'))
        return TKeyRoute::Pass;
    // The machine's decimal separator is typed like a digit; "," always passes, and where it is
    // not the separator the check on reading reports it.
    if ((KeyChar >= QLatin1Char('0') && KeyChar <= QLatin1Char('9')) || KeyChar == QLatin1Char(',') ||
        KeyChar == FormatSettings().DecimalSeparator)
        return TKeyRoute::PassAndMark;
    return TKeyRoute::Swallow;
}

QString TXEditN::IDGetShortInfo()
{
    return FloatToStr(FValueMin) + QStringLiteral("..") + FloatToStr(FValueMax);
}

