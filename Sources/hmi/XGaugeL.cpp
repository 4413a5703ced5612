/*
 * Draws a bar gauge from two derived shapes: the scale shape, which is the outline shrunk by
 * Offset, and the pointer area, which is the part of the scale shape below the current level.
 * ResizeStep is the common route to both; it checks the minimum size, then runs RebuildScale
 * before RebuildPointer, since the second cuts its area out of the first. Range changes rebuild
 * just the pointer area. While properties load nothing is built, and Loaded catches up. Paint uses
 * the finished shapes and works out just the arrow, ticks and labels. FInOutlineChange keeps the
 * gauge's own edits of the outline from starting another round.
 */
#include "XGaugeL.h"
#include "Clipping.h"
#include "DrawingHelpers.h"
#include "GaugeValue.h"
#include "NumberFormat.h"
#include "Strings.h"
#include <algorithm>
#include <cmath>
#include "ReferenceTree.h"
#include "XAlarm.h"

// The absolute numbers matter little, as RebuildScale fits the outline to the gauge. The text ends
// one character after its Z, so OutlineChanged would leave it uncut.
const char *const TXGaugeL::DefaultOutline = "M118.59,201 L82.41,201 L82.41,0 L118.59,0 Z ";

namespace {

// Below this a range counts as empty: the level would divide by (almost) zero.
constexpr double ZeroSpan = 1e-12;
constexpr TAlphaColor TickColor = 0xFF00000A;

} // namespace

TXGaugeL::TXGaugeL(TComponent *AOwner)
    : TPath(AOwner), TGaugeValue(this), FScalePathData(new TPathData(this)), FPointerPathData(new TPathData(this)), FFont(new TFont(this)),
      FPointerFill(new TBrush(TBrushKind::Gradient, 0xFFFFFFFF, this)),
      FPointerStroke(new TStrokeBrush(TBrushKind::Solid, 0xFF000000, this)),
      FScaleFill(new TBrush(TBrushKind::Solid, 0xFFFFFFFF, this)),
      FScaleStroke(new TStrokeBrush(TBrushKind::Solid, 0xFF808080, this))
{
    // From here the order counts: the design object must exist before ResizeStep, which does
    // nothing without it.
    SetTabStop(false);
    FPointerFill->Gradient()->SetStyle(TGradientStyle::Linear);
    FPointerFill->Gradient()->StartPosition()->SetPoint({0, 0});
    FPointerFill->Gradient()->StopPosition()->SetPoint({0, 0});
    FPointerStroke->SetThickness(1);
    FScaleStroke->SetThickness(1);

    FDsignImplObject = new TDesignImplClass(this);
    FDsignImplObject->SetMinSize({30, 50});
    FDsignImplObject->AddFastProperty(QStringLiteral("Value"));
    FDsignImplObject->AddFastProperty(QStringLiteral("ValueMax"));
    FDsignImplObject->AddFastProperty(QStringLiteral("ValueMin"));
    FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Resource"));
    FDsignImplObject->IDClearNeedRebuildProperty();

    // Brushes shape neither path, so a change in one needs a repaint but no rebuild. The casts
    // give the list a single element type.
    for (TBrush *brush : {FPointerFill, static_cast<TBrush *>(FPointerStroke), FScaleFill, static_cast<TBrush *>(FScaleStroke)})
        connect(brush, &TBrush::Changed, this, [this] { Repaint(); });
    // Set before the connection below, so the default outline does not run OutlineChanged on a
    // half-built gauge.
    Data()->SetData(QString::fromLatin1(DefaultOutline));
    connect(Data(), &TPathData::Changed, this, [this] { OutlineChanged(); });
    // A new gauge already has the smallest size it allows, with its outline fitted to it: the
    // size and outline a loaded gauge gets, so a new one written and read back is the same.
    ResizeStep();
}

TXGaugeL::~TXGaugeL()
{
    // The pointer is cleared after the delete because ResizeStep tests it and returns at once when
    // it is null.
    delete FDsignImplObject;
    FDsignImplObject = nullptr;
}

void TXGaugeL::SetValue(const QVariant &AValue)
{
    if (OfferValue(AValue) != TGaugeOffer::Taken)
        return;
    // Also checks the minimum size and refits the scale shape, not just the pointer area.
    ResizeStep();
    Repaint();
}

