/*
 * Draws bars at freely spaced X positions instead of one slot per index. A value holds X in
 * dimension 0 and the bar's number in dimension 1, and the collection is kept sorted by X. The
 * smallest gap between neighbouring X values, from Diff, is the unit for both the bar width and
 * the margin of the X axis; it is cached and marked stale when the data change. For painting,
 * PrepareCanvas turns that gap into a width for PaintBars, and GetValueRect turns a value into its
 * rectangle, stacked on the previous series where there is one.
 */
#include "CXSparseBarChart.h"
#include "CXCanvasHelper.h"
#include <QScopeGuard>
#include <cmath>
#include <limits>

// ---- TCXSparseBarChartValue ----

TCXSparseBarChartValue::TCXSparseBarChartValue(TCollection *Collection) : TCXBarChartValue(Collection)
{
    // Outside a collection there is nothing to supply the number of dimensions, so the value makes
    // room for X and Y itself.
    if (!ChartValues())
        FValues.resize(2);
}

// A value without a collection takes Y, slot 1, as its main number; SetDefaultValue mirrors this.
double TCXSparseBarChartValue::GetDefaultValue() const
{
    return ChartValues() ? TCXBarChartValue::GetDefaultValue() : GetValue(1);
}

void TCXSparseBarChartValue::SetDefaultValue(double Value)
{
    if (ChartValues())
        TCXBarChartValue::SetDefaultValue(Value);
    else
        SetValue(1, Value);
}

// ---- TCXSparseBarChartValues ----

TCXSparseBarChartValues::TCXSparseBarChartValues(TCXCustomChart *AOwner, TValueClass ValueClass)
    : TCXBarChartValues(AOwner, ValueClass)
{
    SetDimensions(2, 1, 0);
    // Sorting by X is what lets GetAxisCaption and CalcVisibleRange scan in order, and lets Diff
    // compare neighbours to find the smallest X gap.
    SetSortByDimension(0);
    SetSorted(true);
}

TCXCustomSparseBarChart *TCXSparseBarChartValues::Owner() const
{
    // Null when the owner is not a sparse bar chart; the axis range functions test for that.
    return qobject_cast<TCXCustomSparseBarChart *>(TCXChartValues::Owner());
}

TCXSparseBarChartValue *TCXSparseBarChartValues::Add(double X, double Y, const QString &Caption, TAlphaColor Color)
{
    return static_cast<TCXSparseBarChartValue *>(TCXChartValues::Add(TCXChartValueTypeArray{X, Y}, Caption, Color));
}

TCXSparseBarChartValue *TCXSparseBarChartValues::Add(double Value, const QString &Caption, TAlphaColor Color)
{
    // Without an X the bar goes one unit right of the largest: after X = 9 it lands at 10.
    return Add(MaxValues(0) + 1, Value, Caption, Color);
}

void TCXSparseBarChartValues::UpdateMetaData() const
{
    // Set before the base call, so a Diff() reached from inside it recomputes. Notify and
    // DoValueChanged follow the same order.
    m_diffStale = true;
    TCXBarChartValues::UpdateMetaData();
}

void TCXSparseBarChartValues::Notify(TCollectionItem *Item, TCollectionNotification Action)
{
    m_diffStale = true;
    TCXBarChartValues::Notify(Item, Action);
}

void TCXSparseBarChartValues::DoValueChanged(TCXChartValue *Item, int Dimension)
{
    m_diffStale = true;
    TCXBarChartValues::DoValueChanged(Item, Dimension);
}

TCXChartValueTypeArray TCXSparseBarChartValues::Diff() const
{
    // The size test also forces a computation when the cache does not fit the current number of
    // dimensions.
    if (!m_diffStale && FDiff.size() == DimensionCount())
        return FDiff;
    const int dims = DimensionCount();
    FDiff = TCXChartValueTypeArray(dims, 0.0);
    for (int d = 0; d < dims; ++d) {
        double smallest = std::numeric_limits<double>::infinity();
        for (int k = 0; k + 1 < Count(); ++k) {
            const double diff = std::abs(Items(k + 1)->GetValue(d) - Items(k)->GetValue(d));
            // Equal neighbours are skipped, otherwise one duplicate X would shrink the bars to
            // nothing: X = 2, 2, 5 gives 3.
            if (diff > 0 && diff < smallest)
                smallest = diff;
        }
        // A single value, or values that all share one number, have no spacing: 0, not infinity.
        FDiff[d] = std::isfinite(smallest) ? smallest : 0;
    }
    m_diffStale = false;
    return FDiff;
}

double TCXSparseBarChartValues::Diff(int Dim) const
{
    return Diff().value(Dim);
}

double TCXSparseBarChartValues::GetAxisMaximum(int Dimension) const
{
    const TCXCustomSparseBarChart *chart = Owner();
    if (Dimension >= 2)
        return 0;
    if (!chart)
        return MaxValues(Dimension);
    // In a horizontal chart the two dimensions trade axes, so the index is flipped.
    const int d = chart->IsVertical() ? Dimension : 1 - Dimension;
    if (d == 1)
        return chart->GroupStyle() == TCXGroupStyle::gsStacked100 ? 100
                                                                  : std::max(chart->GetAdjOrigin(), MaxValues(1));
    // Room for the outer bar: with the largest X at 9, a gap of 1 and BarSizePct 80 the axis ends
    // at 9.8, while the bar itself reaches 9.4.
    return MaxValues(0) + Diff(0) * chart->BarSizePct() / 100.0;
}

