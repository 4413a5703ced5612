/*
 * Gives five chart classes a shared design part that creates tags, binds them to chart values and
 * connects the chart to a panel. After loading, BindTags turns each matching child tag into a
 * value of the chart. In the designer, the button on the chart adds a further tag together with a
 * sample value. When a run starts, IRAfterRun hides the design aids and selects the panel. Each
 * chart class passes in its own tag class and forwards Loaded and Paint to the shared part.
 */
#include "XSceneCharts.h"
#include "ContainerParts.h"
#include "DrawingHelpers.h"
#include "Effects.h"
#include "GlyphBase.h"
#include "Image.h"
#include "LogChannel.h"
#include "ObjectNaming.h"
#include "ProgramMode.h"
#include "ReferenceTree.h"
#include "Strings.h"
#include "XChartTags.h"
#include <algorithm>

namespace {

// The index of the design button's glyph in the shared image list.
constexpr int WizardGlyph = 194;

} // namespace

// ---- TXSceneChartDesign ----

TXSceneChartDesign::TXSceneChartDesign(TCXCustomChart *Chart, const QMetaObject *TagClass, const QString &WizardHint,
                                       bool HideResource)
    : FChart(Chart), FTagClass(TagClass), FDsignImplObject(std::make_unique<TDesignImplClass>(Chart))
{
    // These calls use the chart at once, so the chart base must be constructed before this part.
    Chart->SetStored(true);
    Chart->SetTabStop(false);
    Chart->SetClipChildren(true);
    Chart->SetWidth(300);
    Chart->SetHeight(200);
    FDsignImplObject->SetMinSize({100, 50});
    // Outside the designer no button is made and FWizardButton stays null, which later code has to
    // allow for.
    if (!IsDesignerProgram())
        return;
    FDsignImplObject->IRSetIcon(Chart);
    if (HideResource) {
        FDsignImplObject->SetInvisiblePeProperty(QStringLiteral("Resource"));
        FDsignImplObject->IDClearNeedRebuildProperty();
    }
    auto *button = new TGlyphBase();
    // Neither the button nor its shadow is stored, since this constructor makes them anew for
    // every chart in the designer.
    button->SetStored(false);
    button->SetParent(Chart);
    button->SetWidth(16);
    button->SetImages(SharedImageList());
    button->SetImageIndex(WizardGlyph);
    button->SetEnabled(true);
    button->SetHitTest(true);
    button->SetStretch(false);
    button->SetHint(WizardHint);
    button->SetShowHint(true);
    button->Position()->SetPoint({25, 2});
    auto *shadow = new TShadowEffect(button);
    shadow->SetStored(false);
    shadow->SetParent(button);
    shadow->SetEnabled(false);
    // The shadow starts disabled and the trigger turns it on while the mouse is over the button.
    shadow->SetTrigger(QStringLiteral("IsMouseOver=True"));
    button->OnClick = [this](TControl *) { WizardButtonClick(); };
    FWizardButton = button;
}

TXSceneChartDesign::~TXSceneChartDesign()
{
    // The click handler captures this object, so the button must not outlive it.
    delete FWizardButton.data();
}

// Values are appended, not replaced: a second call would add another value for every tag.
void TXSceneChartDesign::BindTags()
{
    TCXChartValues *values = FChart->Values();
    const QList<TFmxObject *> children = FChart->ChildList();
    QList<TCXChartValue *> bound;
    values->BeginUpdate();
    for (TFmxObject *child : children) {
        // Skips other children, such as the design button, and is what makes the static cast below
        // valid.
        if (!child->metaObject()->inherits(FTagClass))
            continue;
        auto *tag = static_cast<TXCustomChartTag *>(child);
        TCXChartValue *value = values->Add();
        // The stored state has to be copied before BindChartValue, which frees the tag's own
        // value. A tag without a value still gets a new one with its initial state.
        if (TCXChartValue *stored = tag->ChartValue())
            value->Assign(stored);
        tag->BindChartValue(value);
        bound.append(value);
    }
    // A line keeps its values in X order; equal X keep the tags' order.
    if (auto *xy = qobject_cast<TCX2DChartValues *>(values); xy && values->Sorted()) {
        // Sorting works on a copy of the list. Tags A, B and C with X 5, 2 and 2 give the order B,
        // C, A.
        QList<TCXChartValue *> order = bound;
        std::stable_sort(order.begin(), order.end(),
                         [xy](const TCXChartValue *a, const TCXChartValue *b) {
                             return a->GetValue(xy->SortByDimension()) < b->GetValue(xy->SortByDimension());
                         });
        // Indexes are assigned from 0 upwards, so each move leaves the values already placed where
        // they are. In the example B gets 0, C gets 1 and A gets 2.
        for (int i = 0; i < order.size(); ++i)
            order[i]->SetIndex(i);
    }
    values->EndUpdate();
}

