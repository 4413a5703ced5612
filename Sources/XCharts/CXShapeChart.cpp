/*
 * Draws a separate shape for each value, with its own size, style, brush, pen, font and caption
 * alignment. Width and height are kept as value dimensions beside X and Y, so the value range and
 * the pixel rectangle come from the same numbers. The chart's marker description serves as a
 * default shape whose look is copied into newly added values; after that each value can be changed
 * on its own. PrepareCanvas does not call the point series' painting, so no lines join the values.
 */
#include "CXShapeChart.h"
#include "CXCanvasHelper.h"
#include "CXChartPanel.h"
#include <QScopeGuard>
#include <cmath>

namespace {

// The text alignments of a caption: horizontal, then vertical.
std::pair<TTextAlign, TTextAlign> TextAligns(T2DTextAlignment A)
{
    static const TTextAlign order[3] = {TTextAlign::Leading, TTextAlign::Center, TTextAlign::Trailing};
    // Relies on the enum running through three horizontal places for each vertical one: 5 gives 5
    // % 3 = 2, Trailing, and 5 / 3 = 1, Center. A number above 8 would index past the table.
    const int i = int(A);
    return {order[i % 3], order[i / 3]};
}

float CornerDepth(const TRectF &R)
{
    // A twentieth of the width, at least 1: 100 gives 5, 12 gives 1.
    return float(std::max(std::abs(R.width()) / 20, 1.0));
}

// No picture is ever handed to a shape: an image style shows its frame.
TCXShapeStyle DrawnStyle(TCXShapeStyle S)
{
    return S == TCXShapeStyle::ssImage     ? TCXShapeStyle::ssRectangle
           : S == TCXShapeStyle::ss3DImage ? TCXShapeStyle::ss3DRectangle
                                           : S;
}

} // namespace

// ---- TCXShapeChartValue ----

TCXShapeChartValue::TCXShapeChartValue(TCollection *Collection)
    : TCXPointChartValue(nullptr), FBrush(std::make_unique<TBrush>(TBrushKind::Solid, 0xFFFFFFFF)),
      FPen(std::make_unique<TStrokeBrush>(TBrushKind::Solid, 0xFFA9A9A9)), FFont(std::make_unique<TFont>())
{
    // The base class is given no collection, so the value does not join one until SetCollection
    // below, when its numbers, brush, pen and font are ready to be read.
    auto *values = qobject_cast<TCXChartValues *>(Collection);
    // At least four numbers, even without a collection, because indexes 2 and 3 hold the width and
    // height written below.
    FValues.resize(std::max(4, values ? values->DimensionCount() : 4));
    if (values) {
        if (auto *chart = qobject_cast<TCXCustomPointChart *>(values->Owner())) {
            const TCXCustomChartPointInfo *info = chart->PointsInfo();
            FBrush->Assign(info->Brush());
            FPen->Assign(info->Pen());
            FStyle = info->Style();
            FValues[2] = info->Width();
            FValues[3] = info->Height();
        }
        // Font and alignment exist only on a default shape, so they need the narrower chart type;
        // style and size come from any point chart.
        if (auto *chart = qobject_cast<TCXShapeChart *>(values->Owner())) {
            FFont->Assign(chart->DefaultShape()->Font());
            FAlignment = chart->DefaultShape()->Alignment();
        }
    }
    if (Collection)
        SetCollection(Collection);
    // The callbacks are attached last, so the copying above does not report changes of a value
    // still being built.
    FBrush->SetOnChanged([this] { ObjectChanged(); });
    FPen->SetOnChanged([this] { ObjectChanged(); });
    connect(FFont.get(), &TFont::Changed, this, [this] { ObjectChanged(); });
}

TCXShapeChartValue::~TCXShapeChartValue()
{
    // The callbacks capture this value, so they are detached before its members are destroyed.
    FBrush->SetOnChanged({});
    FPen->SetOnChanged({});
    FFont->disconnect(this);
}

void TCXShapeChartValue::ObjectChanged()
{
    SignalChange();
}

void TCXShapeChartValue::SetStyle(TCXShapeStyle Value)
{
    if (Value == FStyle)
        return;
    FStyle = Value;
    SignalChange();
}

void TCXShapeChartValue::SetAlignment(T2DTextAlignment Value)
{
    if (Value == FAlignment)
        return;
    FAlignment = Value;
    SignalChange();
}

