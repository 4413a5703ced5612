/*
 * Builds the parts of a chart panel, lays them out on each paint and passes notices between
 * charts, listeners and legend. Every part reports its changes to PartChanged, which asks for a
 * repaint; Draw then runs DrawPanel, which cuts header, footer, legend and axes off the area and
 * gives the charts what is left. Notices from charts go to the listeners first and may then mark
 * the legend as stale, and the next paint rebuilds it. A separate, locked registry finds chart
 * classes by kind.
 */
#include "CXChartPanel.h"
#include "CXCanvasHelper.h"
#include "ClassRegistry.h"
#include <QScopedValueRollback>
#include <mutex>
#include <vector>

namespace {

// The set a new panel starts with. The Draw overload that takes a set replaces it for the length
// of one call.
const TChartPanelAreas AllPanelAreas{
    TChartPanelArea::paBackground, TChartPanelArea::paForeground,  TChartPanelArea::paGradient,
    TChartPanelArea::paCharts,     TChartPanelArea::paHeader,      TChartPanelArea::paFooter,
    TChartPanelArea::paLegend,     TChartPanelArea::paChartBackground, TChartPanelArea::paLeftAxis,
    TChartPanelArea::paRightAxis,  TChartPanelArea::paTopAxis,     TChartPanelArea::paBottomAxis};

// Lock guards Classes; each access below takes it first.
struct TChartClassRegistry
{
    std::mutex Lock;
    std::vector<TChartClassDescriptor> Classes;
};

// A static inside the function is built at the first call, so classes can be registered from the
// static initialisers of other source files, whatever order those run in.
TChartClassRegistry &Registry()
{
    static TChartClassRegistry registry;
    return registry;
}

} // namespace

// A class is recognised by the address of its meta object. A repeated call returns from inside the
// loop, so it adds no second entry and does not reach the streaming registration either. Two
// different classes of the same chart type are both listed.
void RegisterChartClass(const TChartClassDescriptor &Descriptor)
{
    {
        TChartClassRegistry &r = Registry();
        std::lock_guard<std::mutex> lock(r.Lock);
        for (const TChartClassDescriptor &d : r.Classes)
            if (d.Class == Descriptor.Class)
                return;
        r.Classes.push_back(Descriptor);
    }
    // Runs after the inner block has released the lock, so the chart registry is not held locked
    // while the other registry is called.
    if (Descriptor.StreamFactory)
        RegisterClass(Descriptor.Class, Descriptor.StreamFactory);
}

// Returns a copy, because a reference into the vector could dangle once the lock is released and a
// later push_back moves the entries. Callers must test Class or Create for null before using the
// result.
TChartClassDescriptor FindChartClass(TCXChartType ChartType)
{
    TChartClassRegistry &r = Registry();
    std::lock_guard<std::mutex> lock(r.Lock);
    for (const TChartClassDescriptor &d : r.Classes)
        if (d.ChartType == ChartType)
            return d;
    return {};
}

// A null chart gives ctCustom, the same answer as a chart whose own type is ctCustom, so the
// result cannot serve as a null test.
TCXChartType GetChartTypeOf(const TCXCustomChart *Chart)
{
    return Chart ? Chart->GetChartType() : TCXChartType::ctCustom;
}

// With no panel, no chart or one chart shown in the legend the answer is false; it turns true from
// the second.
bool PanelShowsSeveralCharts(const TCXCustomChartPanel *Panel)
{
    return Panel && Panel->Charts()->NumLegendVisible() > 1;
}

// ---- construction ----

