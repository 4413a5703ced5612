// The chart objects in the designer (captions, nesting, the panel's popup and palette look, the
// charts' design button, the tags' inspector lists, deletion and references) and in the runner
// build (no design parts at all).
#include "ComponentWriter.h"
#include "CoreRegistries.h"
#include "ChartRegistration.h"
#include "DesignerRegistries.h"
#include "Effects.h"
#include "Form.h"
#include "GlyphBase.h"
#include "Image.h"
#include "ListBox.h"
#include "LogChannel.h"
#include "ObjectText.h"
#include "PopUpMenuForm.h"
#include "ReferenceTree.h"
#include "Render.h"
#include "Strings.h"
#include "XChartPanel.h"
#include "XChartTags.h"
#include "XScene.h"
#include "XSceneCharts.h"
#include "XScheme.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs the chart objects in two worlds: with the designer registrations in place for as long as a
// DesignerMode object lives, and without them as a runner would load the charts. Most designer
// tests create one first, then build panels, charts and tags and call the design hooks by hand, as
// the designer would. The objects are created with a form or scheme as owner, so the tests do not
// delete them. Log, random numbers and reference rows are caught by callbacks that write to local
// variables.
class DesignerMode : public TDesignerRegistries
{
public:
    DesignerMode() : TDesignerRegistries([] { RegisterChartClasses(); }) {}
};

// Looks at direct children only and keeps their order. Descendants of T match too, and the result
// is a snapshot, so it has to be fetched again after children are added.
template <class T>
QList<T *> ChildrenOf(TFmxObject *Parent)
{
    QList<T *> found;
    for (TFmxObject *child : Parent->ChildList())
        if (auto *typed = qobject_cast<T *>(child))
            found << typed;
    return found;
}

TAlphaColor Pixel(const QImage &Image, int X, int Y)
{
    return Image.pixel(X, Y);
}

// Alpha is left out of the comparison. Each colour channel may differ by the tolerance on its own,
// 24 steps of 255 by default.
bool Near(TAlphaColor A, TAlphaColor B, int Tolerance = 24)
{
    const QColor a = QColor::fromRgba(A), b = QColor::fromRgba(B);
    return qAbs(a.red() - b.red()) <= Tolerance && qAbs(a.green() - b.green()) <= Tolerance &&
           qAbs(a.blue() - b.blue()) <= Tolerance;
}

TEST(SceneChartDesign, RegistrationsCaptionsAndNesting)
{
    DesignerMode designer;
    const QList<std::pair<const char *, const char *>> captions = {
        {"TXChartPanel", "Chart Panel"}, {"TXLineChart", "Line Chart"},         {"TXAreaChart", "Area Chart"},
        {"TXPieChart", "Pie Chart"},     {"TXLineChartTag", "Line Chart Tag"}, {"TXPieChartTag", "Pie Chart Tag"},
        {"TXBarChart", "Bar Chart"},     {"TXBarChartTag", "Bar Chart Tag"},   {"TXPathChart", "Path Chart"},
        {"TXPathChartTag", "Path Chart Tag"}};
    for (const auto &[cls, caption] : captions)
        EXPECT_EQ(ClassCaptionMap()->Values(QString::fromLatin1(cls)), QString::fromLatin1(caption)) << cls;
    // The rule has two levels: a panel takes charts but no tags, and a chart takes tags of its own
    // kind. The area chart is the one that borrows, accepting line tags. Tags do not nest in each
    // other.
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXChartPanel"), QStringLiteral("TXLineChart")));
    EXPECT_FALSE(IsNestingAllowed(QStringLiteral("TXChartPanel"), QStringLiteral("TXLineChartTag")));
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXAreaChart"), QStringLiteral("TXLineChartTag")));
    EXPECT_FALSE(IsNestingAllowed(QStringLiteral("TXLineChart"), QStringLiteral("TXPieChartTag")));
    EXPECT_FALSE(IsNestingAllowed(QStringLiteral("TXBarChart"), QStringLiteral("TXPieChartTag")));
    EXPECT_TRUE(IsNestingAllowed(QStringLiteral("TXBarChart"), QStringLiteral("TXBarChartTag")));
    EXPECT_FALSE(IsNestingAllowed(QStringLiteral("TXLineChartTag"), QStringLiteral("TXLineChartTag")));
}

