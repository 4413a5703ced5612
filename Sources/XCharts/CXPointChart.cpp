/*
 * Draws a marker shape at each value and, for the scatter variant, a filled outline behind the
 * markers. Painting starts in PrepareCanvas, which lets the line series paint first and then turns
 * the values in the current index range into pixel rectangles for DrawPoint. The marker
 * description and the value list both belong to the chart and depend on each other: the list reads
 * the marker's size to widen its range, and a change of the marker marks that range as out of
 * date. The marker description therefore has to be installed before the values are used.
 */
#include "CXPointChart.h"
#include "CXCanvasHelper.h"
#include "CXChartPanel.h"
#include "CXSplines.h"
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <cmath>

// ---- TCXCustomChartPointInfo ----

TCXCustomChartPointInfo::TCXCustomChartPointInfo(QObject *Owner)
    : TCXChartGraphicArea(Owner), FOwner(qobject_cast<TCXCustomPointChart *>(Owner))
{
    FBrush->SetKind(TBrushKind::Solid);
    FPen->SetKind(TBrushKind::Solid);
    FPen->SetColor(0xFFA9A9A9);
    FBrush->SetColor(NextDefaultColor());
}

void TCXCustomChartPointInfo::SetHeight(double Value)
{
    // Negative sizes become 0. The comparison is made after narrowing to float, so setting 0.1
    // twice counts as one change, although the double 0.1 differs from the stored float.
    const float v = float(std::max(Value, 0.0));
    if (v == FHeight)
        return;
    FHeight = v;
    DoChange();
}

void TCXCustomChartPointInfo::SetWidth(double Value)
{
    const float v = float(std::max(Value, 0.0));
    if (v == FWidth)
        return;
    FWidth = v;
    DoChange();
}

void TCXCustomChartPointInfo::SetStyle(TCXShapeStyle Value)
{
    if (Value == FStyle)
        return;
    FStyle = Value;
    DoChange();
}

void TCXCustomChartPointInfo::SetDefaultStyle(TCXShapeStyle Value)
{
    if (Value == FDefaultStyle || Value == TCXShapeStyle::ssImage)
        return;
    FDefaultStyle = Value;
    DoChange();
}

void TCXCustomChartPointInfo::Assign(const TPersistent *Source)
{
    if (auto *src = qobject_cast<const TCXCustomChartPointInfo *>(Source)) {
        // The fields are written directly, not through the setters, so no DoChange is raised with
        // only half of the source copied.
        FHeight = src->FHeight;
        FWidth = src->FWidth;
        FStyle = src->FStyle;
        FDefaultStyle = src->FDefaultStyle;
    }
    TCXChartGraphicArea::Assign(Source);
}

void TCXCustomChartPointInfo::DrawMarker(TCanvas &Canvas, const TRectF &R, double Opacity)
{
    if (Opacity == 0)
        return;
    // No picture is ever handed to a marker: the image styles show their frame.
    TCXShapeStyle style = FStyle;
    if (style == TCXShapeStyle::ssImage)
        style = TCXShapeStyle::ssRectangle;
    else if (style == TCXShapeStyle::ss3DImage)
        style = TCXShapeStyle::ss3DRectangle;
    // The depth argument is a twentieth of the width but at least 1: a marker 60 wide gets 3, one
    // 10 wide gets 1 instead of 0.5.
    DrawShapeStyle(Canvas, R, nullptr, style, true, 0xFFD3D3D3, 0xFF000000,
                   float(std::max(std::abs(R.width()) / 20, 1.0)), float(Opacity));
}

// ---- image values ----

void TCX2DImageChartValue::SetImageIndex(int Value)
{
    // The clamp comes before the comparison, so setting -5 on a value that already holds -1
    // signals nothing.
    const int v = std::max(Value, -1);
    if (v == FImageIndex)
        return;
    FImageIndex = v;
    SignalChange();
}

void TCX2DImageChartValue::Assign(const TPersistent *Source)
{
    if (auto *src = qobject_cast<const TCX2DImageChartValue *>(Source))
        FImageIndex = src->FImageIndex;
    TCX2DChartValue::Assign(Source);
}

