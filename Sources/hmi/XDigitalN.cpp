/*
 * Holds one finite number and draws it as slanted seven-segment digits. Writes pass through
 * SetValue, which stores a number or reports the text and keeps the old one; setters store their
 * field and ask for a repaint. Paint then takes the characters from DisplayText, splits the width
 * evenly among them and hands each to PaintDigit or PaintPoint. The segment table decides which
 * shapes light for a digit. The design object is created in the constructor and owned by the
 * display.
 */
#include "XDigitalN.h"
#include "BlinkHint.h"
#include "DrawingHelpers.h"
#include "InstrumentDesign.h"
#include "FormatSettings.h"
#include "NumberFormat.h"
#include "OperatorValue.h"
#include "Strings.h"
#include "ValueConversion.h"
#include "Variants.h"
#include "XAlarm.h"
#include <algorithm>
#include <array>
#include <cmath>
#include "ReferenceTree.h"

namespace {

// The digit value a minus sign is drawn as: only the middle segment lights.
constexpr int MinusDigit = -1;

// One segment's outline and the digits that light it. The digit 1, for example, is listed only by
// the two right-hand segments.
struct TSegment
{
    std::array<QPointF, 6> Points; // in units of a 13 x 15 grid; unused points trail as (-1, -1)
    // Number of leading entries of Points that are real; it must agree with the outline, since
    // PaintDigit reads no further.
    int Count;
    // Refers to a backing array instead of owning its values; that array lives as long as the
    // namespace-scope table, so an entry built in a shorter scope must not be kept.
    std::initializer_list<int> LitFor;
};

// Slanted slightly to the right, as on a physical display; drawn in this order.
const TSegment Segments[] = {
    {{{{2.8, 1}, {10, 1}, {8.8, 2}, {3.8, 2}}}, 4, {0, 2, 3, 5, 6, 7, 8, 9}},                       // top
    {{{{10, 1.4}, {9.3, 6.8}, {8.4, 6.4}, {9, 2.2}}}, 4, {0, 1, 2, 3, 4, 7, 8, 9}},                 // upper right
    {{{{9.2, 7.2}, {8.7, 12.7}, {7.6, 11.9}, {8.2, 7.7}}}, 4, {0, 1, 3, 4, 5, 6, 7, 8, 9}},         // lower right
    {{{{7.4, 12.1}, {8.4, 13}, {1.3, 13}, {2.2, 12.1}}}, 4, {0, 2, 3, 5, 6, 8, 9}},                 // bottom
    {{{{2.2, 11.8}, {1, 12.7}, {1.7, 7.2}, {2.8, 7.7}}}, 4, {0, 2, 6, 8}},                          // lower left
    {{{{3, 6.4}, {1.8, 6.8}, {2.6, 1.3}, {3.6, 2.2}}}, 4, {0, 4, 5, 6, 7, 8, 9}},                   // upper left
    {{{{2, 7}, {3.1, 6.5}, {8.3, 6.5}, {9, 7}, {8.2, 7.5}, {2.9, 7.5}}}, 6, {2, 3, 4, 5, 6, 8, 9, MinusDigit}}, // middle
};

// A digit that no list names, such as the 99 Paint passes for unknown characters, gives false for
// all segments.
bool IsLit(const TSegment &Segment, int Digit)
{
    return std::find(Segment.LitFor.begin(), Segment.LitFor.end(), Digit) != Segment.LitFor.end();
}

} // namespace

TXDigitalN::TXDigitalN(TComponent *AOwner) : TRectangle(AOwner), FDsignImplObject(nullptr)
{
    SetTabStop(false);
    FMaxErrorBlinkHint = TBlinkHint::CreateMaxError(this, TBlinkHint::WarningColor, TBlinkHint::WarningTimeOut);
    FMaxErrorBlinkHint->SetStored(false);

    FDsignImplObject = new TDesignImplClass(this);
    FDsignImplObject->SetMinSize({30, 20});
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Resource"));
    FDsignImplObject->IDClearNeedRebuildProperty();
}

TXDigitalN::~TXDigitalN()
{
    delete FDsignImplObject;
    FDsignImplObject = nullptr;
}

