// The value road to a chart, as the runner takes it: a project file in a folder of its own is run
// in a run window, its Modbus TCP communicator reads holding registers from a libmodbus server on
// loopback, and value links carry them to chart tags: a scope line tag scrolls a red trend, two
// pie tags split a pie.
#include "Dispatcher.h"
#include "FormatSettings.h"
#include "ModbusTestServer.h"
#include "Render.h"
#include "TestMainForm.h"
#include "XChartPanel.h"
#include "XChartTags.h"
#include "XProject.h"
#include "XScene.h"
#include "XSceneCharts.h"
#include "XScheme.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// These numbers go both into the project text as RegAddress and into the server's holding
// registers. Using the constants on both sides keeps the reader and the source on the same
// register.
constexpr int LevelRegister = 7, PartRegister1 = 8, PartRegister2 = 9;
// Alpha comes first, and both must equal the ValuePoint.Color entries of the pie tags in
// ProjectText, since the pie probes compare rendered pixels with them.
constexpr TAlphaColor Blue = 0xFF0000FF, Green = 0xFF00C000;

// Builds one register tag with its link nested inside. PlcTag("Level", 7, "LineChartTag1") gives
// an object Level reading address 7 and a LevelLink whose ToObject is LineChartTag1. The text ends
// with a line break, so results can be joined directly.
QString PlcTag(const char *Name, int Register, const char *Target)
{
    return QStringLiteral("    object %1: TXPlcMTag\n"
                          "      RegFunction = fnHoldingReg\n"
                          "      RegType = tgUint16\n"
                          "      RegAddress = '%2'\n"
                          "      object %1Link: TXLinkToValue\n"
                          "        ToObject = %3\n"
                          "      end\n"
                          "    end\n")
        .arg(QString::fromLatin1(Name))
        .arg(Register)
        .arg(QString::fromLatin1(Target));
}

// The register tags sit in TCP1, ahead of the panels, so each ToObject names a chart tag that
// appears later in the text. The stored bottom axis range of 0 to 10 does not reach the X of 25 at
// which the test ends, so the axis has to follow the data for the red point to fall inside the
// plot.
QString ProjectText(uint16_t Port)
{
    return QStringLiteral(R"(object Main: TXScheme
  object TCP1: TXModBusTCPClient
    DeviceIp = '127.0.0.1'
    DevicePort = %1
    UnitID = 1
    TimeOut = 1000
    Delay = 0
    AutoStart = True
%2  end
  object ChartPanel1: TXChartPanel
    Size.Width = 310.0
    Size.Height = 260.0
    BottomAxis.Minimum = 0
    BottomAxis.Maximum = 10
    object LineChart1: TXLineChart
      Pen.Color = $FFFF0000
      Options = [coShowInLegend]
      object LineChartTag1: TXLineChartTag
        TagType = ctScope
      end
    end
  end
  object ChartPanel2: TXChartPanel
    Position.X = 320.0
    Size.Width = 310.0
    Size.Height = 260.0
    object PieChart1: TXPieChart
      object PieChartTag1: TXPieChartTag
        ValuePoint.Color = $FF0000FF
      end
      object PieChartTag2: TXPieChartTag
        ValuePoint.Color = $FF00C000
      end
    end
  end
end
)")
        .arg(Port)
        .arg(PlcTag("Level", LevelRegister, "LineChartTag1") + PlcTag("Part1", PartRegister1, "PieChartTag1") +
             PlcTag("Part2", PartRegister2, "PieChartTag2"));
}

// Compares channel by channel and ignores alpha. A green of 160 still matches Green's 192
// (difference 32), while Blue and Green can never match, as their blue channels differ by 255.
bool Near(TAlphaColor A, TAlphaColor B, int Tolerance = 40)
{
    const QColor a = QColor::fromRgba(A), b = QColor::fromRgba(B);
    return qAbs(a.red() - b.red()) <= Tolerance && qAbs(a.green() - b.green()) <= Tolerance &&
           qAbs(a.blue() - b.blue()) <= Tolerance;
}

// Whether a pixel near (X, Y) has the colour.
bool ColourAround(const QImage &Image, double X, double Y, TAlphaColor Colour, int Radius = 2)
{
    for (int dy = -Radius; dy <= Radius; ++dy)
        for (int dx = -Radius; dx <= Radius; ++dx) {
            // Radius 2 searches 5 by 5 pixels, which absorbs rounding of the position. Positions
            // outside the image are skipped, so a point near the edge is still tested and one far
            // outside gives false.
            const QPoint p(int(std::lround(X)) + dx, int(std::lround(Y)) + dy);
            if (Image.rect().contains(p) && Near(Image.pixel(p), Colour))
                return true;
        }
    return false;
}

class SceneChartProjectRun : public ::testing::Test
{
protected:
    // A failed ASSERT here skips the test body but still runs TearDown, which therefore has to
    // cope with a window that was never made.
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        // The registers are filled before the server starts, so the first reading is already a
        // known value: 0 for the trend, 1 and 3 for the pie.
        Server.SetHoldingRegister(LevelRegister, 0);
        Server.SetHoldingRegister(PartRegister1, 1);
        Server.SetHoldingRegister(PartRegister2, 3);
        // Started before the project text is built, because the text carries the server's port.
        Server.Start();
        const QString projectFile = Folder.filePath(QStringLiteral("Trend.xPrj"));
        QFile file(projectFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ProjectText(Server.Port()).toUtf8());
        file.close();
        Window = std::make_unique<TTestMainForm>();
        Window->loadFromFile(projectFile);
        ASSERT_NE(Scheme(), nullptr) << "the project file did not load";
    }
    void TearDown() override
    {
        if (Window && Scheme())
            Scheme()->Close();
        // The scheme is closed and the window destroyed before the server stops, so the client
        // side goes first.
        Window.reset();
        Server.Stop();
    }

    // Needs a live Window. The result can be null when no project loaded, which SetUp asserts
    // against and TearDown tests for.
    TXScheme *Scheme() const { return Window->TestMainProject()->MainScene()->ActiveScheme(); }
    template <class T>
    T *Find(const char *Name) const
    {
        return qobject_cast<T *>(Scheme()->FindComponent(QString::fromLatin1(Name)));
    }
    static bool Eventually(const std::function<bool()> &Condition) { return TDispatcher::WaitServing(Condition, 20s); }

    // Declared first, so it is constructed before the other members and destroyed after them.
    TFormatSettingsPin Pin{TFormatSettings::Invariant()};
    QTemporaryDir Folder;
    ModbusTestServer Server{100};
    std::unique_ptr<TTestMainForm> Window;
};