TCXCustomChartPanel::TCXCustomChartPanel(TComponent *AOwner) : TPanel(AOwner)
{
    // The change callbacks here and below capture a plain this, so the destructor has to unhook
    // them before the members go.
    FFill = std::make_unique<TBrush>(TBrushKind::Solid, 0xFFFFFFFF);
    FStroke = std::make_unique<TStrokeBrush>(TBrushKind::Solid, 0xFFA9A9A9);
    FFill->SetOnChanged([this] { PartChanged(FFill.get()); });
    FStroke->SetOnChanged([this] { PartChanged(FStroke.get()); });

    // The hint window, the layout, the rectangle and the lines are created with the panel as owner
    // and kept as raw pointers, so they are not deleted here. SetStored(false) keeps these helpers
    // out of the saved form.
    FHintWindow = new TCXHintWindow(this);
    FHintWindow->SetParent(this);
    FHintWindow->SetVisible(false);
    FHintWindow->SetStored(false);
    FHintWindow->SetCorner(TCorner::BottomLeft);
    FHintWindow->SetInterval(0);

    // The handler of this font reaches into header, footer, legend and axes, which are created
    // further down. Nothing may change FFont before they exist, or PartChanged would follow null
    // pointers.
    FFont = std::make_unique<TFont>();
    connect(FFont.get(), &TFont::Changed, this, [this] { PartChanged(FFont.get()); });
    FDrawAreas = AllPanelAreas;
    FChartColorScheme = TCXColorScheme::csDefaultColors;
    FChartColorList = ColorSchemeColors(TCXColorScheme::csDefaultColors);

    FBottomAxis = CreateAxis(TChartAxisLocation::caBottom);
    FLeftAxis = CreateAxis(TChartAxisLocation::caLeft);
    FRightAxis = CreateAxis(TChartAxisLocation::caRight);
    FTopAxis = CreateAxis(TChartAxisLocation::caTop);

    FBackground = CreateLayer(false);
    FChartBackground = CreateLayer(true);
    FForeground = CreateLayer(true);

    FFooter = CreateHeader(QStringLiteral("Footer"), false);
    FHeader = CreateHeader(QStringLiteral("Chart"), true);

    FMargins = std::make_unique<TCXRectangle>();
    // These four numbers are distances from the panel's edges, not a place on the panel. They are
    // set before OnChange is attached, so they raise no notice.
    FMargins->SetBoundsRect(MakeRectF(3, 4, 3, 4));
    FMargins->OnChange = [this](TCXCustomCXRect *Sender) { PartChanged(Sender); };

    FLegend = CreateLegend();
    FChartShadow = CreateShadow();

    // The list must exist before the size is set below, because Resize walks it.
    FCharts = std::make_unique<TCXChartList>(this);
    FCharts->OnNotify = [this](TCXChartList *Sender, TCXCustomChart *Chart, TChartListNotification Action) {
        ChartListNotify(Sender, Chart, Action);
    };
    FListeners = std::make_unique<TChartPanelListeners>();
    FSelectionColor = 0xFFD3D3D3;
    SetSize(400, 300);

    // Lies over the plot as parent of the charts; DrawCharts gives it its bounds. With hit testing
    // off, the layout itself does not take the mouse from the panel.
    FGUIChartLayout = new TLayout(this);
    FGUIChartLayout->SetParent(this);
    FGUIChartLayout->SetStored(false);
    FGUIChartLayout->SetLocked(true);
    FGUIChartLayout->SetClipChildren(true);
    FGUIChartLayout->SetHitTest(false);

    FGUISelectionRect = new TRectangle(this);
    FGUISelectionRect->SetParent(this);
    // No fill and a dotted outline, so the charts stay visible inside the selection.
    FGUISelectionRect->Fill()->SetKind(TBrushKind::None);
    FGUISelectionRect->Stroke()->SetDash(TStrokeDash::Dot);
    FGUISelectionRect->SetHitTest(false);
    FGUISelectionRect->SetStored(false);
    FGUISelectionRect->SetLocked(true);
    FGUISelectionRect->SetVisible(false);

    auto makeLine = [this](TLineType Type) {
        auto *line = new TLine(this);
        line->SetParent(this);
        line->Fill()->SetKind(TBrushKind::None);
        line->Stroke()->SetDash(TStrokeDash::Dot);
        line->SetHitTest(false);
        line->SetStored(false);
        line->SetLocked(true);
        line->SetLineType(Type);
        line->SetVisible(false);
        return line;
    };
    // The line type names the edge of its bounds on which the line is drawn: the top edge for the
    // horizontal line, the left edge for the vertical one. ShowMouseTracking relies on this.
    FGUIMouseHorizLine = makeLine(TLineType::Top);
    FGUIMouseVertLine = makeLine(TLineType::Left);
}

