/*
 * Draws a shape chart whose values can each hold a whole chart, painted inside the value's shape.
 * A value frees a sub-chart that has no owner and merely refers to one that has; when a sub-chart
 * is destroyed elsewhere, the outer chart's Notification makes its values forget it. DrawShape
 * paints shadow, frame, sub-chart and label in that order. DrawSubChart lends every sub-chart the
 * same two axes, so it changes them for a single drawing and then puts them back.
 */
#include "CXChartInChart.h"
#include "CXChartLabels.h"
#include "CXChartPanel.h"
#include "CXLineChart.h"
#include "CXPieChart.h"
#include "EnumText.h"
#include <QScopeGuard>
#include <cmath>

// ---- TCXChartInChartValue ----

TCXChartInChartValue::TCXChartInChartValue(TCollection *Collection) : TCXShapeChartValue(Collection) {}

TCXChartInChartValue::~TCXChartInChartValue()
{
    ReleaseSubChart();
}

void TCXChartInChartValue::ReleaseSubChart()
{
    // The fields are emptied before the delete below, so whatever is called back meanwhile already
    // finds a value without a sub-chart.
    TCXCustomChart *old = FSubChart;
    FSubChart = nullptr;
    FSubChartType = TCXChartType::ctCustom;
    if (!old)
        return;
    if (TCXCustomChart *owner = OwnerChart())
        old->RemoveFreeNotification(owner);
    // Ownership is decided here, at release time: a chart without an owner belongs to the value,
    // any other is left to its owner.
    if (!old->Owner())
        delete old;
}

TCXCustomChart *TCXChartInChartValue::OwnerChart() const
{
    // A value outside a collection has no owner chart, so callers must expect null.
    TCXChartValues *values = ChartValues();
    return values ? values->Owner() : nullptr;
}

void TCXChartInChartValue::SetSubChart(TCXCustomChart *Value)
{
    // More than a shortcut: going on with the same chart would let ReleaseSubChart delete the very
    // object that is about to be stored.
    if (Value == FSubChart)
        return;
    ReleaseSubChart();
    TCXCustomChart *owner = OwnerChart();
    FSubChart = Value;
    // The type is read from the chart itself, so the two fields cannot disagree.
    FSubChartType = Value ? GetChartTypeOf(Value) : TCXChartType::ctCustom;
    // Asks for the owner chart to be notified when the sub-chart goes; its Notification then calls
    // ForgetSubChart.
    if (Value && owner)
        Value->FreeNotification(owner);
    SignalChange();
}

void TCXChartInChartValue::ForgetSubChart(const TCXCustomChart *Chart)
{
    // Compares pointers only, as the chart is on its way out: it is neither used nor deleted, and
    // no change is signalled.
    if (!Chart || Chart != FSubChart)
        return;
    FSubChart = nullptr;
    FSubChartType = TCXChartType::ctCustom;
}

void TCXChartInChartValue::SetSubChartType(TCXChartType Value)
{
    if (Value == FSubChartType)
        return;
    // Stays null for ctCustom and for a type without a registered class, which clears the current
    // sub-chart and leaves the type at ctCustom. A created chart gets no owner, so the value will
    // free it.
    TCXCustomChart *chart = nullptr;
    if (Value != TCXChartType::ctCustom)
        if (const TChartClassDescriptor found = FindChartClass(Value); found.Create)
            chart = found.Create(nullptr);
    SetSubChart(chart);
}

void TCXChartInChartValue::SetTextBoxAlignment(T2DTextAlignment Value)
{
    if (Value == FTextBoxAlignment)
        return;
    FTextBoxAlignment = Value;
    SignalChange();
}

void TCXChartInChartValue::Assign(const TPersistent *Source)
{
    if (auto *src = qobject_cast<const TCXChartInChartValue *>(Source)) {
        FTextBoxAlignment = src->FTextBoxAlignment;
        // The old sub-chart goes even if the source has none. A clone is taken below so that the
        // two values do not share one chart.
        SetSubChart(nullptr);
        if (src->FSubChart)
            SetSubChart(src->FSubChart->Clone());
    }
    TCXShapeChartValue::Assign(Source);
}

