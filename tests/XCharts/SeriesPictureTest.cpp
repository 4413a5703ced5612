// Every series with the values a new user sees first, each alone in a default panel, compared
// with stored pictures (XS_UPDATE_REFERENCES=1 rewrites them; look at them before committing).
#include "CXArrowChart.h"
#include "CXBarChart.h"
#include "CXCandleStickChart.h"
#include "CXChartInChart.h"
#include "CXChartPanel.h"
#include "CXEQChart.h"
#include "CXGuideChart.h"
#include "CXLineChart.h"
#include "CXPathChart.h"
#include "CXPieChart.h"
#include "CXPointChart.h"
#include "CXShapeChart.h"
#include "CXSparseBarChart.h"
#include "ImageDifference.h"
#include "Render.h"
#include <gtest/gtest.h>
#include <functional>

namespace {

// Compares the first look of the series with stored pictures. Each table row pairs a file name
// with a factory, so one loop can build the chart, give it preview values, attach it to a fresh
// panel and render it. Two shared inputs are pinned first, the default colour index and the random
// numbers of the "eq" series, because a picture can only be compared if it comes out the same on
// each run.
struct TSeriesCase
{
    const char *Name;
    std::function<TCXCustomChart *(TComponent *Owner)> Make;
};

// The lambda captures nothing; the series class is fixed by T, so a plain series needs just one
// table entry.
template <class T>
TSeriesCase Series(const char *Name)
{
    return {Name, [](TComponent *Owner) -> TCXCustomChart * { return new T(Owner); }};
}

} // namespace

TEST(SeriesPictures, PreviewValuesInADefaultPanelMatchTheReferences)
{
    const TSeriesCase cases[] = {Series<TCXLineChart>("line"),       Series<TCXAreaChart>("area"),
                                 Series<TCXPieChart>("pie"),         Series<TCXPointChart>("point"),
                                 Series<TCXScatterChart>("scatter"), Series<TCXShapeChart>("shape"),
                                 Series<TCXArrowChart>("arrow"),     Series<TCXGuideChart>("guide"),
                                 Series<TCXBarChart>("bar"),         Series<TCXSparseBarChart>("sparse_bar"),
                                 Series<TCXPathChart>("path"),       Series<TCXChartInChart>("chart_in_chart"),
                                 Series<TCXHighLowAverageChart>("high_low_average"),
                                 Series<TCXCandleStickChart>("candle_stick"),
                                 {"eq", [](TComponent *Owner) -> TCXCustomChart * {
                                      auto *eq = new TCXEQChart(Owner);
                                      // A counter stands in for chance: with a Bound of 100 the
                                      // calls give 11, 48, 85, 22. The lambda is mutable because n
                                      // lives in it and grows from call to call.
                                      eq->RandomSource = [n = 0](int Bound) mutable { return (n++ * 37 + 11) % Bound; };
                                      return eq;
                                  }}};
    for (const TSeriesCase &c : cases) {
        SCOPED_TRACE(c.Name);
        ResetDefaultColorIndex(); // the colours come from the shared index
        TCXChartPanel panel;
        panel.SetSize(400, 300);
        TCXCustomChart *chart = c.Make(&panel);
        chart->CreatePreviewValues();
        // Without values the picture would show an empty panel, which could still match a
        // reference made the same way.
        ASSERT_GT(chart->Values()->Count(), 0);
        chart->SetPanel(&panel);
        // Both pictures are brought to ARGB32, since a PNG may load in another pixel format.
        const QImage img = RenderControl(&panel, 1, 0xFFFFFFFF).convertToFormat(QImage::Format_ARGB32);
        const QString path = QStringLiteral(XS_TEST_DATA_DIR "/series_%1.png").arg(QLatin1String(c.Name));
        if (qEnvironmentVariableIsSet("XS_UPDATE_REFERENCES"))
            img.save(path);
        const QImage reference = QImage(path).convertToFormat(QImage::Format_ARGB32);
        // The ASSERT lines end the whole test, so series further down the table are not compared;
        // a mere colour difference below lets the loop go on.
        ASSERT_FALSE(reference.isNull()) << path.toStdString();
        ASSERT_EQ(reference.size(), img.size());
        EXPECT_LE(MaxChannelDifference(img, reference), 48);
    }
}
