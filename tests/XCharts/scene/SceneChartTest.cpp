// The chart objects of a scheme in project texts and runs: tags carrying the stored values and
// binding at the end of loading, charts binding to panels at run start, the scope history, and
// tags that outlive the values they were bound to.
#include "CXChartPanel.h"
#include "ComponentWriter.h"
#include "DesignInterface.h"
#include "FormatSettings.h"
#include "ObjectText.h"
#include "XChartPanel.h"
#include "XChartTags.h"
#include "XSceneCharts.h"
#include "XScheme.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// The caller owns the scheme. Text whose root is some other class gives null, and that root is
// destroyed here.
std::unique_ptr<TXScheme> LoadScheme(const QString &Text)
{
    QString error;
    std::unique_ptr<TComponent> root(DfmTextToObject(Text, error));
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
    // Callers assert on the returned pointer instead.
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    auto *scheme = qobject_cast<TXScheme *>(root.get());
    // Ownership leaves root only once the cast has succeeded; without the release both pointers
    // would delete the same object.
    if (scheme)
        root.release();
    return std::unique_ptr<TXScheme>(scheme);
}

template <class T>
T *Find(TXScheme *Scheme, const char *Name)
{
    return qobject_cast<T *>(Scheme->FindComponent(QString::fromLatin1(Name)));
}

// The two run-start phases over the scheme's objects, in component order.
void StartRun(TXScheme *Scheme)
{
    for (TComponent *c : Scheme->ComponentList())
        if (IDesignInterface *d = GetDesignInterface(c))
            d->IRInitialize();
    // A separate loop, so every object has been through IRInitialize before the first IRAfterRun.
    // Objects without the design interface are skipped in both.
    for (TComponent *c : Scheme->ComponentList())
        if (IDesignInterface *d = GetDesignInterface(c))
            d->IRAfterRun();
}

// Y fills both Value and ValuePoint.Y, so the tag's number and its stored point agree. The markers
// are matched by number, not by position in the text, and arg writes doubles with a full stop
// whatever the locale.
QString LineTag(const char *Name, double X, double Y, const char *Caption)
{
    return QStringLiteral("      object %1: TXLineChartTag\n"
                          "        Value = %3\n"
                          "        ValuePoint.Caption = '%4'\n"
                          "        ValuePoint.X = %2\n"
                          "        ValuePoint.Y = %3\n"
                          "      end\n")
        .arg(QString::fromLatin1(Name))
        .arg(X)
        .arg(Y)
        .arg(QString::fromLatin1(Caption));
}

// ChartLines goes ahead of Tags so that chart properties precede the nested objects. Both must end
// with a line break or be empty, since the closing end follows directly.
QString LineChartScheme(const QString &Tags, const QString &ChartLines = QString())
{
    return QStringLiteral("object Main: TXScheme\n"
                          "  object ChartPanel1: TXChartPanel\n"
                          "    object LineChart1: TXLineChart\n%2%1"
                          "    end\n"
                          "  end\n"
                          "end\n")
        .arg(Tags, ChartLines);
}

// The defaulted comparison is exact, doubles included, and lets whole lists of points be compared
// in one expectation.
struct TPoint2
{
    double X, Y;
    QString Caption;
    bool operator==(const TPoint2 &) const = default;
};

// Copies the points in the chart's own order, so a list taken earlier is unaffected by later
// changes to the chart. The cast relies on a line chart holding only two-dimensional values.
QList<TPoint2> Points(const TCXCustomLineChart *Chart)
{
    QList<TPoint2> points;
    for (TCXChartValue *v : *Chart->Values()) {
        auto *xy = static_cast<TCX2DChartValue *>(v);
        points.append({xy->X(), xy->Y(), xy->Caption()});
    }
    return points;
}