// ---- TCXChartInChartValues ----

TCXChartInChartValues::TCXChartInChartValues(TCXCustomChart *AOwner, TValueClass ValueClass)
    : TCXShapeChartValues(AOwner, ValueClass)
{
}

TCXCustomChart *TCXChartInChartValues::NewChart(const QMetaObject *ChartClass)
{
    // Null or a class that is not a chart gives null, and so does a chart class without an
    // invokable constructor taking a TComponent pointer. The new chart has no owner, so the value
    // that receives it frees it.
    if (!ChartClass || !ChartClass->inherits(&TCXCustomChart::staticMetaObject))
        return nullptr;
    return qobject_cast<TCXCustomChart *>(ChartClass->newInstance(Q_ARG(TComponent *, nullptr)));
}

TCXChartInChartValue *TCXChartInChartValues::WithChart(TCXShapeChartValue *Value, TCXCustomChart *Chart)
{
    // The cast is unchecked: the ValueClass given to the constructor must be TCXChartInChartValue
    // or a descendant of it.
    auto *value = static_cast<TCXChartInChartValue *>(Value);
    value->SetSubChart(Chart);
    return value;
}

TCXChartInChartValue *TCXChartInChartValues::Add(TCXCustomChart *Chart, double X, const QString &Caption,
                                                 TAlphaColor Color, int ImageIndex)
{
    // Adding the value and attaching its chart are two changes. The bracket joins them, and the
    // guard closes it after the return expression has run, or when an exception leaves the method.
    BeginUpdate();
    const auto end = qScopeGuard([this] { EndUpdate(); });
    return WithChart(TCXShapeChartValues::Add(X, Caption, Color, ImageIndex), Chart);
}

TCXChartInChartValue *TCXChartInChartValues::Add(const QMetaObject *ChartClass, double X, const QString &Caption,
                                                 TAlphaColor Color, int ImageIndex)
{
    // If no chart can be made from the class, the value is still added, just without a sub-chart.
    return Add(NewChart(ChartClass), X, Caption, Color, ImageIndex);
}

TCXChartInChartValue *TCXChartInChartValues::Add(TCXCustomChart *Chart, double X, double Y, const QString &Caption,
                                                 TAlphaColor Color, int ImageIndex)
{
    BeginUpdate();
    const auto end = qScopeGuard([this] { EndUpdate(); });
    return WithChart(TCXShapeChartValues::Add(X, Y, Caption, Color, ImageIndex), Chart);
}

TCXChartInChartValue *TCXChartInChartValues::Add(const QMetaObject *ChartClass, double X, double Y,
                                                 const QString &Caption, TAlphaColor Color, int ImageIndex)
{
    return Add(NewChart(ChartClass), X, Y, Caption, Color, ImageIndex);
}

TCXChartInChartValue *TCXChartInChartValues::Add(TCXCustomChart *Chart, const TRectF &ARect, TCXShapeStyle Style,
                                                 const QString &Caption, TAlphaColor Color, int ImageIndex)
{
    BeginUpdate();
    const auto end = qScopeGuard([this] { EndUpdate(); });
    return WithChart(TCXShapeChartValues::Add(ARect, Style, Caption, Color, ImageIndex), Chart);
}

TCXChartInChartValue *TCXChartInChartValues::Add(const QMetaObject *ChartClass, const TRectF &ARect,
                                                 TCXShapeStyle Style, const QString &Caption, TAlphaColor Color,
                                                 int ImageIndex)
{
    return Add(NewChart(ChartClass), ARect, Style, Caption, Color, ImageIndex);
}

// ---- TCXChartInChart ----