TCX2DImageChartValue *TCX2DImageChartValues::Add(double X, double Y, const QString &Caption, TAlphaColor Color,
                                                 int ImageIndex)
{
    // The update bracket makes the new value and its image index one change for listeners. The
    // guard closes the bracket on every way out, exceptions included; an unmatched BeginUpdate
    // would leave the collection stuck in its update state.
    BeginUpdate();
    const auto end = qScopeGuard([this] { EndUpdate(); });
    // The cast relies on the value class given to the constructor being TCX2DImageChartValue or
    // derived from it.
    auto *v = static_cast<TCX2DImageChartValue *>(TCX2DChartValues::Add(X, Y, Caption, Color));
    v->SetImageIndex(ImageIndex);
    return v;
}

TCX2DImageChartValue *TCX2DImageChartValues::Add(double Number, const QString &Caption, TAlphaColor Color,
                                                 int ImageIndex)
{
    BeginUpdate();
    const auto end = qScopeGuard([this] { EndUpdate(); });
    auto *v = static_cast<TCX2DImageChartValue *>(TCX2DChartValues::Add(Number, Caption, Color));
    v->SetImageIndex(ImageIndex);
    return v;
}

TCXCustomPointChart *TCXPointChartValues::Owner() const
{
    // Null when the owning chart is not a point chart; HalfExtent then uses its fixed figure.
    return qobject_cast<TCXCustomPointChart *>(TCX2DImageChartValues::Owner());
}

double TCXPointChartValues::HalfExtent(int Dim) const
{
    // A chart that owns these values must already have its marker description, since PointsInfo is
    // used without a null check. Dimensions other than X and Y get 0, so their range is that of
    // the bare values.
    const TCXCustomPointChart *chart = Owner();
    if (Dim == FXDim)
        return chart ? chart->PointsInfo()->Width() / 2.0 : 10;
    if (Dim == FYDim)
        return chart ? chart->PointsInfo()->Height() / 2.0 : 10;
    return 0;
}

double TCXPointChartValues::GetItemMaxValue(const TCXChartValue *Item, int Dim) const
{
    return Item->GetValue(Dim) + HalfExtent(Dim);
}

double TCXPointChartValues::GetItemMinValue(const TCXChartValue *Item, int Dim) const
{
    // With a marker width of 10, a value at X 97 counts from 92 here to 102 in GetItemMaxValue.
    return Item->GetValue(Dim) - HalfExtent(Dim);
}

void TCXPointChartValues::UpdateItemMetaData(int Flags, const TCXChartValue *Item, int Dim) const
{
    // Nothing is compared here: the caller has already chosen Item as the extreme and says with
    // bits 1 and 2 which side to store. Both figures go through the virtual getters, so a derived
    // list that measures its items differently needs to override only those.
    if (Flags & 1)
        FMinValue[Dim] = GetItemMinValue(Item, Dim);
    if (Flags & 2)
        FMaxValue[Dim] = GetItemMaxValue(Item, Dim);
    // Bits 1 and 2 are masked out, so the base class is not asked for the minimum and maximum
    // handled above.
    if (Flags & (4 | 8))
        TCX2DImageChartValues::UpdateItemMetaData(Flags & (4 | 8), Item, Dim);
}

double TCXPointChartValues::LargestX() const
{
    // Each item is widened by the same half marker, so taking it off the maximum gives back the
    // largest bare X: 102 less 5 is 97. A list whose items differ in width cannot use this
    // shortcut.
    return GetMaxValue(FXDim) - HalfExtent(FXDim);
}

// ---- TCXCustomPointChart ----

TCXCustomPointChart::TCXCustomPointChart(TComponent *AOwner) : TCXCustomLineChart(AOwner)
{
    EnforceSingleOption = false;
    // Installed before the values, because HalfExtent reads the marker's size through the chart as
    // soon as a range is computed.
    UsePointsInfo(std::make_unique<TCXChartPointInfo>(this));
    UseValues(std::make_unique<TCXPointChartValues>(this));
    FOptions.Include(TChartOption::coAllowSingleValue);
    FValues->SetSorted(false);
}