TEST(SceneChartDesign, ThePanelsPopupOffersItsChartsAndANewPanelGetsTheGoldenrodFill)
{
    DesignerMode designer;
    TForm window;
    window.SetClientWidth(600);
    window.SetClientHeight(500);
    new TXScene(&window);
    auto *panel = new TXChartPanel(&window);
    panel->SetName(QStringLiteral("ChartPanel1"));
    panel->SetParent(&window);
    EXPECT_EQ(panel->Width(), 500);
    EXPECT_EQ(panel->Height(), 400);
    panel->IDSetPopUp(10, 10);
    QStringList texts;
    // The popup is built as menu forms below the window, so the entries are collected from there.
    // The comparison fixes their order as well as their texts.
    for (auto *menu : ChildrenOf<TPopUpMenuForm>(&window))
        for (int i = 0; i < menu->ListBox()->Count(); ++i)
            texts << menu->ListBox()->ListItems(i)->Text();
    EXPECT_EQ(texts, (QStringList{"Pie Chart.", "Path Chart.", "Line Chart.", "Bar Chart.", "Area Chart."}));

    float w = 20, h = 10;
    // Both sizes are passed by reference and raised when too small: 20 x 10 comes back as 100 x
    // 50.
    panel->IDCheckSize(w, h);
    EXPECT_EQ(QSizeF(w, h), QSizeF(100, 50));

    // The palette look is applied by this hook and not by the constructor, which is why loading a
    // panel can leave its stored fill alone.
    panel->IDDoAfterNew();
    EXPECT_EQ(panel->Stroke()->Color(), 0x60000000u);
    // Axes, legend and background are hidden so that the sampled pixels show the panel's own fill.
    for (TChartAxis *a : {panel->LeftAxis(), panel->RightAxis(), panel->TopAxis(), panel->BottomAxis()})
        a->SetVisible(false);
    panel->Legend()->SetVisible(false);
    panel->Background()->SetVisible(false);
    const QImage img = RenderControl(panel, 1, 0xFF000000).convertToFormat(QImage::Format_ARGB32);
    // Both samples lie in the middle column, one 4 pixels above the bottom of the 400 pixel panel
    // and one 3 below its top. The fill runs from near white at the top to goldenrod at the
    // bottom, and the tolerance of Near covers the steps of the gradient next to the edges.
    EXPECT_TRUE(Near(Pixel(img, 250, 396), 0xFFDAA520)) << std::hex << Pixel(img, 250, 396);
    EXPECT_TRUE(Near(Pixel(img, 250, 3), 0xFFF5F5F5)) << std::hex << Pixel(img, 250, 3);

    // Read back from its text it keeps the fill; nothing new is applied on loading.
    QString error;
    std::unique_ptr<TComponent> copy(DfmTextToObject(ObjectToDfmText(panel), error, true));
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // Only a typed view: copy keeps the ownership.
    auto *loaded = qobject_cast<TXChartPanel *>(copy.get());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Fill()->Kind(), panel->Fill()->Kind());
    EXPECT_EQ(loaded->Fill()->Gradient()->Points()->Count(), panel->Fill()->Gradient()->Points()->Count());
    EXPECT_EQ(loaded->Stroke()->Color(), 0x60000000u);
}

// The framework's press handler, reached directly.
class PressablePanel : public TXChartPanel
{
public:
    using TXChartPanel::MouseDown;
};

TEST(SceneChartDesign, PressesReachThePanelOnlyOutsideDesigning)
{
    PressablePanel panel;
    int presses = 0;
    panel.OnMouseDown = [&](TControl *, TMouseButton, TShiftState, double, double) { ++presses; };
    // The same press is sent twice and only the design state changes in between, so the state
    // alone decides whether the handler is called.
    panel.SetState(TComponentStateFlag::csDesigning);
    panel.MouseDown(TMouseButton::Left, {}, 10, 10);
    EXPECT_EQ(presses, 0);
    panel.SetState(TComponentStateFlag::csDesigning, false);
    panel.MouseDown(TMouseButton::Left, {}, 10, 10);
    EXPECT_EQ(presses, 1);
}