TCXChartInChart::TCXChartInChart(TComponent *AOwner) : TCXCustomShapeChart(AOwner)
{
    auto values = std::make_unique<TCXChartInChartValues>(this);
    // Keeps the values in the order in which they were added rather than sorting them.
    values->SetSorted(false);
    values->OnNotify = [this](TCXChartValue *Item, TCollectionNotification Action) { ValuesNotify(Item, Action); };
    UseValues(std::move(values));
    DefaultShape()->SetAlignment(T2DTextAlignment::taTopCenter);
    DefaultShape()->SetStyle(TCXShapeStyle::ss3DRectangle);
    FSubChartVerticalAxis = CreateSubChartAxis(TChartAxisLocation::caLeft);
    FSubChartHorizontalAxis = CreateSubChartAxis(TChartAxisLocation::caBottom);
}

TCXChartInChart::~TCXChartInChart()
{
    // The values free their sub-charts while the axes they were drawn with still exist.
    FValues->Clear();
    // The axis callbacks hold a plain this, and the axes are destroyed only after this body.
    for (TChartAxis *axis : {FSubChartVerticalAxis.get(), FSubChartHorizontalAxis.get()})
        axis->OnChange = nullptr;
}

std::unique_ptr<TChartAxis> TCXChartInChart::CreateSubChartAxis(TChartAxisLocation Location)
{
    auto axis = std::make_unique<TChartAxis>();
    if (Location == TChartAxisLocation::caLeft)
        axis->Title()->SetAngle(90);
    else if (Location == TChartAxisLocation::caRight)
        axis->Title()->SetAngle(270);
    axis->SetLocation(Location);
    // Only at design time is the title filled with the name of the location and the visibility
    // forced; otherwise both keep the axis defaults.
    if (IsDesigning()) {
        axis->Title()->SetText(EnumToText(Location));
        axis->SetVisible(Location == TChartAxisLocation::caLeft || Location == TChartAxisLocation::caBottom);
    }
    // Attached last, so the setup above does not call DoChange on a chart that is still being
    // constructed.
    axis->OnChange = [this](QObject *Sender) { DoChange(Sender); };
    return axis;
}

void TCXChartInChart::SetAxisThreshold(int Value)
{
    // 0 is the lowest value and turns the threshold off, since DrawSubChart hides the axes only
    // when the threshold exceeds both the width and the height.
    Value = std::max(Value, 0);
    if (Value == FAxisThreshold)
        return;
    FAxisThreshold = Value;
    DoChanged();
}

void TCXChartInChart::SetLabelThreshold(int Value)
{
    Value = std::max(Value, 0);
    if (Value == FLabelThreshold)
        return;
    FLabelThreshold = Value;
    DoChanged();
}

bool TCXChartInChart::DoUpdateAxis(TChartAxis *Axis)
{
    bool handled = false;
    if (OnUpdateAxis)
        OnUpdateAxis(this, Axis, handled);
    // Without a handler the answer is false, so the axis counts as not handled.
    return handled;
}

void TCXChartInChart::Assign(const TPersistent *Source)
{
    if (auto *src = qobject_cast<const TCXChartInChart *>(Source)) {
        FSubChartHorizontalAxis->Assign(src->FSubChartHorizontalAxis.get());
        FSubChartVerticalAxis->Assign(src->FSubChartVerticalAxis.get());
        // The thresholds are written directly and raise no change of their own, unlike their
        // setters.
        FAxisThreshold = src->FAxisThreshold;
        FLabelThreshold = src->FLabelThreshold;
    }
    TCXCustomShapeChart::Assign(Source);
}

void TCXChartInChart::Notification(TComponent *AComponent, TOperation Operation)
{
    TCXCustomShapeChart::Notification(AComponent, Operation);
    // During this chart's own destruction the values are cleared by the destructor, so there is
    // nothing to forget.
    if (Operation != TOperation::opRemove || IsDestroying())
        return;
    // The walk does not stop at the first match, because several values may refer to the same
    // chart.
    if (auto *chart = qobject_cast<TCXCustomChart *>(AComponent))
        for (int i = 0; i < FValues->Count(); ++i)
            Values()->Items(i)->ForgetSubChart(chart);
}