TCXCustomChartPanel::~TCXCustomChartPanel()
{
    FFill->SetOnChanged({});
    FStroke->SetOnChanged({});
    FFont->disconnect(this);
    // Every chart leaves: it returns to its own axes and stands free.
    FCharts->Clear();
    // Dropped only after Clear, so that the charts leaving the list are still announced.
    // DoChartDeleted uses the listeners and the legend, which are declared after FCharts and so
    // would be destroyed before it; leaving the clearing to the member destructors would be too
    // late.
    FCharts->OnNotify = nullptr;
    for (auto *axis : {FBottomAxis.get(), FLeftAxis.get(), FRightAxis.get(), FTopAxis.get()})
        axis->OnChange = nullptr;
    for (auto *part : std::initializer_list<TCXChartGraphic *>{FBackground.get(), FChartBackground.get(),
                                                              FForeground.get(), FHeader.get(), FFooter.get(),
                                                              FLegend.get(), FChartShadow.get()})
        part->OnChange = nullptr;
    FMargins->OnChange = nullptr;
}

// OnChange is attached last, so the angle and location set here cause no notice. The header,
// shadow and layer creators keep the same order.
std::unique_ptr<TChartAxis> TCXCustomChartPanel::CreateAxis(TChartAxisLocation Location)
{
    auto axis = std::make_unique<TChartAxis>(this);
    if (Location == TChartAxisLocation::caLeft)
        axis->Title()->SetAngle(90);
    else if (Location == TChartAxisLocation::caRight)
        axis->Title()->SetAngle(270);
    axis->SetLocation(Location);
    axis->OnChange = [this](QObject *Sender) { PartChanged(Sender); };
    return axis;
}

std::unique_ptr<TCXChartHeader> TCXCustomChartPanel::CreateHeader(const QString &Text, bool IsHeader)
{
    auto header = std::make_unique<TCXChartHeader>(this, IsHeader);
    header->SetText(Text);
    header->OnChange = [this](QObject *Sender) { PartChanged(Sender); };
    return header;
}

std::unique_ptr<TCXChartLegend> TCXCustomChartPanel::CreateLegend()
{
    auto legend = std::make_unique<TCXChartLegend>(this);
    legend->OnChange = [this](QObject *Sender) { PartChanged(Sender); };
    return legend;
}

std::unique_ptr<TCXChartShadow> TCXCustomChartPanel::CreateShadow()
{
    auto shadow = std::make_unique<TCXChartShadow>();
    shadow->SetSize(2);
    shadow->OnChange = [this](QObject *Sender) { PartChanged(Sender); };
    return shadow;
}

std::unique_ptr<TCXChartLayer> TCXCustomChartPanel::CreateLayer(bool Transparent)
{
    auto layer = std::make_unique<TCXChartLayer>();
    layer->SetTransparent(Transparent);
    // A transparent layer starts hidden as well. Of the three layers the constructor makes, only
    // the background is therefore drawn until the others are made visible.
    layer->SetVisible(!Transparent);
    layer->OnChange = [this](QObject *Sender) { PartChanged(Sender); };
    return layer;
}

// ---- painting ----

void TCXCustomChartPanel::Invalidate()
{
    // Changes made by the layout while painting ask for no second paint.
    if (!m_painting)
        Repaint();
}

void TCXCustomChartPanel::Paint()
{
    TPanel::Paint();
    if (TCanvas *c = Canvas())
        Draw(*c, LocalRect());
}