double TCXSparseBarChartValues::GetAxisMinimum(int Dimension) const
{
    const TCXCustomSparseBarChart *chart = Owner();
    if (Dimension >= 2)
        return 0;
    if (!chart)
        return MinValues(Dimension);
    const int d = chart->IsVertical() ? Dimension : 1 - Dimension;
    if (d == 1)
        return chart->GroupStyle() == TCXGroupStyle::gsStacked100 ? 0 : std::min(chart->GetAdjOrigin(), MinValues(1));
    return MinValues(0) - Diff(0) * chart->BarSizePct() / 100.0;
}

// ---- TCXCustomSparseBarChart ----

TCXCustomSparseBarChart::TCXCustomSparseBarChart(TComponent *AOwner) : TCXCustomBarChart(AOwner)
{
    UseValues(std::make_unique<TCXSparseBarChartValues>(this));
}

QString TCXCustomSparseBarChart::GetAxisCaption(const TChartAxis *Axis, int &Index, double Value) const
{
    if (Axis && !UsesCaptionAxis(Axis))
        return Axis->FormatValue(Value);
    // Index is an upper starting point and is lowered to the last value whose X does not exceed
    // Value. With X = 0, 3, 5, Index 2 and Value 4 it becomes 1. With no values it ends at -1 and
    // the caption is empty.
    Index = std::min(Index, FValues->Count() - 1);
    while (Index > 0 && Values()->Items(Index)->X() > Value)
        --Index;
    return Index >= 0 && Index < FValues->Count() ? FValues->Items(Index)->Caption() : QString();
}

int TCXCustomSparseBarChart::CalcVisibleRange(const TChartAxis *Axis)
{
    const int n = FValues->Count();
    if (!Axis)
        Axis = CategoryAxis();
    if (!FValues->Sorted() || !Axis) {
        FFirstIndex = 0;
        FLastIndex = n - 1;
    } else {
        // By X, whichever axis shows it; one value beyond the window on each side is drawn too.
        const double zmin = Axis->ZoomMinimum(), zmax = Axis->ZoomMaximum();
        // With X = 0, 3, 5, 6, 8, 9 and a window of 4 to 6, first is 1 (X = 3) and last is 4 (X =
        // 8).
        int first = -1, last = -1;
        for (int i = 0; i < n && last < 0; ++i) {
            const double x = Values()->Items(i)->X();
            if (first < 0 && x >= zmin)
                first = std::max(0, i - 1);
            if (x > zmax)
                last = i;
        }
        // If no value reaches the window's start or passes its end, that side falls back to the
        // end of the list; an empty list gives a count of 0.
        FFirstIndex = first < 0 ? 0 : first;
        FLastIndex = last < 0 ? n - 1 : last;
    }
    FVisibleCount = FLastIndex - FFirstIndex + 1;
    return FVisibleCount;
}

void TCXCustomSparseBarChart::CreatePreviewValues()
{
    if (IsLoading())
        return;
    TCXSparseBarChartValues *values = Values();
    values->BeginUpdate();
    const auto end = qScopeGuard([values] { values->EndUpdate(); });
    struct B
    {
        double X, V;
        const char *Caption;
    };
    static const B bars[] = {{0, 1000, "Manufacturing"}, {3, 3000, "Marketing"},   {5, 500, "Research"},
                             {6, 750, "Sales"},          {8, 4000, "Development"}, {9, 1500, "Purchases"}};
    for (const B &b : bars)
        values->Add(b.X, b.V, QString::fromLatin1(b.Caption), 0);
}

TRectF TCXCustomSparseBarChart::GetValueRect(const TRectF &ChartRect, const TCXBarChartValue *Value,
                                             const TCXCustomChart *GroupPrevious, double HalfWidth, double Origin,
                                             double Offset) const
{
    const int i = Value->Index();
    // Stacked series are matched by index, not by X, so their values need to line up in order.
    const double c = GroupPrevious ? GroupPrevious->GetCumulativeValue(i, 1, metaObject()) : 0;
    const double total = FGroupStyle == TCXGroupStyle::gsStacked100 ? GetCumulativeTotal(i, 1, metaObject()) : 1;
    return BarRect(ChartRect, Value->GetValue(0), Value->GetValue(1), c, total, HalfWidth, Origin, Offset);
}

void TCXCustomSparseBarChart::PrepareCanvas(TCanvas &Canvas, const TRectF &R)
{
    if (FValues->Count() == 0 || !HorizontalAxis() || !VerticalAxis())
        return;
    TCXCanvasStateGuard guard(Canvas);
    PrepareValueCanvas(Canvas, nullptr);
    const double diff = Values()->Diff(0);
    const TChartAxis *cat = CategoryAxis();
    // Subtracting the pixel of 0 leaves a length free of the axis offset. FBarSize is in pixels,
    // whereas half below is in axis units.
    FBarSize = float((cat->AxisToPixel(diff, R) - cat->AxisToPixel(0, R)) * FBarSizePct / 100.0);
    // With no spacing to measure, as for a single bar, a gap of 1 is assumed: 80 percent gives a
    // half width of 0.4.
    const double half = diff != 0 ? diff * FBarSizePct / 200.0 : FBarSizePct / 200.0;
    PaintBars(Canvas, R, half, true);
}
