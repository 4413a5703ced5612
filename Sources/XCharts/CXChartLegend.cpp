/*
 * Draws a chart panel's legend: a framed block of text lines, each beside a glyph or coloured box.
 * The lines are a cached list built from the panel's charts or the active chart's values; changing
 * the legend style, text style or first index marks it stale, and Lines() rebuilds it on demand
 * unless it is fixed. A built line carries its chart or value as attached object, which later
 * picks the glyph. DrawContent sets the font, measures through BoundsRect, LegendSize and
 * LongestLineWidth, then draws line by line; measuring uses the canvas font, so that order
 * matters.
 */
#include "CXChartLegend.h"
#include "CXCanvasHelper.h"
#include "CXChart.h"
#include "CXChartPanel.h"
#include <cmath>

// Has to stay in step with SetDefaultMargins, which writes the same four numbers; otherwise the
// margins of a new legend would no longer count as default.
bool IsDefaultChartMargins(const TCXRectangle *R)
{
    return R->Left() == 3 && R->Top() == 4 && R->Right() == 3 && R->Bottom() == 4;
}

namespace {

void SetDefaultMargins(TCXRectangle &R)
{
    R.SetBoundsRect(MakeRectF(3, 4, 3, 4));
}

} // namespace

TCXChartLegend::TCXChartLegend(QObject *Owner)
    : TCXChartLabelMetaData(Owner), FMargins(std::make_unique<TCXRectangle>()),
      FLines(std::make_unique<TStringList>()), FBrush(std::make_unique<TBrush>(TBrushKind::Solid, 0xFFFFFFFF)),
      FPen(std::make_unique<TStrokeBrush>(TBrushKind::Solid, 0xFFA9A9A9)),
      FShadow(std::make_unique<TCXChartShadow>())
{
    FAlignment = TAlignment::taLeftJustify;
    SetDefaultMargins(*FMargins);
    HookObject(FBrush.get());
    HookObject(FPen.get());
    HookObject(FMargins.get());
    FShadow->OnChange = [this](QObject *Sender) { ObjectChanged(Sender); };
}

// The delegated constructor gets a null owner; the panel is kept in FOwner instead and supplies
// the starting font and the base for its deltas. A null panel leaves the label's own default font.
TCXChartLegend::TCXChartLegend(TCXCustomChartPanel *AOwner) : TCXChartLegend(static_cast<QObject *>(nullptr))
{
    FOwner = AOwner;
    if (AOwner) {
        FFont->Assign(AOwner->Font());
        FFont->UpdateDeltas(AOwner->Font());
    }
}

TCXChartLegend::~TCXChartLegend()
{
    // These handlers lead back to the legend, so they are cleared while its members still exist.
    FBrush->SetOnChanged({});
    FPen->SetOnChanged({});
    FMargins->OnChange = nullptr;
    FShadow->OnChange = nullptr;
}

void TCXChartLegend::SetAlign(TCXLegendAlignment Value)
{
    if (Value == FAlign)
        return;
    FAlign = Value;
    DoChange();
}

void TCXChartLegend::SetLegendStyle(TCXLegendStyle Value)
{
    if (Value == FLegendStyle)
        return;
    FLegendStyle = Value;
    // The style decides whether lines stand for charts or for values, so the cached list no longer
    // fits.
    FNeedsUpdate = true;
    DoChange();
}

void TCXChartLegend::SetTextStyle(TCXLegendTextStyle Value)
{
    if (Value == FTextStyle)
        return;
    FTextStyle = Value;
    FNeedsUpdate = true;
    DoChange();
}

void TCXChartLegend::SetRectStyle(TCXLegendRectStyle Value)
{
    if (Value == FRectStyle)
        return;
    FRectStyle = Value;
    // The shadow follows the shape of the frame. Without a frame its style stays as it was, since
    // DrawContent then draws no shadow.
    if (Value == TCXLegendRectStyle::CXRectangle)
        FShadow->SetStyle(TCXShapeStyle::ssRectangle);
    else if (Value == TCXLegendRectStyle::rsRoundedRect)
        FShadow->SetStyle(TCXShapeStyle::ssRoundRect);
    DoChange();
}

void TCXChartLegend::SetOptions(const TCXLegendOptions &Value)
{
    if (Value == FOptions)
        return;
    FOptions = Value;
    DoChange();
}