double TCXShapeChartValue::Radius() const
{
    // The diagonal of the shape's size: 30 by 40 gives 50.
    return std::hypot(Width(), Height());
}

void TCXShapeChartValue::SetRadius(double Value)
{
    const double r = Radius();
    // Both sides grow by one factor, which keeps the proportions: radius 100 on a shape of 30 by
    // 40 gives factor 2 and 60 by 80.
    const double f = r != 0 ? Value / r : Value;
    const double w = Width() * f, h = Height() * f;
    SetWidth(w);
    SetHeight(h);
}

void TCXShapeChartValue::SetColor(TAlphaColor Value)
{
    TCXPointChartValue::SetColor(Value);
    // The brush follows the value's colour, so code that reads the brush sees the same colour.
    FBrush->SetColor(Value);
}

void TCXShapeChartValue::Assign(const TPersistent *Source)
{
    // A default shape carries only a look and a size. It writes them through this value's setters,
    // and position and caption stay as they are.
    if (auto *shape = qobject_cast<const TCXCustomDefaultShape *>(Source)) {
        shape->AssignTo(this);
        return;
    }
    if (auto *src = qobject_cast<const TCXShapeChartValue *>(Source)) {
        FAlignment = src->FAlignment;
        FStyle = src->FStyle;
        FBrush->Assign(src->FBrush.get());
        FPen->Assign(src->FPen.get());
        FFont->Assign(src->FFont.get());
    }
    TCXPointChartValue::Assign(Source);
}

// ---- TCXShapeChartValues ----

TCXShapeChartValues::TCXShapeChartValues(TCXCustomChart *AOwner, TValueClass ValueClass)
    : TCXPointChartValues(AOwner, ValueClass)
{
    SetDimensions(4, 1, 0);
}

double TCXShapeChartValues::GetItemMaxValue(const TCXChartValue *Item, int Dim) const
{
    // X and Y mark the shape's lower edges in value units, not its centre: X 300 with a width of
    // 100 reaches 400.
    if (Dim == FXDim)
        return Item->GetValue(Dim) + Item->GetValue(WidthDim());
    if (Dim == FYDim)
        return Item->GetValue(Dim) + Item->GetValue(HeightDim());
    return Item->GetValue(Dim);
}

double TCXShapeChartValues::LargestX() const
{
    // Widths differ from item to item, so the point list's way of taking a fixed half marker off
    // the maximum does not work here. An empty list, or one without a finite X, gives minus
    // infinity.
    double x = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < Count(); ++i)
        if (std::isfinite(Items(i)->X()))
            x = std::max(x, Items(i)->X());
    return x;
}

TCXShapeChartValue *TCXShapeChartValues::Add(const TRectF &ARect, TCXShapeStyle Style, const QString &Caption,
                                             TAlphaColor Color, int ImageIndex)
{
    BeginUpdate();
    const auto end = qScopeGuard([this] { EndUpdate(); });
    TCXShapeChartValue *v = Add(ARect.left(), ARect.top(), Caption, Color, ImageIndex);
    // Size and style are set after the value exists, because a newly added value takes them from
    // the default shape and would otherwise lose the ones asked for.
    v->SetWidth(ARect.width());
    v->SetHeight(ARect.height());
    v->SetStyle(Style);
    return v;
}

// ---- TCXCustomDefaultShape ----

TCXCustomDefaultShape::TCXCustomDefaultShape(QObject *Owner)
    : TCXCustomChartPointInfo(Owner), FFont(std::make_unique<TFont>())
{
    FWidth = 25;
    FHeight = 25;
    // Makes the font's changes count as changes of this shape; the destructor disconnects it
    // again.
    HookObject(FFont.get());
}

TCXCustomDefaultShape::~TCXCustomDefaultShape()
{
    FFont->disconnect(this);
}

void TCXCustomDefaultShape::SetAlignment(T2DTextAlignment Value)
{
    if (Value == FAlignment)
        return;
    FAlignment = Value;
    DoChange();
}

void TCXCustomDefaultShape::AssignTo(TCXShapeChartValue *Dest) const
{
    Dest->SetHeight(FHeight);
    Dest->SetWidth(FWidth);
    Dest->SetStyle(FStyle);
    Dest->SetBrush(FBrush.get());
    Dest->SetPen(FPen.get());
    Dest->SetAlignment(FAlignment);
    Dest->SetFont(FFont.get());
}