TEST_F(SceneChartProjectRun, RegisterValuesScrollTheTrendAndSplitThePie)
{
    auto *chart = Find<TXLineChart>("LineChart1");
    auto *panel = Find<TXChartPanel>("ChartPanel1");
    ASSERT_TRUE(chart && panel);
    EXPECT_EQ(chart->Panel(), panel);
    TCX2DChartValues *values = chart->Values();
    // Null while the history is empty, which the first wait allows for. The later waits use it
    // unchecked because points exist by then.
    auto newest = [&] { return values->Count() ? values->Items(values->Count() - 1) : nullptr; };
    // The reading is 0, so X is what identifies it: the start points take 1 to 21 and the first
    // reading 22. Waiting here keeps it from being overtaken by the level 10 written next.
    ASSERT_TRUE(Eventually([&] { return newest() && newest()->X() == 22; })) << "the first reading, 0, follows the 21 start points";

    // Each level must arrive before the next is written, or a reading could miss one and the last
    // three points would differ.
    for (int level : {10, 20, 30}) {
        Server.SetHoldingRegister(LevelRegister, uint16_t(level));
        ASSERT_TRUE(Eventually([&] { return newest()->Y() == level; })) << level;
    }
    ASSERT_EQ(values->Count(), 21);
    // Indexes 18 to 20 are the newest three of 21: (23, 10), (24, 20), (25, 30). Consecutive X
    // values also show that no extra points came in between the levels.
    for (int i = 0; i < 3; ++i) {
        const TCX2DChartValue *v = values->Items(18 + i);
        EXPECT_EQ(v->Y(), 10 * (i + 1));
        EXPECT_EQ(v->X(), 23 + i);
    }
    for (TChartAxis *axis : {panel->BottomAxis(), panel->TopAxis()})
        EXPECT_TRUE(axis->Options().Contains(TAxisOption::axAutomaticMinimum) &&
                    axis->Options().Contains(TAxisOption::axAutomaticMaximum));

    QImage image = RenderControl(panel, 1, 0xFF000000).convertToFormat(QImage::Format_ARGB32);
    const double x = panel->BottomAxis()->AxisToPixel(25), y = panel->LeftAxis()->AxisToPixel(30);
    EXPECT_TRUE(ColourAround(image, x, y, 0xFFFF0000)) << "newest point at " << x << ", " << y;
    const TRectF plot = panel->ChartRect();
    EXPECT_FALSE(ColourAround(image, plot.left() + 10, plot.top() + 10, 0xFFFF0000)) << "background away from the line";
    // The image starts out black, so this shows that the check above looked at a painted plot and
    // not at untouched background.
    EXPECT_FALSE(Near(image.pixel(int(plot.left() + 10), int(plot.top() + 10)), 0xFF000000)) << "the panel paints there";

    // The pie: a quarter from 3 o'clock counter-clockwise, then three quarters.
    auto *pie = Find<TXPieChart>("PieChart1");
    auto *piePanel = Find<TXChartPanel>("ChartPanel2");
    ASSERT_TRUE(pie && piePanel);
    // The two parts arrive through separate tags, so both must be in before rendering. Values 1
    // and 3 give 1/4 and 3/4 of 360 degrees: 0 to 90 and 90 to 360.
    ASSERT_TRUE(Eventually([&] {
        return pie->Values()->Count() == 2 && pie->Values()->Items(0)->GetDefaultValue() == 1 &&
               pie->Values()->Items(1)->GetDefaultValue() == 3;
    }));
    image = RenderControl(piePanel, 1, 0xFF000000).convertToFormat(QImage::Format_ARGB32);
    const TRectF r = piePanel->ChartRect();
    const double cx = r.center().x(), cy = r.center().y();
    // A quarter of the shorter side is halfway from the centre to the edge of the area: 50 pixels
    // for a side of 200.
    const double radius = std::min(r.width(), r.height()) / 4;
    auto at = [&](double Degrees) {
        const double a = Degrees * M_PI / 180;
        // Image Y grows downwards, so the sine is subtracted to make angles run counter-clockwise;
        // 90 degrees lands above the centre.
        return image.pixel(int(std::lround(cx + radius * std::cos(a))), int(std::lround(cy - radius * std::sin(a))));
    };
    // The probes stay 10 degrees away from the slice borders at 0 and 90, where edge smoothing
    // could mix the colours.
    const struct
    {
        double Degrees;
        TAlphaColor Colour;
    } probes[] = {{10, Blue}, {80, Blue}, {100, Green}, {225, Green}, {350, Green}};
    for (const auto &probe : probes)
        EXPECT_TRUE(Near(at(probe.Degrees), probe.Colour)) << probe.Degrees << ": " << std::hex << at(probe.Degrees);
}

} // namespace