void TCXChartLegend::SetBoxSize(int Value)
{
    // Clamping comes before the comparison, so asking for 2 while 4 is stored changes nothing and
    // reports nothing.
    const int v = std::max(Value, 4);
    if (v == FBoxSize)
        return;
    FBoxSize = v;
    DoChange();
}

void TCXChartLegend::SetMaxColumns(int Value)
{
    const int v = std::max(Value, 1);
    if (v == FMaxColumns)
        return;
    FMaxColumns = v;
    DoChange();
}

void TCXChartLegend::SetMaxRows(int Value)
{
    const int v = std::max(Value, 1);
    if (v == FMaxRows)
        return;
    FMaxRows = v;
    DoChange();
}

void TCXChartLegend::SetMaxWidthPct(int Value)
{
    const int v = std::clamp(Value, 1, 100);
    if (v == FMaxWidthPct)
        return;
    FMaxWidthPct = v;
    DoChange();
}

void TCXChartLegend::SetFirstIndex(int Value)
{
    const int v = std::max(Value, 0);
    if (v == FFirstIndex)
        return;
    FFirstIndex = v;
    FNeedsUpdate = true;
    DoChange();
}

// Drawing and measuring read the lines through here and not from FLines, so a stale list is
// rebuilt before it is counted. A fixed list is returned as it stands, even while FNeedsUpdate is
// set.
TStrings *TCXChartLegend::Lines()
{
    if (!FFixed && FNeedsUpdate)
        UpdateLines();
    return FLines.get();
}

void TCXChartLegend::SetLines(const TStrings *Value)
{
    FLines->Assign(Value);
    // With a panel, the next rebuild would replace the assigned text by lines from its charts;
    // marking the list fixed prevents that.
    if (FOwner)
        FFixed = true;
    DoChange();
}

void TCXChartLegend::SetFixed(bool Value)
{
    if (Value == FFixed)
        return;
    FFixed = Value;
    // Returning to automatic lines discards the assigned ones at the next Lines() call.
    if (!Value)
        FNeedsUpdate = true;
    DoChange();
}

void TCXChartLegend::SetOverlay(bool Value)
{
    if (Value == FOverlay)
        return;
    FOverlay = Value;
    DoChange();
}

void TCXChartLegend::SetTextVerticalAlign(TVerticalAlignment Value)
{
    if (Value == FTextVerticalAlign)
        return;
    FTextVerticalAlign = Value;
    DoChange();
}

void TCXChartLegend::SetFont(const TFont *Value)
{
    FFont->Assign(Value);
    // Deltas are relative to the panel's font, so they are recomputed once the new font is in
    // place.
    if (FOwner)
        FFont->UpdateDeltas(FOwner->Font());
}

void TCXChartLegend::ObjectChanged(QObject *Sender)
{
    // Negative margins are raised to 0, so (-2, 4, 3, 4) becomes (0, 4, 3, 4). Writing them back
    // enters this method again with nothing left to correct, and that second pass does the
    // reporting.
    if (Sender == FMargins.get()) {
        const TRectF m = FMargins->BoundsRect();
        const TRectF fixed = MakeRectF(std::max(m.left(), 0.0), std::max(m.top(), 0.0), std::max(m.right(), 0.0),
                                       std::max(m.bottom(), 0.0));
        if (fixed != m) {
            FMargins->SetBoundsRect(fixed);
            return; // the corrected rectangle reports the change
        }
    }
    DoChange();
}

bool TCXChartLegend::IsShowingCharts() const
{
    switch (FLegendStyle) {
    case TCXLegendStyle::lsChartNames:
    case TCXLegendStyle::lsChartNameAndLastValue:
        return true;
    // Automatic lists charts once two or more of them show in the legend; with one or none it
    // lists the active chart's values.
    case TCXLegendStyle::lsAutomatic:
        return FOwner && FOwner->Charts()->NumLegendVisible() > 1;
    case TCXLegendStyle::lsValues:
        break;
    }
    return false;
}

QString TCXChartLegend::FormatValue(const TCXCustomChart *Chart, int Index) const
{
    return Chart->FormatValue(Chart->Values()->Items(Index), FTextStyle);
}