void TCXCustomDefaultShape::Assign(const TPersistent *Source)
{
    if (auto *value = qobject_cast<const TCXShapeChartValue *>(Source)) {
        // Sizes taken from a value are rounded to whole numbers: 12.6 becomes 13, and AssignTo
        // then hands out 13.
        FHeight = float(std::round(value->Height()));
        FWidth = float(std::round(value->Width()));
        FStyle = value->Style();
        FBrush->Assign(value->Brush());
        FPen->Assign(value->Pen());
        FAlignment = value->Alignment();
        FFont->Assign(value->Font());
        // The fields were written directly, so the change is reported once here. The base class is
        // not called, since the source is not a marker description.
        DoChange();
        return;
    }
    if (auto *src = qobject_cast<const TCXCustomDefaultShape *>(Source)) {
        FAlignment = src->FAlignment;
        FFont->Assign(src->FFont.get());
    }
    TCXCustomChartPointInfo::Assign(Source);
}

// ---- TCXCustomShapeChart ----

TCXCustomShapeChart::TCXCustomShapeChart(TComponent *AOwner) : TCXCustomPointChart(AOwner)
{
    // Replaces the marker description and values that the point chart's constructor installed. The
    // description again comes first, because new values read their look from it.
    UsePointsInfo(std::make_unique<TCXDefaultShape>(this));
    auto values = std::make_unique<TCXShapeChartValues>(this);
    values->SetSorted(false);
    // Set before UseValues takes the list over, since the local pointer is empty after the move.
    values->OnNotify = [this](TCXChartValue *Item, TCollectionNotification Action) { ValuesNotify(Item, Action); };
    UseValues(std::move(values));
    FOptions.Include(TChartOption::coAllowSingleValue);
    FOptions.Include(TChartOption::coLabelEachPoint);
}

void TCXCustomShapeChart::ValuesNotify(TCXChartValue *Item, TCollectionNotification Action)
{
    // Only additions get the default look; on other notifications it would overwrite what was set
    // on the value since.
    if (Action != TCollectionNotification::cnAdded)
        return;
    if (auto *shape = qobject_cast<TCXShapeChartValue *>(Item))
        DefaultShape()->AssignTo(shape);
}

void TCXCustomShapeChart::PrepareValueCanvas(TCanvas &Canvas, const TCXChartValue *Value)
{
    auto *shape = qobject_cast<const TCXShapeChartValue *>(Value);
    // Without a shape value the chart's own brush and pen apply, as in the call PrepareCanvas
    // makes before its loop.
    if (!shape) {
        ApplyCanvasAttributes(Canvas, FBrush.get(), FPen.get(), FFont.get());
        return;
    }
    ApplyCanvasAttributes(Canvas, shape->Brush(), shape->Pen(), shape->Font());
    // The fill colour is chosen after the brush is applied, so the shape's brush gives the kind of
    // fill, while the colour is that of the value or of the series.
    Canvas.Fill()->SetColor(FOptions.Contains(TChartOption::coColorEachPoint) ? shape->Color() : GetColor());
}

void TCXCustomShapeChart::CreatePreviewValues()
{
    if (IsLoading())
        return;
    TCXShapeChartValues *values = Values();
    values->BeginUpdate();
    const auto end = qScopeGuard([values] { values->EndUpdate(); });
    struct S
    {
        double X, Y;
        const char *Caption;
        TCXShapeStyle Style;
        double W, H;
    };
    static const S shapes[] = {{5, 13, "Research", TCXShapeStyle::ssEllipse, 75, 35},
                               {15, 75, "Purchases", TCXShapeStyle::ss3DDiamond, 60, 60},
                               {100, 200, "Manufacturing", TCXShapeStyle::ssCircle, 50, 50},
                               {300, 100, "Marketing", TCXShapeStyle::ss3DUpTriangle, 100, 50},
                               {400, 500, "Development", TCXShapeStyle::ssRoundSquare, 40, 40}};
    for (const S &s : shapes)
        values->Add(TRectF(s.X, s.Y, s.W, s.H), s.Style, QString::fromLatin1(s.Caption), 0, -1);
}

TRectF TCXCustomShapeChart::GetShapeRect(const TRectF &R, const TCXShapeChartValue *V) const
{
    const TChartAxis *h = HorizontalAxis(), *v = VerticalAxis();
    // Added to both the lower and the upper edge, so the shape moves without changing its height.
    // Both axes must exist, which PrepareCanvas checks.
    const double off = GetAdjOffsetVertical();
    const double left = h->AxisToPixel(V->X(), R), right = h->AxisToPixel(V->X() + V->Width(), R);
    double top = v->AxisToPixel(V->Y() + off, R), bottom = v->AxisToPixel(V->Y() + V->Height() + off, R);
    // On an axis whose values grow upwards, the larger value has the smaller pixel row; swapping
    // gives a rectangle with top above bottom.
    if (top > bottom)
        std::swap(top, bottom);
    return MakeRectF(left, top, right, bottom);
}