// Puts the stroke back to a solid line of thickness 1, so that a dash or width left by the drawing
// does not carry over to what is painted next on the same canvas.
void TCXCustomChartPanel::AfterPaint()
{
    TPanel::AfterPaint();
    if (TCanvas *c = Canvas()) {
        c->Stroke()->SetDash(TStrokeDash::Solid);
        c->Stroke()->SetThickness(1);
    }
}

// Refuses empty and negative sizes. A size that is not a number fails too, since every comparison
// with it is false. The canvas takes no part in the test, but an override can use it.
bool TCXCustomChartPanel::IsValidDrawRect(const TCanvas &, const TRectF &R) const
{
    return R.width() > 0 && R.height() > 0;
}

void TCXCustomChartPanel::Draw(TCanvas &Canvas, const TRectF &R)
{
    if (IsValidDrawRect(Canvas, R)) {
        // While this is set, Invalidate does nothing, so layout changes made during the paint
        // cannot start an endless chain of paints. The rollback restores the earlier value, also
        // after an exception, so a nested Draw leaves the outer one still marked as painting.
        QScopedValueRollback<bool> painting(m_painting, true);
        DrawPanel(Canvas, R);
    }
}

// Areas left out are not drawn but still take their space in DrawPanel, so a partial drawing lines
// up with a full one. The previous set comes back even if the drawing throws.
void TCXCustomChartPanel::Draw(TCanvas &Canvas, const TRectF &R, const TChartPanelAreas &DrawPanelAreas)
{
    QScopedValueRollback<TChartPanelAreas> areas(FDrawAreas, DrawPanelAreas);
    Draw(Canvas, R);
}

// The right and bottom margins are subtracted from the far edges: an area of 400 by 300 at the
// origin with margins 3, 4, 3, 4 becomes 3, 4 to 397, 296. Margins larger than the area give a
// negative size, which DrawPanel checks for.
TRectF TCXCustomChartPanel::ApplyMargins(const TRectF &R, const TCXRectangle *Margins)
{
    return MakeRectF(R.left() + Margins->Left(), R.top() + Margins->Top(), R.right() - Margins->Right(),
                     R.bottom() - Margins->Bottom());
}