// Empty and null values are ignored without a report. NaN fails the finite test as infinities do,
// so FValue stays finite and DisplayText has a number to format.
void TXDigitalN::SetValue(const QVariant &AValue)
{
    if (VarIsEmpty(AValue) || VarIsNull(AValue))
        return;
    // A polled value that did not change costs two conversions and nothing else.
    if (SameValueText(AValue, QVariant(FValue)))
        return;
    double number = 0;
    // Infinities have no digits to show; they are refused like any text that is no number.
    if (!TryTextToFloat(AValue, number) || !std::isfinite(number)) {
        ReportValueError(ValueTypeErrorMessage(Name(), VarToStr(AValue), TValueTypeMessageForm::Wide));
        return;
    }
    FValue = number;
    Repaint();
}

void TXDigitalN::ReportValueError(const QString &Message)
{
    ReportOperatorValueError(this, FAlarmError, FMaxErrorBlinkHint, FOnRangeError, Message);
}

void TXDigitalN::SetDigits(int Value)
{
    FDigits = std::max(Value, 1);
    Repaint();
}

// Stored as given: a negative count reads back unchanged, and DisplayText treats it as 0.
void TXDigitalN::SetDecimalDigits(int Value)
{
    FDecimalDigits = Value;
    Repaint();
}

void TXDigitalN::SetValueColor(TAlphaColor Value)
{
    FValueColor = Value;
    Repaint();
}

void TXDigitalN::SetDigitOpacity(double Value)
{
    FDigitOpacity = Value;
    Repaint();
}

void TXDigitalN::SetMarginHorizontal(float Value)
{
    FMarginHorizontal = Value;
    Repaint();
}

void TXDigitalN::SetMarginVertical(float Value)
{
    FMarginVertical = Value;
    Repaint();
}

void TXDigitalN::SetAlarmError(TXAlarm *Value)
{
    AssignErrorAlarm(this, FAlarmError, Value);
}

// Builds a picture of zeros and lets FormatFloat fill it. Digits 4 and DecimalDigits 2 give
// "0000.00", so 3.5 becomes "0003.50" with a point as separator.
QString TXDigitalN::DisplayText() const
{
    const int before = std::clamp(FDigits, 1, MaxCellDigits);
    const int after = std::clamp(FDecimalDigits, 0, MaxCellDigits);
    QString picture(before, QLatin1Char('0'));
    if (after > 0)
        picture += QLatin1Char('.') + QString(after, QLatin1Char('0'));
    return FormatFloat(picture, FValue);
}

void TXDigitalN::Resize()
{
    TRectangle::Resize();
    // The pointer is null until the constructor has created the design object, hence the test.
    if (FDsignImplObject)
        FDsignImplObject->IRCheckSize();
}

TPelmarkTypes TXDigitalN::IDGetDesignType()
{
    return {TPelmarkType::dtValueIn};
}

// Gives a newly placed display its starting look. Margins and colour are assigned directly, past
// their setters, and SetValue returns early on an unchanged value, so the closing Repaint is what
// covers them.
void TXDigitalN::IDDoAfterNew()
{
    SetSize(100, 45);
    SetXRadius(5);
    SetYRadius(5);
    FMarginHorizontal = 5;
    FMarginVertical = 1;
    FValueColor = 0xFF000000;
    Stroke()->SetThickness(2);
    Fill()->SetLinearGradient(0xFFFFFFFF, 0xFF4682B4, 1, 1, 0, 1, 0, 0);
    Stroke()->SetColor(0x60000000);
    SetValue(0);
    Repaint();
}

void TXDigitalN::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

void TXDigitalN::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter)
{
    // FAlarmError is a plain pointer that the display does not own, so notifications must reach
    // this call before they are passed on.
    ForgetDeletedAlarm(FAlarmError, CurrObject, NType);
    TDesignInterfaceForwarder::IDDoNotification(CurrObject, NType, Parameter);
}

void TXDigitalN::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("AlarmError"), FAlarmError, this, Value);
}

// Fills an empty slot only; an alarm already chosen is kept. An object of another type is cast to
// null.
void TXDigitalN::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    if (!FAlarmError)
        SetAlarmError(qobject_cast<TXAlarm *>(Value));
}

void TXDigitalN::IRAfterRun()
{
    SetCursor(crArrow);
}