void TCXChartInChart::DrawGlyph(TCanvas &Canvas, const TCXChartValue *Value, const TRectF &R)
{
    auto *value = qobject_cast<const TCXChartInChartValue *>(Value);
    if (value && value->SubChart())
        value->SubChart()->DrawGlyph(Canvas, R);
    else
        TCXCustomShapeChart::DrawGlyph(Canvas, Value, R);
}

void TCXChartInChart::CreatePreviewValues()
{
    // Samples must not mix with values that are just being loaded.
    if (IsLoading())
        return;
    struct TSample
    {
        const QMetaObject *Class;
        double X, Y;
        const char *Caption;
    };
    const TSample samples[] = {{&TCXAreaChart::staticMetaObject, 5, 13, "Research"},
                               {&TCXPieChart::staticMetaObject, 15, 75, "Purchases"},
                               {&TCXAreaChart::staticMetaObject, 100, 200, "Manufacturing"},
                               {&TCXPieChart::staticMetaObject, 300, 100, "Marketing"},
                               {&TCXPieChart::staticMetaObject, 400, 500, "Development"}};
    FValues->BeginUpdate();
    const auto end = qScopeGuard([this] { FValues->EndUpdate(); });
    for (const TSample &s : samples) {
        // The last two rectangle arguments are width and height, so the first sample covers 5 to
        // 105 across and 13 to 113 down.
        TCXChartInChartValue *v = Values()->Add(s.Class, TRectF(s.X, s.Y, 100, 100), TCXShapeStyle::ssRectangle,
                                                QString::fromLatin1(s.Caption), 0, -1);
        if (TCXCustomChart *sub = v->SubChart()) {
            sub->CreatePreviewValues();
            sub->SetOptions(sub->Options() - TChartOptions{TChartOption::coLabelEachPoint});
        }
    }
}

void TCXChartInChart::DrawShape(TCanvas &Canvas, const TRectF &ChartRect, TCXShapeChartValue *Shape)
{
    auto *value = qobject_cast<TCXChartInChartValue *>(Shape);
    if (!value) {
        TCXCustomShapeChart::DrawShape(Canvas, ChartRect, Shape);
        return;
    }
    TRectF r = GetShapeRect(ChartRect, value);
    // A single infinite or NaN edge would spread through the scaling, shadow and label arithmetic
    // below, so such a shape is left out entirely.
    if (!std::isfinite(r.left()) || !std::isfinite(r.top()) || !std::isfinite(r.right()) || !std::isfinite(r.bottom()))
        return;
    // The amounts are the total growth: a width of 100 at scale 1.5 passes 50, at scale 0.5 it
    // passes -50. The absolute size keeps the sign right for a rectangle with reversed edges.
    if (value->Scale() != 1)
        r = ExpandRectF(r, std::abs(r.width()) * (value->Scale() - 1), std::abs(r.height()) * (value->Scale() - 1));
    // The two opacities multiply: a chart at 0.5 with a value at 0.5 draws its shadow and frame at
    // 0.25.
    const double opacity = Opacity() * value->Opacity();
    if (ShadowShown()) {
        DrawShadowShape(Canvas, r, value->Style(), opacity);
        // The shadow was drawn for the full rectangle; from here on frame, sub-chart and label
        // share what remains beside it.
        r = FPanel->ChartShadow()->NonShadowRect(r, false, &Canvas);
    }
    // Taken before DrawShapeStyle replaces r, so the label is placed by the outer frame while the
    // sub-chart gets the area that call returns.
    TRectF label = r;
    PrepareValueCanvas(Canvas, value);
    // A no skips the frame only; the sub-chart and the label are still drawn.
    if (DefaultDrawOf(Canvas, ChartRect, value)) {
        TCXShapeStyle style = value->Style();
        if (style == TCXShapeStyle::ssImage)
            style = TCXShapeStyle::ssRectangle;
        else if (style == TCXShapeStyle::ss3DImage)
            style = TCXShapeStyle::ss3DRectangle;
        // The size passed is a twentieth of the width but at least 1: a width of 200 gives 10, a
        // width of 12 gives 1 instead of 0.6.
        r = DrawShapeStyle(Canvas, r, nullptr, style, true, 0xFFD3D3D3, 0xFF000000,
                           float(std::max(std::abs(r.width()) / 20, 1.0)), float(opacity));
    }
    if (value->SubChart()) {
        DrawSubChart(Canvas, r, value);
        // The sub-chart has been drawing on the same canvas, so the value's font is set again for
        // the label.
        Canvas.Font()->Assign(value->Font());
    }
    if (!FOptions.Contains(TChartOption::coLabelEachPoint))
        return;
    const double w = label.width(), h = label.height();
    using A = T2DTextAlignment;
    double dx = 0, dy = 0;
    // The label box moves by its own full size, so it lies beside the shape and not over it. For a
    // 100 x 60 shape taTopRight shifts it 100 right and 60 up, touching only the corner. An
    // alignment not listed leaves it on the shape.
    switch (value->TextBoxAlignment()) {
    case A::taTopLeft: dx = -w; dy = -h; break;
    case A::taTopCenter: dy = -h; break;
    case A::taTopRight: dx = w; dy = -h; break;
    case A::taCenterLeft: dx = -w; break;
    case A::taCenterRight: dx = w; break;
    case A::taBottomLeft: dx = -w; dy = h; break;
    case A::taBottomCenter: dy = h; break;
    case A::taBottomRight: dx = w; dy = h; break;
    default: break;
    }
    DrawLabel(Canvas, value, label.translated(dx, dy));
}