void TCXCustomChartPanel::DrawPanel(TCanvas &Canvas, const TRectF &R)
{
    // FChartRect holds the area inside the margins only for now; further down it is set again to
    // the plot itself. If nothing is left, as with a width of 6 and margins of 3 on both sides,
    // the method stops here.
    FChartRect = ApplyMargins(R, FMargins.get());
    if (!(FChartRect.width() > 0) || !(FChartRect.height() > 0))
        return;
    const TRectF r0 = FChartRect;
    double L = r0.left(), T = r0.top(), Rt = r0.right(), B = r0.bottom();
    auto has = [this](TChartPanelArea A) { return FDrawAreas.Contains(A); };

    // The fill and outline come first, so that the background layer shows over them.
    {
        TCXCanvasStateGuard guard(Canvas);
        TCXCanvasHelper::SetFillBrush(Canvas, FFill.get());
        TCXCanvasHelper::SetStrokeBrush(Canvas, FStroke.get());
        Canvas.FillRect(LocalRect(), 1);
        Canvas.DrawRect(LocalRect(), 1);
    }
    if (FBackground->Visible() && has(TChartPanelArea::paBackground))
        FBackground->Draw(Canvas, r0);

    // Visibility decides about the space, the area set only about the drawing. A header 20 high
    // moves T from 4 to 24 even when paHeader is not in the set.
    if (FHeader->Visible()) {
        T += FHeader->Height();
        if (has(TChartPanelArea::paHeader))
            FHeader->Draw(Canvas, MakeRectF(r0.left(), r0.top(), Rt, T));
    }
    if (FFooter->Visible()) {
        B -= FFooter->Height();
        if (has(TChartPanelArea::paFooter))
            FFooter->Draw(Canvas, MakeRectF(r0.left(), B, r0.right(), r0.bottom()));
    }
    // Kept before the legend takes its share: the legend must be drawn with the same rectangle it
    // was measured with, or it would land elsewhere than the gap left for it.
    const TRectF legendRect = MakeRectF(L, T, Rt, B);
    // Reading Lines() rebuilds stale lines before BoundsRect measures them. A hidden legend is not
    // read, so its stale mark waits until it is shown, and a legend without lines takes no space.
    const bool legendShown = FLegend->Visible() && FLegend->Lines()->Count() > 0;
    // An overlay legend skips this and leaves the plot its full size; it is painted over the
    // charts further down.
    if (legendShown && !FLegend->Overlay()) {
        double longest = 0;
        const TRectF br = FLegend->BoundsRect(Canvas, MakeRectF(L, T, Rt, B), longest);
        switch (FLegend->Align()) {
        case TCXLegendAlignment::laLeft:
            L = br.right();
            break;
        case TCXLegendAlignment::laRight:
            Rt = br.left();
            break;
        case TCXLegendAlignment::laBottom:
            B = br.top();
            break;
        case TCXLegendAlignment::laTop:
            T = br.bottom();
            break;
        }
    }
    const TRectF r = MakeRectF(L, T, Rt, B);
    // A side keeps this gap of 10 when its axis is hidden or has an inward position other than 0,
    // since such an axis needs no strip outside the plot.
    double left = 10, top = 10, right = 10, bottom = 10;
    for (TChartAxis *axis : {FLeftAxis.get(), FTopAxis.get(), FRightAxis.get(), FBottomAxis.get()}) {
        // All four axes are measured against the same rectangle before any of them is drawn, and
        // hidden ones are measured too. The plot needs all four strips, so drawing cannot start
        // inside this loop.
        axis->CalculateBounds(Canvas, r);
        if (!axis->Visible() || axis->InwardPosition() != 0)
            continue;
        switch (axis->Location()) {
        case TChartAxisLocation::caLeft:
            left = axis->Width();
            break;
        case TChartAxisLocation::caRight:
            right = axis->Width();
            break;
        case TChartAxisLocation::caTop:
            top = axis->Height();
            break;
        case TChartAxisLocation::caBottom:
            bottom = axis->Height();
            break;
        }
    }
    // Example: with the area 3, 4 to 397, 296, no header, footer or legend, a left axis 40 wide
    // and a bottom axis 25 high, the plot runs from 43, 14 to 387, 271. ShowMouseTracking uses
    // this rectangle until the next paint.
    FChartRect = MakeRectF(L + left, T + top, Rt - right, B - bottom);
    if (FChartBackground->Visible() && has(TChartPanelArea::paChartBackground))
        FChartBackground->Draw(Canvas, FChartRect, FLeftAxis.get(), FBottomAxis.get());
    // Each axis gets the plot plus its own strip, without the strips of the others. In the example
    // above the bottom axis receives 43, 14 to 387, 296.
    if (FBottomAxis->Visible() && has(TChartPanelArea::paBottomAxis))
        FBottomAxis->Draw(Canvas, MakeRectF(L + left, T + top, Rt - right, B));
    if (FTopAxis->Visible() && has(TChartPanelArea::paTopAxis))
        FTopAxis->Draw(Canvas, MakeRectF(L + left, T, Rt - right, B - bottom));
    if (FLeftAxis->Visible() && has(TChartPanelArea::paLeftAxis))
        FLeftAxis->Draw(Canvas, MakeRectF(L, T + top, Rt - right, B - bottom));
    if (FRightAxis->Visible() && has(TChartPanelArea::paRightAxis))
        FRightAxis->Draw(Canvas, MakeRectF(L + left, T + top, Rt, B - bottom));
    // The order of calls is the stacking order: charts cover the axes, the legend covers the
    // charts, and the foreground layer comes last over everything.
    if (has(TChartPanelArea::paCharts))
        DrawCharts(Canvas, FChartRect);
    if (legendShown && has(TChartPanelArea::paLegend))
        FLegend->Draw(Canvas, legendRect);
    if (FForeground->Visible() && has(TChartPanelArea::paForeground))
        FForeground->Draw(Canvas, r0);
}