TEST(SceneChartDesign, TheButtonAddsNumberedTagsWithSampleValues)
{
    DesignerMode designer;
    QStringList posted;
    // The callback holds a reference to posted, so posted is declared first and outlives the
    // subscription.
    TLogSubscription subscription([&](QObject *, const QString &Text) { posted << Text; });
    int draws = 0;
    // The source is static and shared by the tags. It yields 40, then 41, which become the Y
    // values expected below, and it checks that a sample is drawn from a range of 100.
    TXCustomChartTag::SetRandomSource([&](int Range) {
        EXPECT_EQ(Range, 100);
        return 40 + draws++;
    });
    TXScheme scheme;
    auto *chart = new TXLineChart(&scheme);
    chart->SetName(QStringLiteral("LineChart1"));
    chart->SetParent(&scheme);
    EXPECT_EQ(chart->IDGetDesignType(), TPelmarkTypes{TPelmarkType::dtDontRotate});
    EXPECT_GE(chart->IDGetInvisiblePePropertyes()->IndexOf(QStringLiteral("Resource")), 0);
    TGlyphBase *button = chart->WizardButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->Position()->Point(), QPointF(25, 2));
    EXPECT_EQ(button->Width(), 16);
    EXPECT_EQ(button->ImageIndex(), 194);
    EXPECT_EQ(button->Hint(), QStringLiteral("Add Line Tag"));
    // The button is a design aid and must not be written out with the chart.
    EXPECT_FALSE(button->Stored());
    ASSERT_EQ(ChildrenOf<TShadowEffect>(button).size(), 1);
    EXPECT_EQ(ChildrenOf<TShadowEffect>(button)[0]->Trigger(), QStringLiteral("IsMouseOver=True"));

    button->Click();
    button->Click();
    const QList<TXLineChartTag *> tags = ChildrenOf<TXLineChartTag>(chart);
    ASSERT_EQ(tags.size(), 2);
    // What the two clicks should leave: names numbered from 1, each tag 16 pixels below the one
    // before (20, then 36), X counting from 0, Y from the random source, and captions "v" plus the
    // number.
    const struct
    {
        const char *Name;
        QPointF At;
        double X, Y;
        const char *Caption;
    } expected[] = {{"LineChartTag1", {5, 20}, 0, 40, "v1"}, {"LineChartTag2", {5, 36}, 1, 41, "v2"}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(tags[i]->Name(), QString::fromLatin1(expected[i].Name));
        // The tag is a child of the chart but is owned by the scheme, like the chart itself.
        EXPECT_EQ(tags[i]->Owner(), &scheme);
        EXPECT_EQ(tags[i]->Position()->Point(), expected[i].At);
        // Tag and chart share one value object; the tag does not hold a copy.
        ASSERT_EQ(tags[i]->ValuePoint(), chart->Values()->Items(i));
        EXPECT_EQ(tags[i]->ValuePoint()->X(), expected[i].X);
        EXPECT_EQ(tags[i]->ValuePoint()->Y(), expected[i].Y);
        EXPECT_EQ(tags[i]->ValuePoint()->Caption(), QString::fromLatin1(expected[i].Caption));
    }
    EXPECT_EQ(posted.count(QStringLiteral("ROI")), 2);
    // The lambda refers to a local counter, so it must not stay in the static source after this
    // test. The samples drawn from here on are no longer predictable.
    TXCustomChartTag::SetRandomSource(nullptr);

    // Pie and bar tags dropped from the palette into their charts get the next "p" caption.
    auto *pie = new TXPieChart(&scheme);
    pie->SetParent(&scheme);
    pie->Values()->Add(1);
    auto *pieTag = new TXPieChartTag(&scheme);
    pieTag->SetParent(pie);
    pieTag->IDDoAfterNew();
    // One value was there before, and the tag adds exactly one, although it both gets a parent and
    // runs the hook. Being the second, it is called "p2".
    ASSERT_EQ(pie->Values()->Count(), 2);
    EXPECT_EQ(pie->Values()->Items(1)->Caption(), QStringLiteral("p2"));
    EXPECT_EQ(pieTag->ValuePoint(), pie->Values()->Items(1));
    auto *bars = new TXBarChart(&scheme);
    bars->SetParent(&scheme);
    EXPECT_EQ(bars->WizardButton()->Hint(), QStringLiteral("Add Bar Tag"));
    bars->WizardButtonClick();
    ASSERT_EQ(bars->Values()->Count(), 1);
    EXPECT_EQ(bars->Values()->Items(0)->Caption(), QStringLiteral("p1"));
    EXPECT_EQ(bars->Values()->Items(0)->ImageIndex(), -1);
    EXPECT_EQ(ChildrenOf<TXBarChartTag>(bars)[0]->Name(), QStringLiteral("BarChartTag1"));

    // A path tag's sample is the speech bubble, 20 x 20 at X = 10 n and Y = its value.
    auto *paths = new TXPathChart(&scheme);
    paths->SetParent(&scheme);
    // With one value already present the new tag is number 1 counted from 0, which gives X = 10 *
    // 1 and the caption "v2".
    paths->Values()->Add(TXPathChartTag::SamplePath, QStringLiteral("first"));
    paths->WizardButtonClick();
    ASSERT_EQ(paths->Values()->Count(), 2);
    TCXPathChartValue *shape = ChildrenOf<TXPathChartTag>(paths)[0]->ValuePoint();
    ASSERT_EQ(shape, paths->Values()->Items(1));
    EXPECT_EQ(shape->Caption(), QStringLiteral("v2"));
    // The sample is random again, so it is read back from the tag and compared with the Y it was
    // stored as.
    const double drawn = ChildrenOf<TXPathChartTag>(paths)[0]->ValueNumber();
    EXPECT_EQ(std::tuple(shape->X(), shape->Y(), shape->Width(), shape->Height()), std::tuple(10.0, drawn, 20.0, 20.0));
    // The path keeps its own small coordinates of about 10.93 x 6.99; the 20 x 20 belongs to the
    // value, not to the outline.
    const TRectF bubble = shape->Data()->GetBounds();
    EXPECT_NEAR(bubble.width(), 10.93, 0.01);
    EXPECT_NEAR(bubble.height(), 6.99, 0.01);
}

