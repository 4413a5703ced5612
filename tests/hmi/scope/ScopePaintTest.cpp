// The scope drawn offscreen: traces in their channels' colours (channel 0 on top), steps, the
// last-value box and the zero line, probed in the rendered pixels.
#include "Render.h"
#include "XScope.h"
#include "XScopeTag.h"

#include <gtest/gtest.h>
#include <QColor>
#include <QImage>
#include <memory>

namespace {

constexpr TAlphaColor kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// A scope with two tags (red and blue, 3 wide), prepared and driven by Update.
struct PaintedScope
{
    PaintedScope()
    {
        for (TAlphaColor color : {kRed, kBlue}) {
            auto *tag = new TXScopeTag(scope.get());
            tag->SetParent(scope.get());
            tag->SetColor(color);
            tag->SetLineThickness(3);
            tags.push_back(tag);
        }
    }
    void Prepare() { scope->IRInitialize(); }
    // Each channel gets one value per step (Values[k] for channel k).
    void Feed(std::initializer_list<float> Values, int Steps)
    {
        for (int s = 0; s < Steps; ++s) {
            int k = 0;
            for (float v : Values)
                tags[size_t(k++)]->SetValue(v);
            scope->Update();
        }
    }
    QImage Render() const { return RenderControl(scope.get()); }

    std::unique_ptr<TXScope> scope = std::make_unique<TXScope>();
    std::vector<TXScopeTag *> tags;
};

bool IsColor(const QColor &Pixel, TAlphaColor Expected)
{
    const QColor e = QColor::fromRgba(Expected);
    return std::abs(Pixel.red() - e.red()) < 60 && std::abs(Pixel.green() - e.green()) < 60
        && std::abs(Pixel.blue() - e.blue()) < 60;
}

TEST(ScopePaint, TracesInTheirColoursWithChannelZeroOnTop)
{
    PaintedScope p;
    p.Prepare();
    // Ten steps: the traces run from x 149 (the leading 0) to the plot's left edge at 49.
    p.Feed({25, 75}, 10);
    QImage image = p.Render();
    ASSERT_EQ(image.size(), QSize(450, 301));
    const int y25 = int(p.scope->GetPlotValue(25)), y75 = int(p.scope->GetPlotValue(75));
    EXPECT_TRUE(IsColor(image.pixelColor(100, y25), kRed)) << image.pixelColor(100, y25).name().toStdString();
    EXPECT_TRUE(IsColor(image.pixelColor(100, y75), kBlue)) << image.pixelColor(100, y75).name().toStdString();
    // Right of the newest trace start nothing of them is drawn.
    EXPECT_FALSE(IsColor(image.pixelColor(200, y25), kRed));

    // Where both channels meet, channel 0 is drawn last.
    p.scope->Clear();
    p.Feed({50, 50}, 10);
    image = p.Render();
    const int y50 = int(p.scope->GetPlotValue(50));
    EXPECT_TRUE(IsColor(image.pixelColor(100, y50), kRed)) << image.pixelColor(100, y50).name().toStdString();

    // A hidden channel is not drawn.
    p.scope->Channels()->GetItem(0)->SetVisible(false);
    image = p.Render();
    EXPECT_TRUE(IsColor(image.pixelColor(100, y50), kBlue));
}

TEST(ScopePaint, StepsRiseAtTheOlderSample)
{
    // Samples 0, 10, 10 after two steps lie at x 69, 59 and 49: a step rises at x 69 from the
    // 0 line to 10; a line runs diagonally instead.
    for (TChanelLineStyle style : {TChanelLineStyle::gsLine, TChanelLineStyle::gsBar}) {
        PaintedScope p;
        p.tags[0]->SetLineStyle(style);
        p.Prepare();
        p.Feed({10}, 2);
        const QImage image = p.Render();
        const int y = int((p.scope->GetPlotValue(0) + p.scope->GetPlotValue(10)) / 2);
        EXPECT_EQ(IsColor(image.pixelColor(69, y), kRed), style == TChanelLineStyle::gsBar);
        EXPECT_EQ(IsColor(image.pixelColor(64, y), kRed), style == TChanelLineStyle::gsLine);
    }
}

TEST(ScopePaint, TheLastValueBoxSitsAtTheNewestSample)
{
    PaintedScope p;
    p.Prepare();
    p.Feed({37, 75}, 10);
    const QImage without = p.Render();
    p.scope->Channels()->GetItem(0)->SetShowLastValue(true);
    const QImage with = p.Render();

    // Everything the label changes lies in its box: at the plot's left edge (49), from the
    // value's y down by a line of text, grown by 2.
    const double y = p.scope->GetPlotValue(37);
    QRect changed;
    bool outlined = false;
    for (int py = 0; py < with.height(); ++py)
        for (int px = 0; px < with.width(); ++px)
            if (with.pixel(px, py) != without.pixel(px, py)) {
                changed |= QRect(px, py, 1, 1);
                const QColor c = with.pixelColor(px, py);
                outlined = outlined || (c.red() > 60 && c.green() < 30 && c.blue() < 30);
            }
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_GE(changed.left(), 49 - 4);
    EXPECT_LE(changed.right(), 49 + 40);
    EXPECT_GE(changed.top(), int(y) - 4);
    EXPECT_LE(changed.bottom(), int(y) + 30);
    EXPECT_TRUE(outlined);
}

TEST(ScopePaint, TheZeroLineShowsWhereZeroLiesInTheRange)
{
    PaintedScope p;
    p.scope->SetMinValue(-50);
    p.scope->SetMaxValue(50);
    QImage image = p.Render();
    const int y0 = int(p.scope->GetBaseLineY());
    EXPECT_TRUE(IsColor(image.pixelColor(300, y0), 0xFFFFFFFF)) << image.pixelColor(300, y0).name().toStdString();

    // From 1 up the zero lies below the plot: nothing white inside it.
    p.scope->SetMinValue(1);
    image = p.Render();
    const TRectF plot = p.scope->GetPlotRect();
    int white = 0;
    for (int py = int(plot.top()) + 2; py < int(plot.bottom()) - 1; ++py)
        for (int px = int(plot.left()) + 2; px < int(plot.right()) - 1; ++px)
            white += IsColor(image.pixelColor(px, py), 0xFFFFFFFF);
    EXPECT_EQ(white, 0);
}

TEST(ScopePaint, APlotWithNoRoomDrawsItsFrameOnly)
{
    PaintedScope p;
    p.Prepare();
    p.Feed({25, 75}, 3);
    p.scope->XAxis()->SetSize(400); // the plot's height goes below 0
    EXPECT_LE(p.scope->GetPlotRect().height(), 0);
    const QImage image = p.Render();
    ASSERT_FALSE(image.isNull());
    int coloured = 0;
    for (int py = 0; py < image.height(); ++py)
        for (int px = 0; px < image.width(); ++px)
            coloured += IsColor(image.pixelColor(px, py), kRed) || IsColor(image.pixelColor(px, py), kBlue);
    EXPECT_EQ(coloured, 0);
}

} // namespace