void TCXCustomChartPanel::DrawCharts(TCanvas &Canvas, const TRectF &R)
{
    // Compared first so that an unchanged plot does not set the layout's bounds again on every
    // paint.
    if (FGUIChartLayout->BoundsRect() != R)
        FGUIChartLayout->SetBoundsRect(R);
    TCXCanvasStateGuard guard(Canvas);
    // The clip keeps charts from painting over axes and legend, and must not outlast this method.
    // It is therefore restored on both ways out, after the loop and in the handler, which then
    // passes the exception on.
    std::unique_ptr<TCanvasSaveState> clip = Canvas.SaveState();
    try {
        Canvas.IntersectClipRect(R);
        // Charts are painted in list order, so where they overlap the later one lies on top.
        for (TCXCustomChart *chart : *FCharts)
            if (chart->IsVisible())
                chart->Draw(Canvas, R);
    } catch (...) {
        Canvas.RestoreState(*clip);
        throw;
    }
    Canvas.RestoreState(*clip);
}

void TCXCustomChartPanel::Resize()
{
    TPanel::Resize();
    for (TCXCustomChart *chart : *FCharts)
        chart->Repaint();
}

// Only asks for a repaint when the component going away is one of the listed charts; it does not
// touch the list. During the panel's own destruction the list is not walked.
void TCXCustomChartPanel::Notification(TComponent *AComponent, TOperation Operation)
{
    TPanel::Notification(AComponent, Operation);
    if (!IsDestroying() && Operation == TOperation::opRemove)
        for (TCXCustomChart *chart : *FCharts)
            if (chart == AComponent) {
                Invalidate();
                break;
            }
}

void TCXCustomChartPanel::DoMouseLeave()
{
    TPanel::DoMouseLeave();
    FGUIMouseHorizLine->SetVisible(false);
    FGUIMouseVertLine->SetVisible(false);
}

// Uses the plot rectangle of the last paint and does not check that Point lies inside it, so that
// is up to the caller.
void TCXCustomChartPanel::ShowMouseTracking(const TPointF &Point)
{
    FGUIMouseHorizLine->SetVisible(true);
    FGUIMouseVertLine->SetVisible(true);
    FGUIMouseHorizLine->BringToFront();
    FGUIMouseVertLine->BringToFront();
    // The strip is 3 high but its line sits on the top edge, so it appears exactly at Point.y; the
    // vertical line does the same with its left edge at Point.x.
    FGUIMouseHorizLine->SetBounds(FChartRect.left(), Point.y(), FChartRect.width(), 3);
    FGUIMouseVertLine->SetBounds(Point.x(), FChartRect.top(), 3, FChartRect.height());
}

// False picks the opposite axis rather than switching zooming off: each call zooms one horizontal
// and one vertical axis.
void TCXCustomChartPanel::ZoomPixelArea(const TRectF &ClientRect, bool UseBottomAxis, bool UseLeftAxis)
{
    (UseBottomAxis ? FBottomAxis : FTopAxis)->ZoomPixelArea(ClientRect);
    (UseLeftAxis ? FLeftAxis : FRightAxis)->ZoomPixelArea(ClientRect);
}

// ---- conversions ----

TChartAxis *TCXCustomChartPanel::GetHorizAxis(THorizontalAxis Value) const
{
    switch (Value) {
    case THorizontalAxis::haBottomAxis:
        return FBottomAxis.get();
    case THorizontalAxis::haTopAxis:
        return FTopAxis.get();
    // The panel has no custom axis to offer, so the answer is null and the caller must test it
    // before use. GetVertAxis does the same.
    case THorizontalAxis::haCustomAxis:
        break;
    }
    return nullptr;
}

TChartAxis *TCXCustomChartPanel::GetVertAxis(TVerticalAxis Value) const
{
    switch (Value) {
    case TVerticalAxis::vaLeftAxis:
        return FLeftAxis.get();
    case TVerticalAxis::vaRightAxis:
        return FRightAxis.get();
    case TVerticalAxis::vaCustomAxis:
        break;
    }
    return nullptr;
}

