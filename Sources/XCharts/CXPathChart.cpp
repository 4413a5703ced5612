/*
 * Draws a series of free shapes, each laid out from axis units into pixels and painted with its
 * own brush, pen and caption. PrepareCanvas decides whether all layouts are stale; DrawValue then
 * maps a value's rectangle through the axes, has UpdatePath rebuild the working copy if needed,
 * and fills, strokes and labels it. Two flags drive the rebuilding: FNeedPathUpdate on a value,
 * raised when its shape or numbers change, and FUpdatePaths on the chart, raised by a resize, new
 * options, a range calculation or a glyph. The collection adds Width and Height to its maxima, so
 * they describe the shapes' far edges.
 */
#include "CXPathChart.h"
#include "CXCanvasHelper.h"
#include <QScopeGuard>
#include <cmath>

namespace {

// The text alignments of a caption: horizontal, then vertical.
std::pair<TTextAlign, TTextAlign> TextAligns(T2DTextAlignment A)
{
    static const TTextAlign order[3] = {TTextAlign::Leading, TTextAlign::Center, TTextAlign::Trailing};
    // Columns of the enumeration are horizontal, rows vertical: value 5 gives 5 % 3 = 2, Trailing,
    // and 5 / 3 = 1, Center. The enumerators must keep that order and stay within 0 to 8, or the
    // index leaves the table.
    const int i = int(A);
    return {order[i % 3], order[i / 3]};
}

} // namespace

// ---- TCXPathChartValue ----

TCXPathChartValue::TCXPathChartValue(TCollection *Collection)
    : TCX2DChartValue(nullptr), FBrush(std::make_unique<TBrush>(TBrushKind::Solid, 0xFFFFFFFF)),
      FPen(std::make_unique<TStrokeBrush>(TBrushKind::Solid, 0xFFA9A9A9)), FFont(std::make_unique<TFont>()),
      FCurrent(std::make_unique<TCXPathData>()), FData(std::make_unique<TCXPathData>())
{
    FPen->SetThickness(1);
    // Without a collection of chart values the cast is null and the value gets four slots: X, Y,
    // Width and Height.
    auto *values = qobject_cast<TCXChartValues *>(Collection);
    FValues.resize(values ? values->DimensionCount() : 4);
    // The base constructor was handed nullptr so that joining happens here, with the slots sized
    // and the brush built. Notify casts the item to this class and colours its brush, which could
    // not work from inside the base constructor.
    if (Collection)
        SetCollection(Collection);
    FData->OnChanged = [this](TCXPathData *Sender) { ObjectChanged(Sender); };
    FBrush->SetOnChanged([this] { ObjectChanged(FBrush.get()); });
    FPen->SetOnChanged([this] { ObjectChanged(FPen.get()); });
    connect(FFont.get(), &TFont::Changed, this, [this] { ObjectChanged(FFont.get()); });
    FNeedPathUpdate = true;
}

TCXPathChartValue::~TCXPathChartValue()
{
    // The hooks capture this, so they are cut before the members are destroyed; a late change from
    // one of them must not reach a value that is half gone.
    FData->OnChanged = {};
    FBrush->SetOnChanged({});
    FPen->SetOnChanged({});
    FFont->disconnect(this);
}

TCXPathChartValues *TCXPathChartValue::Collection() const
{
    return qobject_cast<TCXPathChartValues *>(ChartValues());
}

void TCXPathChartValue::ObjectChanged(QObject *Sender)
{
    // Only a new shape invalidates the layout. Brush, pen and font changes need a repaint but
    // leave the working copy as it is.
    if (Sender == FData.get())
        FNeedPathUpdate = true;
    SignalChange();
}

void TCXPathChartValue::DoValueChanged(int Dimension)
{
    // Raised before the base call, so that whatever the base notifies already finds the layout
    // marked as stale.
    FNeedPathUpdate = true;
    TCX2DChartValue::DoValueChanged(Dimension);
}

void TCXPathChartValue::SetAlignment(T2DTextAlignment Value)
{
    if (Value == FAlignment)
        return;
    FAlignment = Value;
    SignalChange();
}

// FData stays the same object and only its contents are replaced, so pointers obtained from Data()
// and the change hook remain valid.
void TCXPathChartValue::SetData(const TCXPathData *Value)
{
    FData->Assign(Value);
    ObjectChanged(FData.get());
}

TRectF TCXPathChartValue::ShapeRect() const
{
    return MakeRectF(X(), Y(), X() + Width(), Y() + Height());
}

