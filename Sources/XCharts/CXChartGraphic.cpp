/*
 * Implements the common base of the chart parts that are not controls, and the list that tells
 * listeners about chart changes. A setter that really changes a value ends in DoChange, which
 * calls OnChange; a change of a hooked brush, font or rectangle gets there through ObjectChanged.
 * Drawing asks BeforeDraw first, and only a yes leads on to DrawContent and AfterDraw. The
 * listener notices all go through one walk, which tells nothing while an update bracket is open.
 */
#include "CXChartGraphic.h"
#include "CXCanvasHelper.h"
#include "Exception.h"

void ApplyStrokePen(TCanvas &Canvas, const TStrokeBrush *Pen)
{
    TCXCanvasHelper::SetStrokeBrush(Canvas, Pen);
}

// ---- TCXChartGraphic ----

TCXChartGraphic::TCXChartGraphic(QObject *Owner) : TPersistent(Owner) {}

TCXChartGraphic::~TCXChartGraphic()
{
    // Handlers are dropped first, so nothing raised during the rest of the teardown can call out
    // with a half-destroyed Sender.
    OnChange = nullptr;
    OnDraw = nullptr;
    OnDrawing = nullptr;
}

void TCXChartGraphic::SetVisible(bool Value)
{
    if (Value == FVisible)
        return;
    FVisible = Value;
    // Goes through the virtual hook rather than straight to DoChange, so a descendant can react to
    // visibility in its own way.
    VisibleChanged();
}

void TCXChartGraphic::SetOpacity(double Value)
{
    // Narrowed to float before the comparison because the field is a float: a double 0.1 never
    // equals its float form, so setting it twice would report a second change. 1.7 is stored as 1,
    // -3 as 0.
    const float v = float(std::clamp(Value, 0.0, 1.0));
    if (v == FOpacity)
        return;
    FOpacity = v;
    DoChange();
}

void TCXChartGraphic::DoChange()
{
    if (OnChange)
        OnChange(this);
}

void TCXChartGraphic::ObjectChanged(QObject *)
{
    DoChange();
}

void TCXChartGraphic::HookObject(TPersistent *Object)
{
    // The brush and rectangle callbacks hold a plain this, so they must be cleared if the object
    // can outlive the part. The font connection has this part as its context, and Qt drops it when
    // the part goes.
    if (auto *brush = qobject_cast<TBrush *>(Object))
        brush->SetOnChanged([this, brush] { ObjectChanged(brush); });
    else if (auto *font = qobject_cast<TFont *>(Object))
        connect(font, &TFont::Changed, this, [this, font] { ObjectChanged(font); });
    else if (auto *rect = qobject_cast<TCXCustomCXRect *>(Object))
        rect->OnChange = [this](TCXCustomCXRect *Sender) { ObjectChanged(Sender); };
}

bool TCXChartGraphic::BeforeDraw(TCanvas &Canvas, const TRectF &R)
{
    bool doDraw = R.width() > 0 && R.height() > 0;
    // The handler is asked even for an empty R and can turn the answer either way: a 0 x 50 area
    // arrives as false, and the handler may still set it to true.
    if (OnDrawing)
        OnDrawing(this, Canvas, R, doDraw);
    return doDraw;
}

void TCXChartGraphic::AfterDraw(TCanvas &Canvas, const TRectF &R)
{
    if (OnDraw)
        OnDraw(this, Canvas, R);
}

void TCXChartGraphic::Draw(TCanvas &Canvas, const TRectF &R)
{
    if (BeforeDraw(Canvas, R)) {
        DrawContent(Canvas, R);
        AfterDraw(Canvas, R);
    }
}

void TCXChartGraphic::Draw(TCanvas &Canvas, const TRectF &R, TChartAxis *, TChartAxis *)
{
    // The axes are ignored here; a part that needs them overrides this form.
    Draw(Canvas, R);
}

void TCXChartGraphic::Assign(const TPersistent *Source)
{
    if (auto *src = qobject_cast<const TCXChartGraphic *>(Source)) {
        // Written straight to the fields, so copying these two raises no OnChange. The handlers
        // are not copied.
        FVisible = src->FVisible;
        FOpacity = src->FOpacity;
        return;
    }
    TPersistent::Assign(Source);
}

std::unique_ptr<TCXChartGraphic> TCXChartGraphic::Clone() const
{
    // Builds the object's actual class, which needs an invokable constructor taking a QObject
    // pointer; without one the result is null. No parent is passed, so the returned pointer is the
    // sole owner.
    std::unique_ptr<TCXChartGraphic> copy(
        qobject_cast<TCXChartGraphic *>(metaObject()->newInstance(Q_ARG(QObject *, nullptr))));
    if (!copy)
        throw EConvertError(QStringLiteral("Cannot clone a %1").arg(ClassName()));
    // Virtual, so a descendant's own settings are copied as well.
    copy->Assign(this);
    return copy;
}

void TCXChartGraphic::TiledDraw(TCanvas &Canvas, const TRectF &R, const TBitmap &Image, double Left,
                                double Top) const
{
    if (Image.IsEmpty())
        return;
    // With R from 0 to 100, Left 0 and a 40 wide bitmap, tiles start at 0, 40 and 80. The last one
    // runs to 120; nothing here cuts it off at R.
    for (double x = Left; x < R.right(); x += Image.Width())
        for (double y = Top; y < R.bottom(); y += Image.Height())
            TCXCanvasHelper::DrawBitmapAt(Canvas, x, y, Image, FOpacity);
}