// Both axes are used unchecked here and in the three conversions below, so neither may be null.
TPointF TCXCustomChartPanel::AxesPointToPoint(const TPointF &Pt, const TChartAxis *XAxis, const TChartAxis *YAxis) const
{
    return {XAxis->AxisToPixel(Pt.x()), YAxis->AxisToPixel(Pt.y())};
}

// Converting two opposite corners is enough, because each axis maps its coordinate independently
// of the other.
TRectF TCXCustomChartPanel::AxesRectToRect(const TRectF &R, const TChartAxis *XAxis, const TChartAxis *YAxis) const
{
    const TPointF a = AxesPointToPoint(R.topLeft(), XAxis, YAxis), b = AxesPointToPoint(R.bottomRight(), XAxis, YAxis);
    return MakeRectF(a.x(), a.y(), b.x(), b.y());
}

TPointF TCXCustomChartPanel::PointToAxesPoint(const TPointF &Pt, const TChartAxis *XAxis, const TChartAxis *YAxis) const
{
    // The results are narrowed to float, which holds about seven digits. Near an axis value of
    // 45000 neighbouring results are 1/256 apart, so take values from the axis itself where finer
    // steps matter.
    return {float(XAxis->PixelToAxis(float(Pt.x()), false)), float(YAxis->PixelToAxis(float(Pt.y()), false))};
}

TRectF TCXCustomChartPanel::RectToAxesRect(const TRectF &R, const TChartAxis *XAxis, const TChartAxis *YAxis) const
{
    const TPointF a = PointToAxesPoint(R.topLeft(), XAxis, YAxis), b = PointToAxesPoint(R.bottomRight(), XAxis, YAxis);
    return MakeRectF(a.x(), a.y(), b.x(), b.y());
}

// ---- colours ----

TAlphaColor TCXCustomChartPanel::GetChartColor()
{
    return NextColorOf(FChartColorList);
}

void TCXCustomChartPanel::SetChartColorScheme(TCXColorScheme Value)
{
    if (Value == FChartColorScheme)
        return;
    FChartColorScheme = Value;
    // Choosing csCustom keeps the colours now in the list, so they become the starting point of
    // the custom scheme.
    if (Value != TCXColorScheme::csCustom)
        FChartColorList = ColorSchemeColors(Value);
    ResetDefaultColorIndex();
    ApplyChartColors();
}

void TCXCustomChartPanel::SetChartColorList(const TColorList &Value)
{
    FChartColorList = Value;
    // A list set by hand no longer matches a named scheme, so the scheme becomes csCustom. Unlike
    // the scheme setter, this one applies the colours even if nothing differs.
    FChartColorScheme = TCXColorScheme::csCustom;
    ResetDefaultColorIndex();
    ApplyChartColors();
}

void TCXCustomChartPanel::ApplyChartColors()
{
    for (int i = 0; i < FCharts->Count(); ++i) {
        TCXCustomChart *chart = FCharts->Items(i);
        // Colours repeat after ten charts: the chart at index 12 gets entry 2. The list must
        // therefore hold at least ten entries.
        chart->SetColor(FChartColorList[size_t(i % 10)]);
        // Charts that colour their values from the panel's list have to make the values again, as
        // the chart colour alone would not reach them.
        if (chart->PanelColorScheme())
            chart->RebuildValues();
    }
}

void TCXCustomChartPanel::SetSelectionColor(TAlphaColor Value)
{
    if (Value == FSelectionColor)
        return;
    FSelectionColor = Value;
    SelectionColorChanged();
}

// Tells each chart through its custom notice; an override can add its own reaction to a new
// selection colour.
void TCXCustomChartPanel::SelectionColorChanged()
{
    for (TCXCustomChart *chart : *FCharts)
        chart->DoCustomNotify();
}

// ---- notices ----