// Inverse of ShapeRect: a rectangle from (10, 20) to (40, 60) is stored as X 10, Y 20, Width 30,
// Height 40.
void TCXPathChartValue::SetShapeRect(const TRectF &Value)
{
    SetX(Value.left());
    SetY(Value.top());
    SetWidth(Value.right() - Value.left());
    SetHeight(Value.bottom() - Value.top());
}

// Keeps the brush in step with the value's colour. It works one way only: ObjectChanged does not
// carry a brush colour back to the value.
void TCXPathChartValue::SetColor(TAlphaColor Value)
{
    TCX2DChartValue::SetColor(Value);
    FBrush->SetColor(Value);
}

void TCXPathChartValue::Assign(const TPersistent *Source)
{
    // The working copy is not taken over, since it fits the source's pixel rectangle; the flag has
    // it rebuilt here. A source of another class supplies just what the base understands.
    if (auto *src = qobject_cast<const TCXPathChartValue *>(Source)) {
        FAlignment = src->FAlignment;
        FBrush->Assign(src->FBrush.get());
        FPen->Assign(src->FPen.get());
        FFont->Assign(src->FFont.get());
        FData->Assign(src->FData.get());
        FNeedPathUpdate = true;
    }
    TCX2DChartValue::Assign(Source);
}

void TCXPathChartValue::UpdatePath(const TRectF &ARect, bool PreserveAspectRatio)
{
    // Each layout starts again from the untouched shape, so scaling never accumulates from one
    // paint to the next.
    FCurrent->Assign(FData.get());
    const TRectF b = FData->GetBounds();
    // A shape with zero width or height gives 0 and skips the layout, which would divide by that
    // side.
    const double area = b.width() * b.height();
    // A product that is not a number counts as an area.
    if (area != 0 || std::isnan(area)) {
        if (PreserveAspectRatio) {
            TRectF f = b;
            FitRectF(f, ARect, false);
            FCurrent->FitToRect(f);
        } else {
            // Moving the corner to the origin first keeps the scale from shifting it. Bounds (100,
            // 100) to (300, 200) put into (10, 20) to (60, 70) are scaled by 0.25 and 0.5 to 50 by
            // 50, then moved to (10, 20).
            FCurrent->Translate(-b.left(), -b.top());
            FCurrent->Scale(ARect.width() / b.width(), ARect.height() / b.height());
            FCurrent->Translate(ARect.left(), ARect.top());
        }
    }
    FNeedPathUpdate = false;
}

// ---- TCXPathChartValues ----

TCXPathChartValues::TCXPathChartValues(TCXCustomChart *AOwner, TValueClass ValueClass)
    : TCX2DChartValues(AOwner, ValueClass)
{
    // Four dimensions, because a value keeps Width in slot 2 and Height in slot 3, as FWidthDim
    // and FHeightDim say.
    SetDimensions(4, 1, 0);
}

void TCXPathChartValues::Notify(TCollectionItem *Item, TCollectionNotification Action)
{
    // The base runs first, so the colour read below is the one it has left on the item.
    TCX2DChartValues::Notify(Item, Action);
    if (Action == TCollectionNotification::cnAdded)
        if (auto *v = qobject_cast<TCXPathChartValue *>(Item))
            v->Brush()->SetColor(v->Color());
}

// Reports the far edge instead of the position: X 10 with Width 30 reaches 40, so a range built
// from it has room for the whole shape.
double TCXPathChartValues::GetItemMaxValue(const TCXChartValue *Item, int Dim) const
{
    if (Dim == FXDim)
        return Item->GetValue(Dim) + Item->GetValue(FWidthDim);
    if (Dim == FYDim)
        return Item->GetValue(Dim) + Item->GetValue(FHeightDim);
    return Item->GetValue(Dim);
}

void TCXPathChartValues::UpdateItemMetaData(int Flags, const TCXChartValue *Item, int Dim) const
{
    // Bit 2 is withheld from the base call because the maximum is recorded below from
    // GetItemMaxValue, with the width or height included.
    TCX2DChartValues::UpdateItemMetaData(Flags & ~2, Item, Dim);
    if (Flags & 2)
        FMaxValue[Dim] = GetItemMaxValue(Item, Dim);
}

TCXPathChartValue *TCXPathChartValues::Add(const QString &Path, const QString &Caption, TAlphaColor Color)
{
    BeginUpdate();
    const auto end = qScopeGuard([this] { EndUpdate(); });
    // Parsed into a scratch path first, because the bounds are needed as the value's numbers. The
    // preview hexagon, for example, gets X 742, Y 75, Width 216 and Height 250.
    TCXPathData shape;
    shape.SetData(Path);
    const TRectF b = shape.GetBounds();
    // The cast relies on the class given to the constructor being TCXPathChartValue or derived
    // from it.
    auto *v = static_cast<TCXPathChartValue *>(TCXChartValues::Add(
        TCXChartValueTypeArray{b.left(), b.top(), b.right() - b.left(), b.bottom() - b.top()}, Caption, Color));
    v->SetData(&shape);
    return v;
}

