/*
 * Builds guide values and paints them as lines that run from edge to edge of the plot rectangle. A
 * value's point is turned into pixels by the two axes, and its orientation set then decides which
 * of the two lines are drawn through it. CalcVisibleRange sets the index range that PrepareCanvas
 * walks, so it has to run before painting. The constructor replaces the brush, pen and value
 * collection of the base with the guide's own kinds.
 */
#include "CXGuideChart.h"
#include "CXCanvasHelper.h"
#include <QScopeGuard>
#include <cmath>

// ---- TCXGuideChartValue ----

void TCXGuideChartValue::SetOrientation(const TLineOrientations &Value)
{
    if (Value == FOrientation)
        return;
    FOrientation = Value;
    SignalChange();
}

void TCXGuideChartValue::Assign(const TPersistent *Source)
{
    // The field is written directly, so copying the orientation raises no signal of its own as
    // SetOrientation would.
    if (auto *src = qobject_cast<const TCXGuideChartValue *>(Source))
        FOrientation = src->FOrientation;
    TCX2DChartValue::Assign(Source);
}

// ---- TCXGuideChartValues ----

TCXGuideChartValue *TCXGuideChartValues::Add(double Number, const QString &Caption, TAlphaColor Color,
                                             const TLineOrientations &Orientation)
{
    BeginUpdate();
    // Closes the update on every way out, an exception included, so BeginUpdate stays paired while
    // the value is added and then given its orientation.
    const auto end = qScopeGuard([this] { EndUpdate(); });
    auto *v = static_cast<TCXGuideChartValue *>(TCX2DChartValues::Add(Number, Caption, Color));
    v->SetOrientation(Orientation);
    return v;
}

TCXGuideChartValue *TCXGuideChartValues::Add(double X, double Y, const QString &Caption, TAlphaColor Color,
                                             const TLineOrientations &Orientation)
{
    BeginUpdate();
    const auto end = qScopeGuard([this] { EndUpdate(); });
    auto *v = static_cast<TCXGuideChartValue *>(TCX2DChartValues::Add(X, Y, Caption, Color));
    v->SetOrientation(Orientation);
    return v;
}

// ---- TCXGuideChart ----

TCXGuideChart::TCXGuideChart(TComponent *AOwner) : TCXChart(AOwner)
{
    // The base made its brush and pen before this class existed.
    const TAlphaColor color = FBrush->Color();
    FBrush = CreateBrush();
    // The old brush is gone after the assignment above, which is why its colour was read out
    // first.
    FBrush->SetColor(color);
    FPen = CreatePen();
    // The handlers sit on the brush and pen objects, so the new ones need their own before changes
    // to them reach DoChange.
    FBrush->SetOnChanged([this] { DoChange(FBrush.get()); });
    FPen->SetOnChanged([this] { DoChange(FPen.get()); });
    UseValues(std::make_unique<TCXGuideChartValues>(this));
    FPen->SetDash(TStrokeDash::DashDot);
    FPen->SetThickness(1);
    FBrush->SetKind(TBrushKind::Solid);
}

std::unique_ptr<TBrush> TCXGuideChart::CreateBrush() const
{
    return std::make_unique<TCXGuideChartBrush>(TBrushKind::Solid, 0xFF000000);
}

std::unique_ptr<TStrokeBrush> TCXGuideChart::CreatePen() const
{
    return std::make_unique<TCXGuideChartPen>(TBrushKind::Solid, 0xFF000000);
}

// Takes in the whole collection whatever the axis. An empty one gives 0 to -1 and a count of 0, so
// the painting loop does not run.
int TCXGuideChart::CalcVisibleRange(const TChartAxis *)
{
    FFirstIndex = 0;
    FLastIndex = FValues->Count() - 1;
    FVisibleCount = FValues->Count();
    return FVisibleCount;
}

void TCXGuideChart::CreatePreviewValues()
{
    if (IsLoading())
        return;
    TCXGuideChartValues *values = Values();
    values->BeginUpdate();
    const auto end = qScopeGuard([values] { values->EndUpdate(); });
    values->Add(50, 10, QStringLiteral("10"), 0, TLineOrientations{TLineOrientation::lnHorizontal});
    values->Add(50, 75, QStringLiteral("75"), 0, TLineOrientations{TLineOrientation::lnHorizontal});
}

void TCXGuideChart::PrepareCanvas(TCanvas &Canvas, const TRectF &R)
{
    if (!HorizontalAxis() || !VerticalAxis())
        return;
    TCXCanvasStateGuard guard(Canvas);
    PrepareValueCanvas(Canvas, nullptr);
    // The stored range may be older than the collection: a last index of 4 with three values left
    // becomes 2.
    const int last = std::min(FLastIndex, FValues->Count() - 1);
    for (int i = std::max(FFirstIndex, 0); i <= last; ++i) {
        const TCXGuideChartValue *v = Values()->Items(i);
        if (!v->Visible() || v->Opacity() == 0)
            continue;
        PrepareValueCanvas(Canvas, v);
        const double x = HorizontalAxis()->AxisToPixel(v->X(), R);
        // The offset is added before the conversion, so it counts in axis units, not pixels.
        const double y = VerticalAxis()->AxisToPixel(v->Y() + GetAdjOffsetVertical(), R);
        const double o = Opacity() * v->Opacity();
        // Each line needs only its own coordinate to be finite, while the label needs both.
        if (v->Orientation().Contains(TLineOrientation::lnHorizontal) && std::isfinite(y))
            DrawGuideLine(Canvas, R, x, y, TLineOrientation::lnHorizontal, o);
        if (v->Orientation().Contains(TLineOrientation::lnVertical) && std::isfinite(x))
            DrawGuideLine(Canvas, R, x, y, TLineOrientation::lnVertical, o);
        if (FOptions.Contains(TChartOption::coLabelEachPoint) && std::isfinite(x) && std::isfinite(y)) {
            Canvas.Font()->Assign(FFont.get());
            // With a caption 40 pixels wide and x at 100 the label goes to 125, so text centred
            // there starts at 105.
            DrawLabel(Canvas, v, x + Canvas.TextWidth(v->Caption()) / 2 + 5, y - Canvas.TextHeight(QStringLiteral("A")));
        }
    }
}

// Reads only the coordinate that fits the orientation; PrepareCanvas relies on this when the other
// one is not finite.
void TCXGuideChart::DrawGuideLine(TCanvas &Canvas, const TRectF &R, double X, double Y, TLineOrientation Orientation,
                                  double AOpacity)
{
    if (Orientation == TLineOrientation::lnHorizontal)
        Canvas.DrawLine(TPointF(R.left(), Y), TPointF(R.right(), Y), AOpacity);
    else
        Canvas.DrawLine(TPointF(X, R.top()), TPointF(X, R.bottom()), AOpacity);
}