TEST(SceneChartLoad, TagsBecomeTheChartsValuesAndOnlyTheTagsStoreThem)
{
    const QString tags = LineTag("LineChartTag1", 0, 5, "v1") + LineTag("LineChartTag2", 1, 7, "v2") +
                         LineTag("LineChartTag3", 2, 3, "v3");
    std::unique_ptr<TXScheme> scheme = LoadScheme(LineChartScheme(tags));
    ASSERT_TRUE(scheme);
    auto *chart = Find<TXLineChart>(scheme.get(), "LineChart1");
    ASSERT_TRUE(chart);
    EXPECT_EQ(Points(chart), (QList<TPoint2>{{0, 5, "v1"}, {1, 7, "v2"}, {2, 3, "v3"}}));
    const char *names[] = {"LineChartTag1", "LineChartTag2", "LineChartTag3"};
    // Compares pointers, not contents: each tag must refer to the very value object the chart
    // holds, or later writes through the tag would not reach the chart.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Find<TXLineChartTag>(scheme.get(), names[i])->ValuePoint(), chart->Values()->Items(i)) << i;

    // Saved again: the chart writes no values, each tag its own.
    const QString saved = ComponentToText(scheme.get());
    // The plural matters: Value and ValuePoint, which the tags do write, do not contain it.
    EXPECT_FALSE(saved.contains(QStringLiteral("Values"))) << saved.toStdString();
    EXPECT_EQ(saved.count(QStringLiteral("ValuePoint.Caption")), 3) << saved.toStdString();
    std::unique_ptr<TXScheme> again = LoadScheme(saved);
    ASSERT_TRUE(again);
    EXPECT_EQ(Points(Find<TXLineChart>(again.get(), "LineChart1")), Points(chart));
}

TEST(SceneChartLoad, TagsStoredOutOfXOrderLoadSortedWithEqualXInTagOrder)
{
    const QString tags = LineTag("LineChartTag1", 4, 1, "a") + LineTag("LineChartTag2", 1, 2, "b") +
                         LineTag("LineChartTag3", 4, 3, "c") + LineTag("LineChartTag4", 0, 4, "d");
    std::unique_ptr<TXScheme> scheme = LoadScheme(LineChartScheme(tags));
    ASSERT_TRUE(scheme);
    auto *chart = Find<TXLineChart>(scheme.get(), "LineChart1");
    // The X values load as 4, 1, 4, 0 and come out as 0, 1, 4, 4. Of the two at 4, "a" stays ahead
    // of "c" because its tag comes first.
    EXPECT_EQ(Points(chart), (QList<TPoint2>{{0, 4, "d"}, {1, 2, "b"}, {4, 1, "a"}, {4, 3, "c"}}));
    // Each tag still writes into its own value.
    Find<TXLineChartTag>(scheme.get(), "LineChartTag1")->SetValue(9);
    // The first tag's point was sorted to index 2, so the tag must follow its value and not its
    // own position. Only Y changes, from 1 to 9.
    EXPECT_EQ(Points(chart)[2], (TPoint2{4, 9, "a"}));
}