TCXPathChartValue *TCXPathChartValues::Add(const TRectF &ARect, const QString &Path, const QString &Caption,
                                           TAlphaColor Color)
{
    BeginUpdate();
    const auto end = qScopeGuard([this] { EndUpdate(); });
    auto *v = static_cast<TCXPathChartValue *>(TCXChartValues::Add(
        TCXChartValueTypeArray{ARect.left(), ARect.top(), ARect.right() - ARect.left(), ARect.bottom() - ARect.top()},
        Caption, Color));
    // Parsing straight into the value's shape fires its change hook, which marks the layout as
    // stale.
    v->Data()->SetData(Path);
    return v;
}

// ---- TCXPathChart ----

TCXPathChart::TCXPathChart(TComponent *AOwner) : TCXChart(AOwner)
{
    UseValues(std::make_unique<TCXPathChartValues>(this));
    FOptions.Include(TChartOption::coLabelEachPoint);
}

void TCXPathChart::SetPathOptions(const TPathOptions &Value)
{
    if (Value == FPathOptions)
        return;
    FPathOptions = Value;
    FUpdatePaths = true;
    DoChanged();
}

void TCXPathChart::Resize()
{
    TCXChart::Resize();
    FUpdatePaths = true;
}

int TCXPathChart::CalcVisibleRange(const TChartAxis *)
{
    // All values count as visible, whatever the axis. With no values the last index is -1 and the
    // count 0.
    FFirstIndex = 0;
    FLastIndex = FValues->Count() - 1;
    FVisibleCount = FValues->Count();
    FUpdatePaths = true;
    return FVisibleCount;
}

void TCXPathChart::CreatePreviewValues()
{
    if (IsLoading())
        return;
    TCXPathChartValues *values = Values();
    values->BeginUpdate();
    // The guard closes the batch on every way out, an exception included.
    const auto end = qScopeGuard([values] { values->EndUpdate(); });
    values->Add(QStringLiteral("M350,75 L379,161 L469,161 L397,215 L423,301 L350,250 L277,301 L303,215 L231,161 "
                               "L321,161 Z"),
                QStringLiteral("Star"), 0);
    values->Add(QStringLiteral("M850,75 L958,137.5 L958,262.5 L850,325 L742,262.600006103516 L742,137.5 Z"),
                QStringLiteral("Hexagon"), 0);
    values->Add(
        QStringLiteral(
            "M366.18994140625,517.8798828125 L363.389892578125,520.83984375 L322.909912109375,561.31982421875 "
            "L319.949951171875,564.11962890625 L322.909912109375, 566.83984375 L396.669921875,640.83984375 "
            "L322.909912109375,714.759765625 L319.949951171875,717.31982421875 L322.909912109375,720.0400390625 "
            "L363.389892578125, 760.52001953125 L366.10986328125,763.56005859375 L368.909912109375,760.52001953125 "
            "L442.669921875,686.83984375 L516.349853515625,760.52001953125 L519.14990234375, 763.56005859375 "
            "L521.869873046875,760.52001953125 L562.349853515625,720.0400390625 L565.14990234375,717.31982421875 "
            "L562.349853515625,714.52001953125 L488.669921875, 640.83984375 L562.349853515625,566.83984375 "
            "L565.14990234375,564.0400390625 L562.349853515625,561.31982421875 L521.869873046875,520.83984375 "
            "L519.14990234375, 517.83984375 L516.349853515625,520.83984375 L442.669921875,594.52001953125 "
            "L368.909912109375,520.83984375 L366.18994140625,517.8798828125 Z "),
        QStringLiteral("Cancel"), 0);
}

TRectF TCXPathChart::GetValueRect(const TRectF &ChartRect, const TCXPathChartValue *Value) const
{
    const TChartAxis *h = HorizontalAxis(), *v = VerticalAxis();
    const double off = GetAdjOffsetVertical();
    const double left = h->AxisToPixel(Value->X(), ChartRect);
    const double right = h->AxisToPixel(Value->X() + Value->Width(), ChartRect);
    double top = v->AxisToPixel(Value->Y() + off, ChartRect);
    double bottom = v->AxisToPixel(Value->Y() + Value->Height() + off, ChartRect);
    // Pixels usually grow downwards while axis values grow upwards, so Y + Height tends to land
    // above Y. The swap makes the rectangle upright, for a reversed axis too.
    if (top > bottom)
        std::swap(top, bottom);
    return MakeRectF(left, top, right, bottom);
}