void TCXCustomShapeChart::PrepareCanvas(TCanvas &Canvas, const TRectF &R)
{
    if (!HorizontalAxis() || !VerticalAxis())
        return;
    TCXCanvasStateGuard guard(Canvas);
    PrepareValueCanvas(Canvas, nullptr);
    int first = FFirstIndex, last = FLastIndex;
    // The stored index range is used only for sorted values; otherwise all are visited. In an
    // empty list last becomes -1 and the loop does not run.
    if (!FValues->Sorted() || first < 0) {
        first = 0;
        last = FValues->Count() - 1;
    }
    last = std::min(last, FValues->Count() - 1);
    for (int i = first; i <= last; ++i) {
        TCXShapeChartValue *v = Values()->Items(i);
        if (v->Visible() && v->Opacity() > 0)
            DrawShape(Canvas, R, v);
    }
}

void TCXCustomShapeChart::DrawShape(TCanvas &Canvas, const TRectF &R, TCXShapeChartValue *Value)
{
    TRectF sr = GetShapeRect(R, Value);
    // One edge without a finite pixel position leaves no rectangle to draw, so the shadow and
    // caption are skipped too.
    if (!std::isfinite(sr.left()) || !std::isfinite(sr.top()) || !std::isfinite(sr.right()) ||
        !std::isfinite(sr.bottom()))
        return;
    if (Value->Scale() != 1)
        sr = ExpandRectF(sr, sr.width() * (Value->Scale() - 1), sr.height() * (Value->Scale() - 1));
    const double opacity = Opacity() * Value->Opacity();
    if (ShadowShown())
        DrawShadowShape(Canvas, sr, Value->Style(), opacity);
    // Comes after the shadow, which leaves its own brush and pen on the canvas, and before the
    // event, so a handler finds the shape's attributes set.
    PrepareValueCanvas(Canvas, Value);
    if (!DefaultDrawOf(Canvas, R, Value))
        return;
    DrawShapeStyle(Canvas, sr, nullptr, DrawnStyle(Value->Style()), true, 0xFFD3D3D3, 0xFF000000, CornerDepth(sr),
                   float(opacity));
    // The caption gets the scaled rectangle, so it keeps its place within an enlarged shape.
    if (FOptions.Contains(TChartOption::coLabelEachPoint))
        DrawLabel(Canvas, Value, sr);
}

void TCXCustomShapeChart::DrawLabel(TCanvas &Canvas, const TCXChartValue *Value, const TRectF &R)
{
    auto *shape = qobject_cast<const TCXShapeChartValue *>(Value);
    if (!shape) {
        TCXCustomPointChart::DrawLabel(Canvas, Value, R);
        return;
    }
    TCXCanvasStateGuard guard(Canvas);
    // The canvas still holds the shape's fill, so the text needs its own. The guard above brings
    // the shape's fill back afterwards, and the font loaded by PrepareValueCanvas stays in use.
    TCXCanvasHelper::SetFillBrush(Canvas, FontFill());
    const QString text = FormatValue(Value, ValueLabelStyle());
    const auto [h, v] = TextAligns(shape->Alignment());
    Canvas.FillText(R, text, true, Opacity() * Value->Opacity(), {}, h, v);
}

void TCXCustomShapeChart::DrawGlyph(TCanvas &Canvas, const TCXChartValue *Value, const TRectF &R)
{
    auto *shape = qobject_cast<const TCXShapeChartValue *>(Value);
    // A null value also ends up here, and the point chart then draws the default shape.
    if (!shape) {
        TCXCustomPointChart::DrawGlyph(Canvas, Value, R);
        return;
    }
    TCXCanvasStateGuard guard(Canvas);
    PrepareValueCanvas(Canvas, Value);
    // The glyph fills R whatever the value's width and height are, and it has no shadow, event or
    // caption.
    DrawShapeStyle(Canvas, R, nullptr, DrawnStyle(shape->Style()), true, 0xFFD3D3D3, 0xFF000000, CornerDepth(R),
                   float(Opacity() * Value->Opacity()));
}