TEST(SceneChartRun, AChartBindsToItsNamedPanelElseToThePanelItIsIn)
{
    std::unique_ptr<TXScheme> scheme = LoadScheme(QStringLiteral(R"(object Main: TXScheme
  object ChartPanel1: TXChartPanel
    object Inside: TXPieChart
    end
  end
  object ChartPanel2: TXChartPanel
  end
  object Named: TXLineChart
    ChartPanel = ChartPanel2
  end
  object Alone: TXAreaChart
  end
end
)"));
    ASSERT_TRUE(scheme);
    auto *panel1 = Find<TXChartPanel>(scheme.get(), "ChartPanel1");
    auto *panel2 = Find<TXChartPanel>(scheme.get(), "ChartPanel2");
    auto *named = Find<TXLineChart>(scheme.get(), "Named");
    // The named reference is already resolved by loading. Panel(), checked after the run start, is
    // the actual binding.
    ASSERT_EQ(named->ChartPanel(), panel2);
    StartRun(scheme.get());
    EXPECT_EQ(Find<TXPieChart>(scheme.get(), "Inside")->Panel(), panel1);
    EXPECT_EQ(named->Panel(), panel2);
    EXPECT_EQ(named->Parent(), panel2->ChartLayout()) << "drawn in the panel's chart area";
    // Placed directly in the scheme with no panel named, so there is nothing to bind to.
    EXPECT_EQ(Find<TXAreaChart>(scheme.get(), "Alone")->Panel(), nullptr);
    EXPECT_EQ(panel1->Cursor(), crArrow);
}

// A scope tag in a line chart, run started; TagLines are extra lines of the tag.
struct ScopeRun
{
    explicit ScopeRun(const QString &TagLines)
    {
        // TagLines follow TagType inside the tag, so each needs its own line break at the end.
        scheme = LoadScheme(LineChartScheme(QStringLiteral("      object LineChartTag1: TXLineChartTag\n"
                                                           "        TagType = ctScope\n%1"
                                                           "      end\n")
                                                .arg(TagLines)));
        chart = Find<TXLineChart>(scheme.get(), "LineChart1");
        tag = Find<TXLineChartTag>(scheme.get(), "LineChartTag1");
        panel = Find<TXChartPanel>(scheme.get(), "ChartPanel1");
        StartRun(scheme.get());
    }
    QList<double> Xs() const
    {
        QList<double> xs;
        for (const TPoint2 &p : Points(chart))
            xs << p.X;
        return xs;
    }
    // Owns the chart, tag and panel below, which are valid only as long as this struct lives.
    std::unique_ptr<TXScheme> scheme;
    TXLineChart *chart = nullptr;
    TXLineChartTag *tag = nullptr;
    TXChartPanel *panel = nullptr;
};

TEST(SceneChartScope, TheHistoryKeepsScopeCountPlusOnePoints)
{
    // Stored is the ScopeCount in the project text, Count the one read back after the run start.
    // An empty Start means the starting X values are not compared.
    struct Case
    {
        int Stored, Count;
        QList<double> Start;
    };
    // 150 is cut to 100, while 0 and -3 are kept as they are and exercise the smallest histories.
    const Case cases[] = {{150, 100, {}}, {20, 20, {}}, {0, 0, {1}}, {-3, -3, {}}};
    for (const Case &c : cases) {
        ScopeRun run(QStringLiteral("        ScopeCount = %1\n").arg(c.Stored));
        ASSERT_TRUE(run.tag);
        EXPECT_EQ(run.tag->ScopeCount(), c.Count);
        // A count of 20 starts with 21 points and a count of 0 with one; -3 would give -2, so the
        // expectation stops at zero.
        const int start = qMax(c.Count + 1, 0);
        ASSERT_EQ(run.chart->Values()->Count(), start) << c.Stored;
        if (!c.Start.isEmpty()) {
            EXPECT_EQ(run.Xs(), c.Start);
        }
        for (int i = 0; i < 3; ++i)
            run.tag->SetValue(10 * (i + 1));
        const QList<TPoint2> points = Points(run.chart);
        // The newest point survives even for a negative count: with -3 the history starts empty
        // and holds one point after three values.
        ASSERT_EQ(points.size(), qMax(c.Count + 1, 1)) << c.Stored;
        // X goes on from the start points even when older points are dropped. For a count of 20
        // the three values get 22, 23 and 24; for -3 they get 1, 2 and 3.
        EXPECT_EQ(points.last(), (TPoint2{double(start + 3), 30, "30"})) << c.Stored;
        // Only with room for three or more points is the first of the three values still there to
        // check.
        if (c.Count >= 2) {
            EXPECT_EQ(points[points.size() - 3], (TPoint2{double(start + 1), 10, "10"}));
        }
    }
}

TEST(SceneChartScope, StopAndStartPauseTheHistoryAndNumbersAreReadWithAFullStop)
{
    // The full stop is made the thousand separator, so a tag that read its text by the pinned
    // settings would not take "12.5" as twelve and a half.
    TFormatSettings comma = TFormatSettings::Invariant();
    comma.DecimalSeparator = QLatin1Char(',');
    comma.ThousandSeparator = QLatin1Char('.');
    // Pinned before the scheme is loaded, so loading, run start and captions all happen under the
    // comma settings.
    TFormatSettingsPin pin(comma);
    ScopeRun run(QStringLiteral("        ScopeCount = 5\n"));
    ASSERT_TRUE(run.tag);
    EXPECT_EQ(run.Xs(), (QList<double>{1, 2, 3, 4, 5, 6}));

    run.tag->SetValue(QStringLiteral("12.5"));
    EXPECT_EQ(run.tag->Value(), QVariant(12.5));
    // Only reading is fixed to the full stop; the caption is written with the pinned comma.
    EXPECT_EQ(Points(run.chart).last(), (TPoint2{7, 12.5, "12,5"}));
    run.tag->SetValue(QStringLiteral("abc"));
    EXPECT_EQ(run.tag->Value(), QVariant(12.5));
    // The full history holds six points in either case, so it is the last X still being 7, checked
    // below, that shows the unreadable text added nothing.
    EXPECT_EQ(run.chart->Values()->Count(), 6);

    run.tag->ScopeStop();
    run.tag->SetValue(3);
    EXPECT_EQ(run.tag->IRGetLinkToValue(), QVariant(3.0)) << "the number is kept for links";
    EXPECT_EQ(run.Xs().last(), 7);
    // Two inversions from stopped lead back to stopped, so the tag must still be inactive.
    run.tag->ScopeInverse();
    run.tag->ScopeInverse();
    EXPECT_FALSE(run.tag->ScopeActive());
    run.tag->ScopeStart();
    run.tag->SetValue(4);
    // X continues at 8: the 3 set during the pause used up no position.
    EXPECT_EQ(Points(run.chart).last(), (TPoint2{8, 4, "4"}));
}

TEST(SceneChartScope, APanelsHorizontalAxesFollowTheHistoryAndTheVerticalOnesKeepTheirRange)
{
    // Leaves out both automatic flags, so finding them on an axis later means the run start
    // switched them on.
    const QString fixed = QStringLiteral("[axShowLabels, axShowGrid, axShowTitle]");
    std::unique_ptr<TXScheme> scheme = LoadScheme(QStringLiteral(R"(object Main: TXScheme
  object ChartPanel1: TXChartPanel
    BottomAxis.Options = %1
    TopAxis.Options = %1
    LeftAxis.Options = %1
    object LineChart1: TXLineChart
      object LineChartTag1: TXLineChartTag
        TagType = ctScope
      end
    end
  end
end
)").arg(fixed));
    ASSERT_TRUE(scheme);
    auto *panel = Find<TXChartPanel>(scheme.get(), "ChartPanel1");
    // Confirms that the options from the text replaced the defaults before the run; without this
    // the later checks could pass on flags that were there all along.
    ASSERT_FALSE(panel->BottomAxis()->Options().Contains(TAxisOption::axAutomaticMaximum));
    StartRun(scheme.get());
    for (TChartAxis *axis : {panel->BottomAxis(), panel->TopAxis()}) {
        EXPECT_TRUE(axis->Options().Contains(TAxisOption::axAutomaticMinimum));
        EXPECT_TRUE(axis->Options().Contains(TAxisOption::axAutomaticMaximum));
    }
    // The left axis was loaded with the same options and has to keep them.
    EXPECT_FALSE(panel->LeftAxis()->Options().Contains(TAxisOption::axAutomaticMaximum));
    EXPECT_FALSE(Find<TXLineChartTag>(scheme.get(), "LineChartTag1")->Visible());
}

TEST(SceneChartScope, AScopeTagInAPieChartDoesNothingInScopeMode)
{
    std::unique_ptr<TXScheme> scheme = LoadScheme(QStringLiteral(R"(object Main: TXScheme
  object PieChart1: TXPieChart
    object PieChartTag1: TXPieChartTag
      ValuePoint.Value = 2
    end
    object Stray: TXLineChartTag
      TagType = ctScope
    end
  end
end
)"));
    ASSERT_TRUE(scheme);
    auto *chart = Find<TXPieChart>(scheme.get(), "PieChart1");
    // A line tag does not fit a pie chart, so it gets no value even though it is nested in one.
    ASSERT_EQ(chart->Values()->Count(), 1) << "only the pie tag binds";
    StartRun(scheme.get());
    // Must neither add a point nor reach the pie tag's value, which stays at 2.
    Find<TXLineChartTag>(scheme.get(), "Stray")->SetValue(5);
    ASSERT_EQ(chart->Values()->Count(), 1);
    EXPECT_EQ(chart->Values()->Items(0)->GetDefaultValue(), 2);
}

TEST(SceneChartTags, AfterClearTheNextValueGetsIdZeroAndTagsOfRemovedValuesWriteNothing)
{
    std::unique_ptr<TXScheme> scheme =
        LoadScheme(LineChartScheme(LineTag("LineChartTag1", 0, 5, "v1") + LineTag("LineChartTag2", 1, 6, "v2")));
    ASSERT_TRUE(scheme);
    auto *chart = Find<TXLineChart>(scheme.get(), "LineChart1");
    auto *tag = Find<TXLineChartTag>(scheme.get(), "LineChartTag1");
    // IDs count from 0, so the second value has 1. This is the baseline for the restart after
    // Clear.
    ASSERT_EQ(chart->Values()->Items(1)->ID(), 1);
    // Published by name for scripts and event commands.
    ASSERT_TRUE(QMetaObject::invokeMethod(chart, "Clear"));
    EXPECT_EQ(chart->Values()->Count(), 0);
    EXPECT_EQ(tag->ValuePoint(), nullptr);
    tag->SetValue(8); // would write into freed memory if the tag held on to its value
    // The tag keeps its number without a chart value, so links can still read it.
    EXPECT_EQ(tag->IRGetLinkToValue(), QVariant(8.0));
    // The numbering starts again at 0 instead of going on at 2.
    EXPECT_EQ(chart->Values()->Add(1, 2)->ID(), 0);
    // Index 1 is Y here: the 2 passed to Add, not the 8 the detached tag was given.
    EXPECT_EQ(chart->Values()->Items(0)->GetValue(1), 2);

    // Every tag of the chart lost its value.
    auto *other = Find<TXLineChartTag>(scheme.get(), "LineChartTag2");
    EXPECT_EQ(other->ValuePoint(), nullptr);
}

} // namespace