void TXSceneChartDesign::WizardButtonClick()
{
    // A chart without an owner owns its new tags itself.
    TComponent *owner = FChart->Owner() ? FChart->Owner() : FChart;
    // Taken before the new value is added, so tags step down the chart by 16 units: the first at Y
    // 20, the fourth at 16 * 3 + 20 = 68.
    const int n = FChart->Values()->Count();
    // Works only for tag classes with an invokable constructor taking a TComponent pointer;
    // otherwise the result is null and no tag is added.
    auto *tag = qobject_cast<TXCustomChartTag *>(FTagClass->newInstance(Q_ARG(TComponent *, owner)));
    if (!tag)
        return;
    tag->Position()->SetPoint({5, 16.0 * n + 20});
    tag->SetName(MakeUniqueObjectName(owner, QString::fromLatin1(FTagClass->className())));
    // The parent must be set before AddRandomSeries, which finds the chart through it. Without a
    // parent the tag would get a number but no value in the chart.
    tag->SetParent(FChart);
    tag->AddRandomSeries();
    PostLogMessage(QStringLiteral("ROI"));
}

void TXSceneChartDesign::PaintDesign()
{
    if (FChart->IsDesigning() && IsDesignerProgram())
        PaintDesignBorder(FChart->LocalRect(), FChart->Canvas());
}

void TXSceneChartDesign::IDDoNotification(QObject *CurrObject, TXNotificationType NType, const QString &)
{
    if (!IsDesignerProgram())
        return;
    try {
        // Drops the reference before the panel is gone, so the chart does not keep pointing at it.
        if (NType == TXNotificationType::ntBeforeOtherDelete && CurrObject && CurrObject == FChartPanel)
            SetChartPanel(nullptr);
    } catch (...) {
        // A failing notice must not stop the designer's deletion.
    }
}

void TXSceneChartDesign::IDAddOnReferangesOnObject(TFmxObject *Value)
{
    if (IsDesignerProgram())
        AddReferenceTreeItem(QStringLiteral("ChartPanel"), FChartPanel, FChart, Value);
}

void TXSceneChartDesign::IRAfterRun()
{
    FChart->SetCursor(crArrow);
    if (IsDesignerProgram()) {
        if (TImage *icon = FDsignImplObject->IRGetIcon())
            icon->SetVisible(false);
        if (FWizardButton)
            FWizardButton->SetVisible(false);
    }
    // An explicit ChartPanel wins over the panel the chart sits in. With neither, SetPanel is not
    // called.
    if (FChartPanel)
        FChart->SetPanel(FChartPanel);
    else if (auto *panel = qobject_cast<TXChartPanel *>(FChart->Parent()))
        FChart->SetPanel(panel);
}

// ---- the scene charts ----

TXLineChart::TXLineChart(TComponent *AOwner)
    : TCXLineChart(AOwner),
      TXSceneChartDesign(this, &TXLineChartTag::staticMetaObject, QStringLiteral("Add Line Tag"), true)
{
}

void TXLineChart::Loaded()
{
    TCXLineChart::Loaded();
    // Runs from Loaded because the tags and their stored values must have been read before they
    // can be bound.
    BindTags();
}

void TXLineChart::Paint()
{
    TCXLineChart::Paint();
    // Drawn after the chart so that the border lies on top.
    PaintDesign();
}

void TXLineChart::SetCloseLine(bool Value)
{
    // Setting the same value again causes no repaint.
    if (Value == FCloseLine)
        return;
    FCloseLine = Value;
    Invalidate();
}

// Shares the line chart's tag class, so scope mode works here too. The final false leaves Resource
// visible in the inspector, unlike in the other four charts.
TXAreaChart::TXAreaChart(TComponent *AOwner)
    : TCXAreaChart(AOwner),
      TXSceneChartDesign(this, &TXLineChartTag::staticMetaObject, QStringLiteral("Add Line Tag"), false)
{
}

void TXAreaChart::Loaded()
{
    TCXAreaChart::Loaded();
    BindTags();
}

void TXAreaChart::Paint()
{
    TCXAreaChart::Paint();
    PaintDesign();
}

TXPieChart::TXPieChart(TComponent *AOwner)
    : TCXPieChart(AOwner),
      TXSceneChartDesign(this, &TXPieChartTag::staticMetaObject, QStringLiteral("Add Pie Tag"), true)
{
}

void TXPieChart::Loaded()
{
    TCXPieChart::Loaded();
    BindTags();
}

void TXPieChart::Paint()
{
    TCXPieChart::Paint();
    PaintDesign();
}

TXBarChart::TXBarChart(TComponent *AOwner)
    : TCXBarChart(AOwner),
      TXSceneChartDesign(this, &TXBarChartTag::staticMetaObject, QStringLiteral("Add Bar Tag"), true)
{
}

void TXBarChart::Loaded()
{
    TCXBarChart::Loaded();
    // Only bar tags and their descendants are bound here; a line or pie tag placed in this chart
    // is passed over and keeps its own value.
    BindTags();
}

void TXBarChart::Paint()
{
    TCXBarChart::Paint();
    PaintDesign();
}

TXPathChart::TXPathChart(TComponent *AOwner)
    : TCXPathChart(AOwner),
      TXSceneChartDesign(this, &TXPathChartTag::staticMetaObject, QStringLiteral("Add Path Tag"), true)
{
}

void TXPathChart::Loaded()
{
    TCXPathChart::Loaded();
    // The shapes come back from the tags here, each with the state its tag had stored.
    BindTags();
}

void TXPathChart::Paint()
{
    TCXPathChart::Paint();
    PaintDesign();
}