// Lines from the handler come first and use up rows, because both loops test the count of the
// whole list. FFirstIndex is a position that includes hidden entries: 2 starts at the third chart
// or value even if the first is hidden. Skipped entries use up no row.
void TCXChartLegend::UpdateLines()
{
    FLines->BeginUpdate();
    try {
        FLines->Clear();
        if (OnGetLegendStrings)
            OnGetLegendStrings(this, FLines.get());
        if (FOwner) {
            const TCXChartList *charts = FOwner->Charts();
            if (IsShowingCharts()) {
                for (int i = FFirstIndex; FLines->Count() < FMaxRows && i < charts->Count(); ++i) {
                    TCXCustomChart *c = charts->Items(i);
                    if (c->Visible() && c->Options().Contains(TChartOption::coShowInLegend))
                        FLines->AddObject(
                            TCXCustomChart::GetChartLegendText(c, nullptr, FLegendStyle, FTextStyle), c);
                }
            } else if (TCXCustomChart *active = charts->ActiveChart()) {
                const TCXChartValues *values = active->Values();
                for (int i = FFirstIndex; FLines->Count() < FMaxRows - 1 && i < values->Count(); ++i) {
                    TCXChartValue *v = values->Items(i);
                    if (v->Visible())
                        FLines->AddObject(
                            TCXCustomChart::GetChartLegendText(active, v, TCXLegendStyle::lsValues, FTextStyle), v);
                }
            }
        }
    } catch (...) {
        // The update bracket is closed on failure too. FNeedsUpdate is still set then, so the next
        // Lines() call tries again.
        FLines->EndUpdate();
        throw;
    }
    FLines->EndUpdate();
    FNeedsUpdate = false;
}

// A line counts for at most FMaxWidthPct of R's width: with 25 percent of 400, a text 130 wide
// counts as 100. The canvas must already hold the legend's font.
double TCXChartLegend::LongestLineWidth(TCanvas &Canvas, const TRectF &R)
{
    double result = 0;
    TStrings *lines = Lines();
    for (int i = 0; i < lines->Count(); ++i) {
        const double w = Canvas.TextWidth(lines->Strings(i));
        if (w > result)
            result = std::min(R.width() * FMaxWidthPct / 100.0, w);
    }
    return result;
}

// Size of the frame with the margins inside it and room for a visible shadow. At the left or right
// the lines form one column.
QSizeF TCXChartLegend::LegendSize(TCanvas &Canvas, const TRectF &R, double &LongestWidth)
{
    LongestWidth = LongestLineWidth(Canvas, R);
    const double th = Canvas.TextHeight(QStringLiteral("A"));
    const double lineH = FOptions.Contains(TCXLegendOption::loSquare) ? std::max<double>(FBoxSize, th) : th;
    const double sh = FShadow->Visible() ? FShadow->Size() : 0;
    const TRectF m = FMargins->BoundsRect();
    const int n = Lines()->Count();
    if (FAlign == TCXLegendAlignment::laLeft || FAlign == TCXLegendAlignment::laRight)
        return {m.left() + LongestWidth + FBoxSize + 10 + m.right() + sh, m.top() + lineH * n + m.bottom() + sh};
    // A cell is text, box and a gap of 10. With a longest text of 80 and a box of 10 a cell is 100
    // wide, so an R of 350 holds 3 columns and 7 lines need (7 + 2) / 3 = 3 rows. The minimum of
    // one column keeps the division valid when R is narrower than a cell.
    const double cw = LongestWidth + FBoxSize + 10;
    const int columns = std::max(1, int(R.width() / cw));
    const int rows = std::min(FMaxRows, (n + columns - 1) / columns);
    return {m.left() + cw * columns + m.right() + sh, m.top() + lineH * rows + m.bottom() + sh};
}