TCXCustomPointChart::~TCXCustomPointChart()
{
    // The callback captures this chart, and the marker description is destroyed only after this
    // body has run. Clearing it keeps a late change from calling into a chart that is partly gone.
    FPointsInfo->OnChange = {};
}

void TCXCustomPointChart::UsePointsInfo(std::unique_ptr<TCXCustomChartPointInfo> Info)
{
    FPointsInfo = std::move(Info);
    FPointsInfo->OnChange = [this](QObject *Sender) {
        // The range is marked before the chart reports the change, so whoever reacts by reading
        // the range gets figures for the new marker size. The cast requires the installed values
        // to be a TCXPointChartValues.
        if (FValues)
            static_cast<const TCXPointChartValues *>(FValues.get())->RangeChanged();
        DoChange(Sender);
    };
}

void TCXCustomPointChart::Assign(const TPersistent *Source)
{
    if (auto *src = qobject_cast<const TCXCustomPointChart *>(Source)) {
        FFixedSizePoints = src->FFixedSizePoints;
        // The content is copied into the chart's own object, so the callback set by UsePointsInfo
        // stays attached to it.
        FPointsInfo->Assign(src->FPointsInfo.get());
    }
    TCXCustomLineChart::Assign(Source);
}

void TCXCustomPointChart::SetColor(TAlphaColor Value)
{
    // The marker's brush is the one place where the series colour lives; GetColor reads it from
    // there, so there is no second copy to keep in step.
    if (Value != FPointsInfo->Brush()->Color())
        FPointsInfo->Brush()->SetColor(Value);
}

void TCXCustomPointChart::SetFixedSizePoints(bool Value)
{
    if (Value == FFixedSizePoints)
        return;
    FFixedSizePoints = Value;
    DoChanged();
}

void TCXCustomPointChart::PrepareValueCanvas(TCanvas &Canvas, const TCXChartValue *Value)
{
    // The brush goes first because it brings its own fill colour, which the line below replaces.
    // Without a value the brush's colour stays.
    ApplyCanvasAttributes(Canvas, FPointsInfo->Brush(), FPointsInfo->Pen(), FFont.get());
    if (Value)
        Canvas.Fill()->SetColor(FOptions.Contains(TChartOption::coColorEachPoint) ? Value->Color() : GetColor());
}

void TCXCustomPointChart::CreatePreviewValues()
{
    if (IsLoading())
        return;
    TCXPointChartValues *values = Values();
    values->BeginUpdate();
    const auto end = qScopeGuard([values] { values->EndUpdate(); });
    static const double points[][2] = {{97, 36}, {94, 74}, {68, 76}, {64, 87}, {68, 27},
                                       {74, 99}, {7, 93},  {51, 69}, {38, 23}, {57, 86}};
    // The samples are added to whatever the list holds; nothing is cleared first.
    for (const auto &p : points)
        values->Add(p[0], p[1], QString(), 0, -1);
}

TPointF TCXCustomPointChart::HalfMarkerSize(const TRectF &R) const
{
    if (FFixedSizePoints)
        return TPointF(FPointsInfo->Width() / 2.0, FPointsInfo->Height() / 2.0);
    // In axis units both axes must exist, which PrepareCanvas checks before it calls this. One
    // AxisToPixel result is a position, not a length, so the size is the distance between two of
    // them: if 0 falls on pixel 50 and a width of 10 on pixel 90, half the marker is 20. The
    // absolute value covers axes whose pixels run the other way.
    const TChartAxis *h = HorizontalAxis(), *v = VerticalAxis();
    return TPointF(std::abs(h->AxisToPixel(FPointsInfo->Width(), R) - h->AxisToPixel(0, R)) / 2,
                   std::abs(v->AxisToPixel(FPointsInfo->Height(), R) - v->AxisToPixel(0, R)) / 2);
}

bool TCXCustomPointChart::ShadowShown() const
{
    return !FOptions.Contains(TChartOption::coHideShadow) && FPanel && FPanel->ChartShadow()->Visible();
}