void TCXChartInChart::DrawSubChart(TCanvas &Canvas, const TRectF &R, TCXChartInChartValue *Value)
{
    TCXCustomChart *sub = Value->SubChart();
    TChartAxis *h = FSubChartHorizontalAxis.get(), *v = FSubChartVerticalAxis.get();
    const TChartOptions subOptions = sub->Options();
    const TAxisOptions hOptions = h->Options(), vOptions = v->Options();
    const bool hVisible = h->Visible(), vVisible = v->Visible();
    auto hChange = std::move(h->OnChange), vChange = std::move(v->OnChange);
    // Without handlers the temporary axis changes below do not reach DoChange in the middle of
    // painting. They are set to null explicitly because a moved-from std::function has no
    // guaranteed content.
    h->OnChange = nullptr;
    v->OnChange = nullptr;
    // Runs on every way out, exceptions included. The handlers come back last, so that restoring
    // the axes is as silent as changing them.
    const auto restore = qScopeGuard([&] {
        h->SetOptions(hOptions);
        h->SetVisible(hVisible);
        v->SetVisible(vVisible);
        v->SetOptions(vOptions);
        sub->SetOptions(subOptions);
        h->OnChange = std::move(hChange);
        v->OnChange = std::move(vChange);
    });
    const double width = std::abs(R.width()), height = std::abs(R.height());
    // Both sides must be below the threshold: at 100, an 80 x 60 area loses its labels and axis
    // titles, while an 80 x 150 area keeps them.
    if (FLabelThreshold > width && FLabelThreshold > height) {
        sub->SetOptions(subOptions - TChartOptions{TChartOption::coLabelEachPoint});
        for (TChartAxis *axis : {h, v})
            axis->SetOptions(axis->Options() - TAxisOptions{TAxisOption::axShowLabels, TAxisOption::axShowTitle});
    }
    if (FAxisThreshold > width && FAxisThreshold > height) {
        h->SetVisible(false);
        v->SetVisible(false);
    }
    // The event comes after the thresholds, so a handler sees their effect and can overrule it;
    // its changes to axis options and visibility last for this drawing only. Each axis has its own
    // variable so that the second is asked even when the first was handled.
    const bool handledH = DoUpdateAxis(h);
    const bool handledV = DoUpdateAxis(v);
    sub->SetOpacity(Value->Opacity());
    // The flag after the axes is false only when both were handled; one handled axis still passes
    // true.
    sub->Draw(Canvas, R, v, h, !(handledH && handledV), false);
}