void TCXChartGraphic::TiledDraw(TCanvas &Canvas, const TRectF &R, const TBitmap &Image, double ImageWidth,
                                double ImageHeight, double Left, double Top) const
{
    // Tiles that are empty or not finite would never end the walk.
    if (Image.IsEmpty() || !(ImageWidth > 0) || !(ImageHeight > 0) || !std::isfinite(ImageWidth) ||
        !std::isfinite(ImageHeight) || !std::isfinite(Left) || !std::isfinite(Top))
        return;
    for (double x = Left; x < R.right(); x += ImageWidth)
        for (double y = Top; y < R.bottom(); y += ImageHeight)
            TCXCanvasHelper::StretchDrawBitmap(Canvas, TRectF(x, y, ImageWidth, ImageHeight), Image, FOpacity);
}

void TCXChartGraphic::TiledDraw(TCanvas &Canvas, const TRectF &R, const TBitmap &Image,
                                const TRectF &ImageRect) const
{
    TiledDraw(Canvas, R, Image, ImageRect.width(), ImageRect.height(), ImageRect.left(), ImageRect.top());
}

// ---- TCXChartGraphicArea ----

TCXChartGraphicArea::TCXChartGraphicArea(QObject *Owner)
    : TCXChartGraphic(Owner), FBrush(std::make_unique<TBrush>(TBrushKind::Solid, 0xFFFFFFFF)),
      FPen(std::make_unique<TStrokeBrush>(TBrushKind::Solid, 0xFFA9A9A9))
{
    FPen->SetThickness(1);
    // Hooked only after the thickness is set, so the constructor's own setup raises no change.
    HookObject(FBrush.get());
    HookObject(FPen.get());
}

TCXChartGraphicArea::~TCXChartGraphicArea()
{
    OnDraw = nullptr;
    OnDrawing = nullptr;
    // Brush and pen are destroyed after this body, and their callbacks point to this object.
    FBrush->SetOnChanged({});
    FPen->SetOnChanged({});
}

void TCXChartGraphicArea::Assign(const TPersistent *Source)
{
    if (auto *src = qobject_cast<const TCXChartGraphicArea *>(Source)) {
        FBrush->Assign(src->FBrush.get());
        FPen->Assign(src->FPen.get());
    }
    // Reached for any source: a plain graphic still gives its visibility and opacity, and a
    // foreign class ends in the base's error.
    TCXChartGraphic::Assign(Source);
}

bool TCXChartGraphicArea::BeforeDraw(TCanvas &Canvas, const TRectF &R)
{
    // The canvas is set up before the base raises OnDrawing, so a handler can still alter fill and
    // stroke for DrawContent.
    TCXCanvasHelper::SetFillBrush(Canvas, FBrush.get());
    ApplyStrokePen(Canvas, FPen.get());
    return TCXChartGraphic::BeforeDraw(Canvas, R);
}

// ---- TChartPanelListeners ----

int TChartPanelListeners::Add(IChartPanelListener *Listener)
{
    const int i = IndexOf(Listener);
    return i >= 0 ? i : TCXAssignList<IChartPanelListener *>::Add(Listener);
}

void TChartPanelListeners::EndUpdate()
{
    // An EndUpdate without a BeginUpdate is ignored, which keeps the count from going negative and
    // upsetting later brackets.
    if (FUpdateCount == 0)
        return;
    // With two nested brackets the inner end only lowers the count from 2 to 1; the outer one
    // reaches 0 and sends the notice, whether or not anything changed.
    if (--FUpdateCount == 0)
        NotifyPanelChange();
}

template <class F>
void TChartPanelListeners::Each(F Call)
{
    // Notices inside a bracket are dropped, not queued; the closing PanelChange stands for them
    // all.
    if (FUpdateCount > 0)
        return;
    // Over the count taken at the start; a listener that leaves meanwhile shortens the walk.
    const int n = Count();
    for (int i = 0; i < n && i < Count(); ++i)
        Call(Items(i));
}

void TChartPanelListeners::NotifyPanelChange()
{
    Each([](IChartPanelListener *l) { l->PanelChange(); });
}

void TChartPanelListeners::NotifyChartAdded(TCXCustomChart *Chart)
{
    Each([Chart](IChartPanelListener *l) { l->ChartAdded(Chart); });
}

void TChartPanelListeners::NotifyChartDeleted(TCXCustomChart *Chart)
{
    Each([Chart](IChartPanelListener *l) { l->ChartDeleted(Chart); });
}

void TChartPanelListeners::NotifyChartChanged(TCXCustomChart *Chart)
{
    Each([Chart](IChartPanelListener *l) { l->ChartChanged(Chart); });
}

void TChartPanelListeners::NotifyValueChanged(TCXCustomChart *Chart, TCXChartValue *Value)
{
    Each([Chart, Value](IChartPanelListener *l) { l->ValueChanged(Chart, Value); });
}

void TChartPanelListeners::NotifySelectionChanged(QObject *Sender)
{
    Each([Sender](IChartPanelListener *l) { l->SelectionChanged(Sender); });
}

void TChartPanelListeners::NotifyVisibleChanged(QObject *Sender)
{
    Each([Sender](IChartPanelListener *l) { l->VisibleChanged(Sender); });
}