void TCXCustomPointChart::DrawShadowShape(TCanvas &Canvas, const TRectF &R, TCXShapeStyle Style, double AOpacity)
{
    // FPanel must be set, so callers ask ShadowShown first.
    const TCXChartShadow *shadow = FPanel->ChartShadow();
    ApplyCanvasAttributes(Canvas, shadow->Brush(), shadow->Pen(), nullptr);
    // A shadow is flat, and no picture is ever handed to a shape.
    int style = int(Style);
    // The arithmetic relies on the 3D styles following the flat ones in the enum in the same
    // order. It has to come before the image test, because ss3DImage turns into ssImage here and
    // only then into a rectangle.
    if (style >= int(TCXShapeStyle::ss3DRectangle))
        style -= int(TCXShapeStyle::ss3DRectangle);
    if (TCXShapeStyle(style) == TCXShapeStyle::ssImage)
        style = int(TCXShapeStyle::ssRectangle);
    const TRectF s = shadow->ShadowRect(R, false, &Canvas);
    DrawShapeStyle(Canvas, s, nullptr, TCXShapeStyle(style), true, 0xFFD3D3D3, 0xFF000000,
                   float(std::max(std::abs(s.width()) / 20, 1.0)), float(AOpacity));
}

void TCXCustomPointChart::PrepareCanvas(TCanvas &Canvas, const TRectF &R)
{
    if (FValues->Count() == 0 || FFirstIndex < 0 || !HorizontalAxis() || !VerticalAxis())
        return;
    TCXCanvasStateGuard guard(Canvas);
    {
        // While markers show, their labels stand in for the line's.
        const TChartOptions options = FOptions;
        // The option is changed in the field itself, so no change is reported while painting. The
        // guard puts it back at the end of this block, before the marker loop, because DrawPoint
        // needs coLabelEachPoint to draw the labels.
        const auto restore = qScopeGuard([&] { FOptions = options; });
        if (FPointsInfo->Visible())
            FOptions.Exclude(TChartOption::coLabelEachPoint);
        // Lines and areas go first so that the markers lie on top of them.
        TCXCustomLineChart::PrepareCanvas(Canvas, R);
    }
    if (!FPointsInfo->Visible())
        return;
    const TPointF half = HalfMarkerSize(R);
    // The stored last index is cut to the present count, so the loop cannot run past the end of
    // the list.
    const int last = std::min(FLastIndex, FValues->Count() - 1);
    for (int i = FFirstIndex; i <= last; ++i) {
        TCXPointChartValue *v = Values()->Items(i);
        if (!v->Visible() || v->Opacity() == 0)
            continue;
        const TPointF p = ValuePoint(v, R);
        // A value with no finite pixel position is skipped by itself; the others still show.
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            continue;
        DrawPoint(Canvas, MakeRectF(p.x() - half.x(), p.y() - half.y(), p.x() + half.x(), p.y() + half.y()), v);
    }
}

bool TCXCustomPointChart::DefaultDrawOf(TCanvas &Canvas, const TRectF &R, TCXPointChartValue *Value)
{
    bool defaultDraw = true;
    if (OnCustomDrawValue)
        OnCustomDrawValue(this, Canvas, R, Value, defaultDraw);
    return defaultDraw;
}

void TCXCustomPointChart::DrawPoint(TCanvas &Canvas, const TRectF &ARect, TCXPointChartValue *Value)
{
    const double opacity = Opacity() * Value->Opacity();
    if (opacity == 0)
        return;
    TRectF r = ARect;
    // The growth is passed, not the new size: Scale 1.5 on a marker 20 pixels wide passes 10.
    if (Value->Scale() != 1)
        r = ExpandRectF(r, r.width() * (Value->Scale() - 1), r.height() * (Value->Scale() - 1));
    if (ShadowShown())
        DrawShadowShape(Canvas, r, FPointsInfo->Style(), 1);
    // Follows the shadow, which leaves its own brush and pen on the canvas. It also loads the font
    // that TextHeight measures for the label below.
    PrepareValueCanvas(Canvas, Value);
    // A handler that clears the flag replaces both the marker and its label; the shadow is already
    // on the canvas by then.
    if (!DefaultDrawOf(Canvas, r, Value))
        return;
    FPointsInfo->DrawMarker(Canvas, r, opacity);
    if (FOptions.Contains(TChartOption::coLabelEachPoint))
        DrawLabel(Canvas, Value, r.center().x(), r.center().y() - Canvas.TextHeight(QStringLiteral("W")));
}