// A new limit moves the level even when the value stays, so the pointer area follows it.
void TXGaugeL::SetValueMax(double Value)
{
    if (!MoveLimit(true, Value))
        return;
    // During loading the scale shape that the pointer area is cut from may not exist yet; Loaded
    // builds both.
    if (!IsLoading())
        RebuildPointer();
    Repaint();
}

// The level depends on both limits. With a scale area 240 high and Value 50, raising the minimum
// from 0 to 20 under a maximum of 100 moves the level from 120 to 150 pixels below the top.
void TXGaugeL::SetValueMin(double Value)
{
    if (!MoveLimit(false, Value))
        return;
    if (!IsLoading())
        RebuildPointer();
    Repaint();
}

// Stored unchecked and without a rebuild, because ticks exist only in PaintScale. That method
// draws no scale for a negative count.
void TXGaugeL::SetNoOfDivisions(int Value)
{
    FNoOfDivisions = Value;
    Repaint();
}

void TXGaugeL::SetNoOfSubDivisions(int Value)
{
    FNoOfSubDivisions = Value;
    Repaint();
}

void TXGaugeL::SetOffset(int Value)
{
    if (Value == FOffset)
        return;
    // A request for 50 is kept as 30. The minimum size then leaves the shrunk body at least Offset
    // wide and 8 x Offset high: Offset 10 asks for 30 by 100, of which 10 by 80 remains.
    FOffset = std::clamp(Value, 0, MaxOffset);
    FDsignImplObject->SetMinSize({3.0 * FOffset, 10.0 * FOffset});
    ResizeStep();
}

void TXGaugeL::SetVertikalPointer(bool Value)
{
    FVPointer = Value;
    Repaint();
}

void TXGaugeL::SetHorizontalPointer(bool Value)
{
    FHPointer = Value;
    Repaint();
}

void TXGaugeL::SetScaleVisible(bool Value)
{
    FScaleVisible = Value;
    Repaint();
}

void TXGaugeL::SetValueAround(bool Value)
{
    FValueAround = Value;
    Repaint();
}

// Measures downwards, so ValueMax gives 0 and ValueMin the full height. At height 250, Offset 5,
// range 0 to 100 and Value 25, h is 240 and the level 240 - 60 = 180. The span may be negative, as
// its sign cancels out. Callers add Offset to get a y coordinate.
double TXGaugeL::Level() const
{
    const double h = Height() - 2.0 * FOffset;
    const double span = FValueMax - FValueMin;
    if (std::fabs(span) <= ZeroSpan || !std::isfinite(span) || h <= 0)
        return 0;
    const double level = h - h * (FValue - FValueMin) / span;
    return std::isfinite(level) ? level : 0;
}

void TXGaugeL::Resize()
{
    TPath::Resize();
    ResizeStep();
}

void TXGaugeL::Loaded()
{
    TPath::Loaded();
    // Nothing was built while the properties arrived.
    ResizeStep();
}

void TXGaugeL::ResizeStep()
{
    if (!FDsignImplObject)
        return;
    // Runs even while loading, unlike the rebuilds after it.
    FDsignImplObject->IRCheckSize();
    if (IsLoading())
        return;
    RebuildScale();
    RebuildPointer();
    Repaint();
}

void TXGaugeL::RebuildScale()
{
    TPathData *outline = Data();
    // Without an outline the previous scale shape stays as it was.
    if (outline->IsEmpty())
        return;
    // The stored outline always has the gauge's size; its change notice must not come back here.
    const bool wasInChange = std::exchange(FInOutlineChange, true);
    // Changing the outline raises Changed, which would enter OutlineChanged and from there this
    // method again. The former flag is put back rather than false, because OutlineChanged may
    // itself be the caller and still needs it set.
    FitPathToSize(outline, Width(), Height());
    FInOutlineChange = wasInChange;

    TPathD body;
    PathDataToPathD(0, 0, outline, body, 2, false);
    // The negative distance moves the edge inwards: a 45 by 250 rectangle at Offset 5 becomes 35
    // by 240. Coordinates are kept to two decimals.
    const TPathsD scale = InflatePaths({body}, -FOffset, TJoinType::jtRound, TEndType::etPolygon, 2, 2, 0);
    PathsDToPathData(scale, FScalePathData);
}