// At the left or right the margins are added a second time, now outside the frame, and DrawContent
// takes them off again. With side margins of 3 and a size of 106, the bounds are 112 wide and the
// frame 106. There the height is also cut at R's bottom.
TRectF TCXChartLegend::BoundsRect(TCanvas &Canvas, const TRectF &R, double &LongestWidth)
{
    const QSizeF s = LegendSize(Canvas, R, LongestWidth);
    const TRectF m = FMargins->BoundsRect();
    const double W = s.width(), H = s.height();
    const double cx = R.center().x();
    switch (FAlign) {
    case TCXLegendAlignment::laLeft:
        return MakeRectF(R.left(), R.top(), R.left() + W + m.left() + m.right(),
                         std::min(R.bottom(), R.top() + H + m.top() + m.bottom()));
    case TCXLegendAlignment::laRight:
        return MakeRectF(R.right() - (W + m.left() + m.right()), R.top(), R.right(),
                         std::min(R.bottom(), R.top() + H + m.top() + m.bottom()));
    case TCXLegendAlignment::laBottom:
        return MakeRectF(cx - W / 2, R.bottom() - (H + m.top() + m.bottom()), cx + W / 2, R.bottom());
    case TCXLegendAlignment::laTop:
        break;
    }
    return MakeRectF(cx - W / 2, R.top(), cx + W / 2, R.top() + H + m.top() + m.bottom());
}

void TCXChartLegend::DrawContent(TCanvas &Canvas, const TRectF &R)
{
    Canvas.Font()->Assign(FFont.get());
    double longest = 0;
    const TRectF b = BoundsRect(Canvas, R, longest);
    const TRectF m = FMargins->BoundsRect();
    TRectF f = MakeRectF(b.left() + m.left(), b.top() + m.top(), b.right() - m.right(), b.bottom() - m.bottom());
    // The shadow is drawn first so that the frame lies over it. From here on f is the part beside
    // the shadow, and frame, clip and text all use it.
    if (FShadow->Visible() && FRectStyle != TCXLegendRectStyle::rsNone) {
        FShadow->Draw(Canvas, f, FShadow->Style(), FOpacity);
        f = FShadow->NonShadowRect(f, true);
    }
    TCXCanvasHelper::SetFillBrush(Canvas, FBrush.get());
    TCXCanvasHelper::SetStrokeBrush(Canvas, FPen.get());
    if (FRectStyle == TCXLegendRectStyle::CXRectangle)
        TCXCanvasHelper::DrawRectangle(Canvas, f, 1);
    else if (FRectStyle == TCXLegendRectStyle::rsRoundedRect)
        TCXCanvasHelper::DrawRoundRect(Canvas, f, f.width() / 5, f.height() / 5, FOpacity);

    // The guard is taken before clipping so that the clip ends with this method. The text fill is
    // set only now because the frame needed the legend's brush.
    TCXCanvasStateGuard guard(Canvas);
    TCXCanvasHelper::SetFillBrush(Canvas, FFontFill.get());
    Canvas.IntersectClipRect(f);
    double x = f.left() + m.left(), y = f.top() + m.top();
    int row = 0, column = 1;
    const double th = Canvas.TextHeight(QStringLiteral("A"));
    const bool square = FOptions.Contains(TCXLegendOption::loSquare);
    TStrings *lines = Lines();
    for (int k = 0; k < lines->Count(); ++k) {
        DrawLegendLine(Canvas, k, x, y, longest);
        x += longest + (square ? std::max<double>(FBoxSize, th) : FBoxSize) + 10 + std::abs(m.left()) +
             std::abs(m.right());
        ++column;
        // Lines run left to right, then down. Column already counts the next line, so with
        // FMaxColumns 2 the row ends after the second line. The tests follow the drawing, so the
        // first line appears even in a frame too small for it.
        if (x >= f.right() - m.right() || column > FMaxColumns) {
            ++row;
            column = 1;
            y += square ? FBoxSize : th;
            x = f.left() + m.left();
        }
        if (row == FMaxRows - 1 || y >= f.bottom() - m.bottom())
            break;
    }
}