void TCXPathChart::PrepareValueCanvas(TCanvas &Canvas, const TCXChartValue *Value)
{
    auto *path = qobject_cast<const TCXPathChartValue *>(Value);
    // Without a path value the series' own brush, pen and font apply; PrepareCanvas uses this as
    // the starting state.
    if (!path) {
        ApplyCanvasAttributes(Canvas, FBrush.get(), FPen.get(), FFont.get());
        return;
    }
    ApplyCanvasAttributes(Canvas, path->Brush(), path->Pen(), path->Font());
    // Comes after the brush is applied and overrides its colour, so a solid brush shows the
    // value's or the series' colour, not its own.
    Canvas.Fill()->SetColor(FOptions.Contains(TChartOption::coColorEachPoint) ? path->Color() : GetColor());
}

void TCXPathChart::PrepareCanvas(TCanvas &Canvas, const TRectF &R)
{
    if (!HorizontalAxis() || !VerticalAxis())
        return;
    TCXCanvasStateGuard guard(Canvas);
    PrepareValueCanvas(Canvas, nullptr);
    // An earlier request is kept, and a different chart rectangle adds one: the working copies
    // hold pixels of the rectangle drawn before.
    FUpdatePaths = FUpdatePaths || !SameRectF(R, FDrawnRect);
    FDrawnRect = R;
    // Every value, whatever the axis window: the window only moves and scales the shapes.
    for (int i = 0; i < FValues->Count(); ++i) {
        TCXPathChartValue *v = Values()->Items(i);
        if (v->Visible() && v->Opacity() > 0)
            DrawValue(Canvas, R, v);
    }
    FUpdatePaths = false;
}

void TCXPathChart::DrawValue(TCanvas &Canvas, const TRectF &ChartRect, TCXPathChartValue *Value)
{
    const TRectF r = GetValueRect(ChartRect, Value);
    // An axis may have no finite pixel for a value; such a rectangle would spread into every point
    // of the layout.
    if (!std::isfinite(r.left()) || !std::isfinite(r.top()) || !std::isfinite(r.right()) ||
        !std::isfinite(r.bottom()))
        return;
    PrepareValueCanvas(Canvas, Value);
    if (FUpdatePaths || Value->NeedPathUpdate())
        Value->UpdatePath(r, FPathOptions.Contains(TPathOption::poPreserveAspectRatio));
    const double opacity = Opacity() * Value->Opacity();
    // The stroke follows the fill, so its inner half is not painted over.
    Canvas.FillPath(*Value->Current(), opacity);
    Canvas.DrawPath(*Value->Current(), opacity);
    if (FOptions.Contains(TChartOption::coLabelEachPoint))
        DrawLabel(Canvas, Value, r);
}

void TCXPathChart::DrawLabel(TCanvas &Canvas, const TCXChartValue *Value, const TRectF &R)
{
    auto *path = qobject_cast<const TCXPathChartValue *>(Value);
    if (!path) {
        TCXChart::DrawLabel(Canvas, Value, R);
        return;
    }
    TCXCanvasStateGuard guard(Canvas);
    TCXCanvasHelper::SetFillBrush(Canvas, FontFill());
    const QString text = FormatValue(Value, ValueLabelStyle());
    const auto [h, v] = TextAligns(path->Alignment());
    // A negative Width leaves right smaller than left, and the text needs an ordered rectangle.
    const TRectF r = MakeRectF(std::min(R.left(), R.right()), R.top(), std::max(R.left(), R.right()), R.bottom());
    Canvas.FillText(r, text, true, Opacity() * Value->Opacity(), {}, h, v);
}

void TCXPathChart::DrawGlyph(TCanvas &Canvas, const TCXChartValue *Value, const TRectF &R)
{
    // The const is cast away because laying out for the glyph rewrites the value's working copy.
    auto *path = qobject_cast<TCXPathChartValue *>(const_cast<TCXChartValue *>(Value));
    if (!path) {
        TCXChart::DrawGlyph(Canvas, Value, R);
        return;
    }
    TCXCanvasStateGuard guard(Canvas);
    PrepareValueCanvas(Canvas, Value);
    path->UpdatePath(R, FPathOptions.Contains(TPathOption::poPreserveAspectRatio));
    const double opacity = Opacity() * Value->Opacity();
    Canvas.FillPath(*path->Current(), opacity);
    Canvas.DrawPath(*path->Current(), opacity);
    // The working paths now fit the glyph: every value is laid out again at the next paint.
    FUpdatePaths = true;
}