TEST(SceneChartDesign, TagTypeShowsTheScopeSettingsAndDeletingATagRemovesExactlyItsValue)
{
    DesignerMode designer;
    TXScheme scheme;
    auto *chart = new TXLineChart(&scheme);
    chart->SetParent(&scheme);
    chart->WizardButtonClick();
    chart->WizardButtonClick();
    chart->WizardButtonClick();
    const QList<TXLineChartTag *> tags = ChildrenOf<TXLineChartTag>(chart);
    ASSERT_EQ(tags.size(), 3);
    TXLineChartTag *tag = tags[1];
    // A tag created in code is not in design state by itself, so the state is set before its
    // inspector lists are asked for.
    tag->SetState(TComponentStateFlag::csDesigning);
    EXPECT_EQ(tag->IDGetFastPropertyes()->Text(), QStringLiteral("Value\nScopeActive\n"));
    // The pointer is fetched once and read again after each change of type, so the tag must update
    // this same list rather than hand out a new one. A series tag hides the two scope settings,
    // and a scope tag hides nothing.
    TStringList *hidden = tag->IDGetInvisiblePePropertyes();
    EXPECT_EQ(hidden->Text(), QStringLiteral("ScopeCount\nScopeActive\n"));
    tag->SetTagType(TXChartTagType::ctScope);
    EXPECT_EQ(hidden->Count(), 0);
    // The inspector has to rebuild its rows after the change, or it would go on showing the old
    // selection of properties.
    EXPECT_TRUE(tag->IDGetNeedRebuildProperty());
    tag->SetTagType(TXChartTagType::ctSeries);
    EXPECT_EQ(hidden->Count(), 2);

    // While designed a scope tag writes its value like a series tag.
    tag->SetTagType(TXChartTagType::ctScope);
    tag->SetValue(77);
    EXPECT_EQ(tag->ValuePoint()->Y(), 77);

    // The ID is taken now because the value is gone after the notification, and the tag can no
    // longer be asked for it.
    const int id = tag->ValuePoint()->ID();
    // Only the notice is sent and the tag object stays alive. What is tested is the tag's answer
    // to it: removing its value from the chart.
    tag->IDDoNotification(tag, TXNotificationType::ntBeforeSelfDelete, QString());
    ASSERT_EQ(chart->Values()->Count(), 2);
    // The count alone would not tell which value went. The third tag must also still point to its
    // own value, which has moved from index 2 to 1.
    EXPECT_EQ(chart->Values()->FindItemID(id), nullptr);
    EXPECT_EQ(tags[0]->ValuePoint(), chart->Values()->Items(0));
    EXPECT_EQ(tags[2]->ValuePoint(), chart->Values()->Items(1));
    tags[0]->IDDoNotification(tags[2], TXNotificationType::ntBeforeSelfDelete, QString());
    EXPECT_EQ(chart->Values()->Count(), 2) << "another object's deletion is no concern of the tag";
}