void TCXChartLegend::DrawLegendLine(TCanvas &Canvas, int Index, double X, double Y, double LongestWidth)
{
    // The glyph's returned height places the text beside it; for square glyphs it is also the
    // width the text has to clear.
    const double h = DrawLegendGlyph(Canvas, Index, X, Y);
    const double tx = FOptions.Contains(TCXLegendOption::loSquare) ? X + h + 10 : X + FBoxSize + 10;
    const TBrushKind oldKind = Canvas.Fill()->Kind();
    // Glyphs and text share the canvas fill, so its kind is put back on both ways out.
    Canvas.Fill()->SetKind(TBrushKind::Solid);
    const double th = Canvas.TextHeight(QStringLiteral("A"));
    // With a glyph height of 20 and a text height of 14 the text starts 3 below Y when centred, 0
    // at the top and 6 at the bottom. Without loSquare both heights are equal and the three cases
    // coincide.
    double ty = Y + (h - th) / 2;
    if (FTextVerticalAlign == TVerticalAlignment::taAlignTop)
        ty = Y;
    else if (FTextVerticalAlign == TVerticalAlignment::taAlignBottom)
        ty = Y + h - th;
    const QString text = Lines()->Strings(Index);
    const double w = Canvas.TextWidth(text);
    double x = tx;
    if (FAlignment == TAlignment::taRightJustify)
        x = tx + LongestWidth - w;
    else if (FAlignment == TAlignment::taCenter)
        x = tx + (LongestWidth - w) / 2;
    try {
        TCXCanvasHelper::TextOutAt(Canvas, x, ty, text, FOpacity);
    } catch (...) {
        Canvas.Fill()->SetKind(oldKind);
        throw;
    }
    Canvas.Fill()->SetKind(oldKind);
}

// Draws the mark for one line and returns the line's glyph height, which is the larger of box size
// and text height for square glyphs and the text height otherwise. The box is slightly smaller
// than that, leaving a gap between rows.
double TCXChartLegend::DrawLegendGlyph(TCanvas &Canvas, int Index, double X, double Y)
{
    const double th = Canvas.TextHeight(QStringLiteral("A"));
    TRectF box;
    double result;
    if (FOptions.Contains(TCXLegendOption::loSquare)) {
        const double s = std::max<double>(FBoxSize, th);
        box = MakeRectF(X, Y + 1, X + s - 2, Y + s - 2);
        result = s;
    } else {
        box = MakeRectF(X, Y + 1, X + FBoxSize, Y + th - 2);
        result = th;
    }
    QObject *object = Lines()->Objects(Index);
    // A line without an object gets no mark, but the height is still returned so that its text
    // lines up with the others.
    if (!object)
        return result;
    auto *chart = qobject_cast<TCXCustomChart *>(object);
    auto *value = qobject_cast<TCXChartValue *>(object);
    // A value is drawn and coloured by the chart that owns its collection. When none is found, or
    // the object is of another class, a plain box in the current fill is drawn.
    TCXCustomChart *owner = value && value->ChartValues() ? value->ChartValues()->Owner() : nullptr;
    if (FOptions.Contains(TCXLegendOption::loGlyph)) {
        if (chart)
            chart->DrawGlyph(Canvas, box);
        else if (value && owner)
            owner->DrawGlyph(Canvas, value, box);
        else
            TCXCanvasHelper::DrawRectangle(Canvas, box, FOpacity);
        return result;
    }
    // The colour is put back because the line's text is drawn next with the same fill.
    const TAlphaColor old = Canvas.Fill()->Color();
    if (chart)
        Canvas.Fill()->SetColor(chart->GetColor());
    else if (value && owner)
        Canvas.Fill()->SetColor(owner->GetColor(value));
    TCXCanvasHelper::DrawRectangle(Canvas, box, FOpacity);
    Canvas.Fill()->SetColor(old);
    return result;
}

void TCXChartLegend::Assign(const TPersistent *Source)
{
    // FOwner is not copied, so a copy that is not fixed later rebuilds its lines from its own
    // panel. A source that is a label but no legend passes on just the label settings through the
    // inherited Assign.
    if (auto *src = qobject_cast<const TCXChartLegend *>(Source)) {
        FBrush->Assign(src->FBrush.get());
        FPen->Assign(src->FPen.get());
        FMaxColumns = src->FMaxColumns;
        FMaxRows = src->FMaxRows;
        FBoxSize = src->FBoxSize;
        FFirstIndex = src->FFirstIndex;
        FLegendStyle = src->FLegendStyle;
        FRectStyle = src->FRectStyle;
        FTextStyle = src->FTextStyle;
        FAlign = src->FAlign;
        FTextVerticalAlign = src->FTextVerticalAlign;
        FOptions = src->FOptions;
        FLines->Assign(src->Lines());
        FFixed = src->FFixed;
        FNeedsUpdate = src->FNeedsUpdate;
        FMargins->Assign(src->FMargins.get());
        FShadow->Assign(src->FShadow.get());
    }
    TCXChartLabelMetaData::Assign(Source);
}