void TCXCustomPointChart::DrawGlyph(TCanvas &Canvas, const TCXChartValue *Value, const TRectF &R)
{
    TCXCanvasStateGuard guard(Canvas);
    PrepareValueCanvas(Canvas, Value);
    // Value may be null, as for a glyph that stands for the whole series; only the chart's opacity
    // applies then.
    FPointsInfo->DrawMarker(Canvas, R, Opacity() * (Value ? Value->Opacity() : 1));
}

// ---- TCXScatterChart ----

TCXScatterChart::TCXScatterChart(TComponent *AOwner) : TCXCustomPointChart(AOwner)
{
    FCloseLine = true;
    FLineStyle = TLineChartStyle::lsCurveInterpolation;
    FLineChartElements = TBasicCharts{TBasicChart::bcArea};
}

void TCXScatterChart::CreatePreviewValues()
{
    if (IsLoading())
        return;
    TCXPointChartValues *values = Values();
    values->BeginUpdate();
    const auto end = qScopeGuard([values] { values->EndUpdate(); });
    struct P
    {
        double X, Y;
        const char *Caption;
    };
    static const P points[] = {{350, 75, "Research, Domestic"},          {379, 161, "Marketing, Domestic"},
                               {469, 161, "Development, Domestic"},       {397, 215, "Purchases, Domestic"},
                               {423, 301, "Manufacturing, Domestic"},     {350, 250, "Research, International"},
                               {277, 301, "Marketing, International"},    {303, 215, "Development, International"},
                               {231, 161, "Purchases, International"},    {321, 161, "Manufacturing, International"}};
    for (const P &p : points)
        values->Add(p.X, p.Y, QString::fromLatin1(p.Caption), 0, -1);
}

void TCXScatterChart::DrawLines(TCanvas &Canvas, const TRectF &R, bool IsShadow)
{
    // Both fields are changed below to steer the inherited painting, and the rollbacks restore
    // them on return.
    QScopedValueRollback<TBasicCharts> elements(FLineChartElements);
    QScopedValueRollback<TLineChartStyle> style(FLineStyle);
    // The area is drawn while FLineStyle still has its real setting. After that bcArea is removed,
    // so the line series does not fill an area of its own over this one.
    if (FLineChartElements.Contains(TBasicChart::bcArea))
        DrawScatterArea(Canvas, R, IsShadow);
    FLineChartElements.Exclude(TBasicChart::bcArea);
    // The outline has no stair form, so its lines are drawn straight to match the edge of the
    // polygon.
    if (FLineStyle == TLineChartStyle::lsStairStep || FLineStyle == TLineChartStyle::lsStairStepInverted)
        FLineStyle = TLineChartStyle::lsStraight;
    TCXCustomPointChart::DrawLines(Canvas, R, IsShadow);
}

void TCXScatterChart::DrawScatterArea(TCanvas &Canvas, const TRectF &R, bool IsShadow)
{
    TCanvasPoints points;
    int first = 0, last = -1;
    GetChartPoints(points, R, first, last);
    // The outline is one closed figure, so a single point without a finite position drops the
    // whole area.
    for (const TPointF &p : points)
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return;
    // For a shadow the fill stays as the caller prepared it.
    if (!IsShadow)
        Canvas.Fill()->SetColor(GetColor());
    if (FLineStyle == TLineChartStyle::lsCurveInterpolation || FLineStyle == TLineChartStyle::lsCurveApproximation)
        DrawSpline(Canvas, points, FLineStyle == TLineChartStyle::lsCurveApproximation, false, true, 1,
                   float(Opacity()));
    else
        TCXCanvasHelper::DrawPolygonPath(Canvas, points, int(points.size()) - 1, Opacity());
}