void TXGaugeL::RebuildPointer()
{
    // A value of exactly 0 shows no pointer area, whatever the range.
    if (FValue == 0) {
        FPointerPathData->Clear();
        return;
    }
    if (Data()->IsEmpty())
        return;
    // Offset turns the level into gauge coordinates: level 180 at Offset 5 gives y = 185.
    const double y = FOffset + Level();
    const double w = Width(), h = Height();
    TPathD scale;
    PathDataToPathD(0, 0, FScalePathData, scale, 2, false);
    // A rectangle across the full width from the level to the bottom edge. Intersecting it with
    // the scale shape gives the filled part the body's own contour, rounded or slanted sides
    // included.
    const TPathD below{{0, y}, {w, y}, {w, h}, {0, h}, {0, y}};
    PathsDToPathData(Intersect({scale}, {below}, TFillRule::frNonZero, 2), FPointerPathData);
}

void TXGaugeL::OutlineChanged()
{
    if (FInOutlineChange)
        return;
    FInOutlineChange = true;
    // Clears the flag on every way out. It stays set through ResizeStep, so neither the cut nor
    // the refit re-enters.
    struct Reset { bool &flag; ~Reset() { flag = false; } } reset{FInOutlineChange};
    // An outline drawn with several figures keeps its first one.
    const QString text = Data()->Data();
    // Keeps the text up to the first capital Z and the one character after it. An outline without
    // a Z, or with at most one character behind it, is left alone.
    const qsizetype z = text.indexOf(QLatin1Char('Z'));
    if (z >= 0 && z + 2 < text.size())
        Data()->SetData(text.left(z + 2));
    ResizeStep();
}

TRectF TXGaugeL::PaintBoundsRect() const
{
    // The arrow and the labels may reach past the body.
    const TRectF r = TPath::PaintBoundsRect();
    return r.isEmpty() ? r : r.adjusted(-20, -20, 20, 20);
}

TPelmarkTypes TXGaugeL::IDGetDesignType()
{
    return {TPelmarkType::dtValueIn};
}

QString TXGaugeL::IDGetShortInfo()
{
    return RangeInfo();
}

void TXGaugeL::IDDoAfterNew()
{
    // The fields below are written directly, past the setters and their range checks, so the
    // closing ResizeStep must bring the shapes in line with them.
    SetSize(45, 250);
    FHPointer = false;
    FVPointer = true;
    FScaleVisible = true;
    FValueMax = 100;
    FValueMin = 0;
    FValue = 0;
    FValuesVisible = true;
    Fill()->SetLinearGradient(0xFFFFFFFF, 0xFF4682B4, 1, 1, 1, 1, 0, 1);
    FScaleFill->SetLinearGradient(0xFFFFFFFF, 0xFF4682B4, 1, 1, 0, 1, 1, 1);
    Stroke()->SetLinearGradient(0x606D6D6D, 0x60000000, 1, 1, 1, 1, 0, 1);
    Stroke()->SetColor(0x60000000);
    FScaleStroke->SetThickness(2);
    FScaleStroke->SetColor(0x60000000);
    FPointerFill->SetLinearGradient(0xFFFFFFFF, 0xFFFF4500, 1, 1, 0, 1, 1, 1);
    FPointerStroke->SetThickness(1);
    FPointerStroke->SetColor(0x60000000);
    FValuesColor = 0xFF000000;
    ResizeStep();
}

void TXGaugeL::IDSetPopUp(float PosX, float PosY)
{
    ShowChildClassesPopUp(this, PosX, PosY);
}

void TXGaugeL::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &Parameter)
{
    ForgetDeletedAlarm(CurrObject, NType);
    TDesignInterfaceForwarder::IDDoNotification(CurrObject, NType, Parameter);
}

void TXGaugeL::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    AddReferenceTreeItem(QStringLiteral("AlarmError"), AlarmError(), this, Value);
}

void TXGaugeL::IRSetErrotAlarmIfNil(TFmxObject *Value)
{
    SetErrorAlarmIfNil(Value);
}

void TXGaugeL::IRAfterRun()
{
    SetCursor(crArrow);
}