void TCXCustomChartPanel::ChartListNotify(TCXChartList *, TCXCustomChart *Chart, TChartListNotification Action)
{
    if (Action == TChartListNotification::lnAdded)
        DoChartAdded(Chart);
    else if (Action == TChartListNotification::lnDeleted)
        DoChartDeleted(Chart);
}

// Marks the legend without the test in LegendNeedsUpdate, as does DoChartDeleted: a change in the
// list itself counts whatever the legend is showing.
void TCXCustomChartPanel::DoChartAdded(TCXCustomChart *Chart)
{
    FListeners->NotifyChartAdded(Chart);
    FLegend->SetNeedsUpdate(true);
    Invalidate();
}

void TCXCustomChartPanel::DoChartDeleted(TCXCustomChart *Chart)
{
    FListeners->NotifyChartDeleted(Chart);
    FLegend->SetNeedsUpdate(true);
    Invalidate();
}

void TCXCustomChartPanel::DoChartChanged(TCXCustomChart *Chart)
{
    FListeners->NotifyChartChanged(Chart);
    LegendNeedsUpdate(Chart, nullptr);
    Invalidate();
}

// One changed value gives listeners two notices, first for the value and then, through
// DoChartChanged, for its chart. That second step also handles the legend and the repaint.
void TCXCustomChartPanel::DoValueChanged(TCXCustomChart *Chart, TCXChartValue *Value)
{
    FListeners->NotifyValueChanged(Chart, Value);
    DoChartChanged(Chart);
}

void TCXCustomChartPanel::DoValueVisibleChanged(TCXCustomChart *Chart, TCXChartValue *Value)
{
    FListeners->NotifyVisibleChanged(Value);
    LegendNeedsUpdate(Chart, Value);
}

void TCXCustomChartPanel::DoChartVisibleChanged(TCXCustomChart *Chart)
{
    FListeners->NotifyVisibleChanged(Chart);
    FCharts->ChartVisibleChanged(Chart);
    LegendNeedsUpdate(Chart, nullptr);
    // A chart being destroyed is still reported as changed in visibility, but gets no further
    // change notice. For others the legend test runs twice, which does no harm because it never
    // clears a mark.
    if (!Chart->IsDestroying())
        DoChartChanged(Chart);
}

void TCXCustomChartPanel::DoSelectionChanged(TCXCustomChart *Chart, QObject *Sender)
{
    FListeners->NotifySelectionChanged(Sender);
    LegendNeedsUpdate(Chart, Sender);
}

// A mark already set stays set. Otherwise a legend of charts is marked only when Item is null,
// meaning a whole chart changed, and a legend of values only when Chart is the active one. Hiding
// a single value thus leaves a legend of charts alone.
bool TCXCustomChartPanel::LegendNeedsUpdate(TCXCustomChart *Chart, QObject *Item)
{
    const bool showsCharts = FLegend->IsShowingCharts();
    const bool result =
        FLegend->NeedsUpdate() || (showsCharts && !Item) || (!showsCharts && Chart == FCharts->ActiveChart());
    FLegend->SetNeedsUpdate(result);
    return result;
}

void TCXCustomChartPanel::PartChanged(QObject *Sender)
{
    // Passes the panel font to eleven places: header, footer, legend, and the labels and title of
    // four axes. If one of these parts reports back, its sender is not FFont, so the call only
    // asks for a repaint and does not loop.
    if (Sender == FFont.get()) {
        FHeader->DeltaFont()->UpdateNonDelta(FFont.get());
        FFooter->DeltaFont()->UpdateNonDelta(FFont.get());
        FLegend->DeltaFont()->UpdateNonDelta(FFont.get());
        for (TChartAxis *axis : {FBottomAxis.get(), FTopAxis.get(), FLeftAxis.get(), FRightAxis.get()}) {
            axis->Labels()->DeltaFont()->UpdateNonDelta(FFont.get());
            axis->Title()->DeltaFont()->UpdateNonDelta(FFont.get());
        }
    }
    Invalidate();
}