void TXDigitalN::Paint()
{
    TRectangle::Paint();
    TCanvas *canvas = Canvas();
    if (!canvas)
        return;

    const QString t = DisplayText();
    const qsizetype n = t.size();
    const QChar localSeparator = FormatSettings().DecimalSeparator;
    const auto isSeparator = [&](QChar c) { return c == QLatin1Char('.') || c == QLatin1Char(',') || c == localSeparator; };

    // Each character gets an equal cell, the separator included: "0003.50" in a width of 100 with
    // margins of 5 gives 90 / 7, about 12.9 per cell.
    const double w = (Width() - 2.0 * FMarginHorizontal) / double(n);
    const double h = Height() - 2.0 * FMarginVertical;
    double x = FMarginHorizontal;
    bool leading = true;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = t.at(i);
        // The separator is drawn together with the digit before it, and its own turn in the loop
        // draws nothing and does not advance x. That keeps the cells used equal to the characters.
        const bool separatorNext = i + 1 < n && isSeparator(t.at(i + 1));
        // Dimming ends at the first digit from 1 to 9 or at the digit before the separator. In
        // "0003.50" three zeros are dimmed; in "0000" the last stays bright through the test on i.
        // A minus sign leaves the flag alone, so zeros after it are still dimmed.
        if (separatorNext || (ch >= QLatin1Char('1') && ch <= QLatin1Char('9')))
            leading = false;
        if (!isSeparator(ch)) {
            // Characters without a shape (an exponent, a sign other than minus) leave every
            // segment unlit.
            const int digit = ch == QLatin1Char('-') ? MinusDigit : ch.isDigit() ? ch.digitValue() : 99;
            // The last character and the digit before the separator are never dimmed.
            const bool dimmed = leading && ch != QLatin1Char('-') && i < n - 1;
            PaintDigit(*canvas, digit, x, FMarginVertical, w, h, dimmed);
            x += w;
        }
        if (separatorNext) {
            PaintPoint(*canvas, x, w, h);
            x += w;
        }
    }
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), canvas);
}

// Scales the 13 x 15 grid to the cell and fills all seven segments, lit or not. With W = 26 a unit
// is 2 wide, so a point at 2.8 lands 5.6 from the cell's left edge.
void TXDigitalN::PaintDigit(TCanvas &Canvas, int Digit, double X, double Y, double W, double H, bool Dimmed) const
{
    const double u = W / 13;
    const double v = H / 15;
    const QPointF origin(X, Y + 1);
    // A NaN opacity counts as 0, which keeps it out of the colour calculation.
    const double faint = std::isnan(FDigitOpacity) ? 0.0 : FDigitOpacity;
    const TAlphaColor unlit = SetColorAlpha(FValueColor, faint);
    // For a dimmed digit both colours are the same, so its shape disappears and the cell looks
    // like an unlit one.
    const TAlphaColor lit = Dimmed ? unlit : FValueColor;
    const double op = AbsoluteOpacity();
    TBrush brush(TBrushKind::Solid, lit);
    for (const TSegment &segment : Segments) {
        TPolygon polygon;
        polygon.reserve(segment.Count + 1);
        for (int p = 0; p < segment.Count; ++p)
            polygon << origin + QPointF(segment.Points[p].x() * u, segment.Points[p].y() * v);
        // Repeats the first point to close the outline.
        polygon << polygon.first();
        brush.SetColor(IsLit(segment, Digit) ? lit : unlit);
        Canvas.FillPolygon(polygon, op, &brush);
    }
}

// Places the dot in the lower left of its cell on the same grid: with W = 13 and H = 45 it starts
// 1 from the cell's left edge at height 36, and is 3 wide and 6 high.
void TXDigitalN::PaintPoint(TCanvas &Canvas, double X, double W, double H) const
{
    const double u = W / 13;
    const double v = H / 15;
    // Measured from the control's top edge: the vertical margin is not added.
    const TRectF box(X + u, H - 3 * v, 3 * u, 2 * v);
    const double op = AbsoluteOpacity();
    TBrush brush(TBrushKind::Solid, FValueColor);
    Canvas.FillEllipse(box, 0.8 * op, &brush);
    Canvas.DrawEllipse(box, 0.1 * op);
}