TEST(SceneChartDesign, TheNamedPanelsDeletionEmptiesChartPanelAndTheReferenceRowNamesIt)
{
    DesignerMode designer;
    QStringList rows;
    // The handler is global and writes to the local rows, so it is taken out again at the end of
    // the test.
    SetReferenceTreeHandler([&](const QString &Prop, TFmxObject *Target, TFmxObject *Owner, TFmxObject *) {
        rows << ReferenceTreeItemText(Prop, Target, Owner);
    });
    TXScheme scheme;
    auto *panel = new TXChartPanel(&scheme);
    panel->SetName(QStringLiteral("ChartPanel1"));
    auto *other = new TXChartPanel(&scheme);
    auto *chart = new TXLineChart(&scheme);
    chart->SetName(QStringLiteral("LineChart1"));
    chart->SetChartPanel(panel);
    // The row reads from the holder to the target: the chart's name and property, then the panel
    // it refers to.
    chart->IDAddOnReferangesOnObject(nullptr);
    EXPECT_EQ(rows, QStringList{QStringLiteral("LineChart1.ChartPanel <~ ChartPanel1")});
    // The notice about an unrelated panel comes first, to show that the chart compares the sender
    // with its own panel before it lets go. Neither panel is really deleted here.
    chart->IDDoNotification(other, TXNotificationType::ntBeforeOtherDelete, QString());
    EXPECT_EQ(chart->ChartPanel(), panel);
    chart->IDDoNotification(panel, TXNotificationType::ntBeforeOtherDelete, QString());
    EXPECT_EQ(chart->ChartPanel(), nullptr);
    SetReferenceTreeHandler(nullptr);
}

// No DesignerMode is created here, so the classes have to load with the registrations a runner
// has.
TEST(SceneChartRunner, TheRunnerLoadsEveryClassWithoutDesignParts)
{
    QString error;
    std::unique_ptr<TComponent> root(DfmTextToObject(QStringLiteral(R"(object Main: TXScheme
  object ChartPanel1: TXChartPanel
    object LineChart1: TXLineChart
      object LineChartTag1: TXLineChartTag
      end
    end
    object AreaChart1: TXAreaChart
    end
    object PieChart1: TXPieChart
      object PieChartTag1: TXPieChartTag
      end
    end
    object PathChart1: TXPathChart
      object PathChartTag1: TXPathChartTag
        ValuePoint.X = 3
      end
    end
    object BarChart1: TXBarChart
      Orientation = boHorizontal
      object BarChartTag1: TXBarChartTag
        ValuePoint.Value = 4
      end
    end
  end
end
)"),
                                                     error));
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    auto *scheme = qobject_cast<TXScheme *>(root.get());
    ASSERT_TRUE(scheme);
    for (const char *name : {"ChartPanel1", "LineChart1", "AreaChart1", "PieChart1", "BarChart1", "PathChart1",
                             "LineChartTag1", "PieChartTag1", "BarChartTag1", "PathChartTag1"}) {
        // The objects are found by name from the scheme however deep they are nested in the text.
        auto *object = qobject_cast<TControl *>(scheme->FindComponent(QString::fromLatin1(name)));
        ASSERT_TRUE(object) << name;
        EXPECT_TRUE(ChildrenOf<TImage>(object).isEmpty()) << name << ": no icon";
        EXPECT_TRUE(ChildrenOf<TGlyphBase>(object).isEmpty()) << name << ": no button";
    }
    auto *bars = qobject_cast<TXBarChart *>(scheme->FindComponent(QStringLiteral("BarChart1")));
    EXPECT_EQ(bars->Orientation(), TBarOrientation::boHorizontal);
    // The text holds no values list. The one value exists because of the tag, and its
    // ValuePoint.Value of 4 has ended up in the chart.
    ASSERT_EQ(bars->Values()->Count(), 1);
    EXPECT_EQ(bars->Values()->Items(0)->GetDefaultValue(), 4);
    auto *tag = qobject_cast<TXLineChartTag *>(scheme->FindComponent(QStringLiteral("LineChartTag1")));
    // Outside the designer both lists can still be asked for, but they are empty.
    EXPECT_TRUE(tag->IDGetFastPropertyes()->Count() == 0 && tag->IDGetInvisiblePePropertyes()->Count() == 0);
    // The loaded tag already has its value, so the count stays at 1 after this call.
    tag->AddRandomSeries();
    EXPECT_EQ(qobject_cast<TXLineChart *>(scheme->FindComponent(QStringLiteral("LineChart1")))->Values()->Count(), 1)
        << "the runner adds no sample values";
}

} // namespace