void TXGaugeL::Paint()
{
    TPath::Paint();
    TCanvas *canvas = Canvas();
    if (!canvas)
        return;
    const double op = AbsoluteOpacity();
    const auto saved = canvas->SaveState();
    // These canvas brushes serve the arrow; the two shapes are drawn with brushes passed in.
    // PaintScale changes them again, hence the saved state.
    canvas->Fill()->Assign(FPointerFill);
    canvas->Stroke()->Assign(FPointerStroke);

    // Outline first, fill second, so the fill covers the inner half of the stroke.
    canvas->DrawPath(*FScalePathData, op, FScaleStroke);
    canvas->FillPath(*FScalePathData, op, FScaleFill);
    if (FVPointer) {
        canvas->DrawPath(*FPointerPathData, op, FPointerStroke);
        canvas->FillPath(*FPointerPathData, op, FPointerFill);
    }
    if (FHPointer) {
        const double y = FOffset + Level();
        const double x = (Width() - FOffset) * 0.8;
        // The tip lies at the left edge of the scale area. At width 45 and Offset 5 the arrow runs
        // from x = 32 to x = 5 and is 12 high.
        const TPolygon arrow{{x, y - 6}, {double(FOffset), y}, {x, y + 6}};
        canvas->FillPolygon(arrow, op);
        canvas->DrawPolygon(arrow, op);
    }
    if (FScaleVisible)
        PaintScale(*canvas);
    canvas->RestoreState(*saved);
    if (IsDesigning())
        PaintIOMarkers(TDesignImplClass::GetPointIO(this), canvas);
}

void TXGaugeL::PaintScale(TCanvas &Canvas)
{
    const double op = AbsoluteOpacity();
    const double off = FOffset;
    const double c = Height() - 2 * off;
    const double f = Width() - 2 * off;
    const int divisions = FNoOfDivisions;
    const int subs = std::max(FNoOfSubDivisions, 0);
    // A scale without height or divisions, or with more ticks than can be told apart, is not drawn.
    if (c <= 0 || divisions < 0 || qint64(std::max(divisions, 1)) * std::max(subs, 1) > MaxGaugeScaleTicks)
        return;

    Canvas.Fill()->SetKind(TBrushKind::Solid);
    Canvas.Fill()->SetColor(FValuesColor);
    Canvas.Font()->Assign(FFont);
    if (FFontSizeAuto) {
        const double byDivision = divisions > 0 ? c / divisions * 0.5 : c * 0.5;
        // The width is measured in the font's own size, so the font must be assigned first. With c
        // = 240 and 10 divisions the size is at most 12.
        const double size = std::min(byDivision, f - Canvas.TextWidth(FloatToStr(FValueMax)));
        // Where no label fits, the labels keep the font's own size.
        if (size > 0 && std::isfinite(size))
            Canvas.Font()->SetSize(size);
    }
    const double fontSize = Canvas.Font()->Size();
    // Without sub-divisions the main ticks still spread over the scale.
    const double g = divisions == 0 ? 0 : subs > 0 ? c / (double(divisions) * subs) : c / divisions;
    const double dv = divisions == 0 ? 0 : (FValueMax - FValueMin) / divisions;
    const double tickEnd = off + std::min(DivTickWidth, f);
    TStrokeBrush *stroke = Canvas.Stroke();
    stroke->SetKind(TBrushKind::Solid);
    stroke->SetColor(TickColor);

    double y = off;
    double v = FValueMax;
    // Runs from ValueMax downwards, one main tick more than there are divisions. With 0 divisions
    // just the top tick is drawn.
    for (int i = 0; i <= divisions; ++i) {
        stroke->SetThickness(c / 130);
        Canvas.DrawLine({off + 2, y}, {tickEnd, y}, 0.6 * op);

        if (FValuesVisible && std::isfinite(v)) {
            const QString text = GaugeLabelText(v);
            const double left = tickEnd + 3;
            const TRectF r(left, y - fontSize / 2, std::max(0.0, Width() - off - left), Canvas.TextHeight(text));
            Canvas.FillText(r.translated(1, 1), text, false, 0.2 * op, {}, TTextAlign::Center, TTextAlign::Leading);
            Canvas.FillText(r, text, false, op, {}, TTextAlign::Center, TTextAlign::Leading);
            if (FValueAround)
                Canvas.DrawRect(r, 8, 8, AllCorners, 0.2 * op, TCornerType::Round, Stroke());
        }
        v -= dv;

        if (i < divisions) {
            stroke->SetThickness(c / 280);
            if (subs == 0)
                y += g;
            // The last of these steps lands on the next main tick, so y is already right for the
            // next round.
            for (int k = 0; k < subs; ++k) {
                y += g;
                Canvas.DrawLine({off + 3, y}, {off + std::min(SubDivTickWidth, f), y}, 0.4 * op);
            }
        }
    }
}
