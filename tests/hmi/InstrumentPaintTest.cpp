// Screens of many instruments at the pixel ratios of ordinary and high-density screens: what
// each instrument draws anew for a new value (needles, segments, dots, lights, buttons, traces)
// hands nothing to the paint engine's worker threads, which cost more to wake than such small
// shapes take to draw, and looks as when every shape goes to the engine whole.
#include "Canvas.h"
#include "ControlItem.h"
#include "GuiPoolWakeups.h"
#include "ImageDifference.h"
#include "Layout.h"
#include "Position.h"
#include "XButtonP.h"
#include "XCheckBoxP.h"
#include "XDigitalN.h"
#include "XDotText.h"
#include "XGaugeC.h"
#include "XGaugeL.h"
#include "XLedP.h"
#include "XScope.h"
#include "XScopeTag.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// Count instruments of one kind, Side apart in rows of PerRow, shown in a scene.
struct TInstrumentScreen
{
    TInstrumentScreen(int Count, int PerRow, QSizeF Side, const std::function<TControl *(TLayout *)> &Make)
    {
        for (int i = 0; i < Count; ++i) {
            TControl *c = Make(root.get());
            c->SetParent(root.get());
            c->Position()->SetPoint({2.3 + (i % PerRow) * Side.width(), 1.6 + (i / PerRow) * Side.height()});
            controls.push_back(c);
        }
        const int rows = (Count + PerRow - 1) / PerRow;
        size = QSizeF(4 + PerRow * Side.width(), 4 + rows * Side.height());
        root->SetSize(size.width(), size.height());
        root->AttachToScene(&scene);
    }
    ~TInstrumentScreen() { root->AttachToScene(nullptr); }

    // The screen at a pixel ratio, as a view on a high-density screen paints it.
    QImage Render(double Ratio)
    {
        QImage image(int(std::ceil(size.width() * Ratio)), int(std::ceil(size.height() * Ratio)),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(Ratio);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        scene.render(&painter, QRectF(QPointF(), size), QRectF(QPointF(), size));
        return image;
    }

    std::unique_ptr<TLayout> root = std::make_unique<TLayout>();
    TControlScene scene;
    std::vector<TControl *> controls;
    QSizeF size;
};

template <class T>
T *New(TLayout *Owner)
{
    auto *c = new T(Owner);
    c->IDDoAfterNew();
    return c;
}

TEST(InstrumentPaint, NewValuesWakeNoPaintWorkersAtAnyPixelRatio)
{
    struct TCase
    {
        const char *Name;
        int Count, PerRow;
        QSizeF Side;
        std::function<TControl *(TLayout *)> Make;
        // Shows value number K on instrument I.
        std::function<void(TControl *, int I, int K)> Show;
    };
    const TCase cases[] = {
        {"needles of small gauges", 500, 25, {31.8, 24.75},
         [](TLayout *o) {
             auto *g = New<TXGaugeC>(o);
             g->SetValueMax(1000);
             g->SetSize(40, 40);
             return g;
         },
         [](TControl *c, int I, int K) { static_cast<TXGaugeC *>(c)->SetValue(37 * (I + K) % 1000); }},
        {"needles of large gauges", 6, 3, {190, 190},
         [](TLayout *o) { return New<TXGaugeC>(o); },
         [](TControl *c, int I, int K) { static_cast<TXGaugeC *>(c)->SetValue(17 * (I + K) % 100); }},
        {"linear gauges", 40, 10, {60, 190},
         [](TLayout *o) { return New<TXGaugeL>(o); },
         [](TControl *c, int I, int K) { static_cast<TXGaugeL *>(c)->SetValue(13 * (I + K) % 100); }},
        {"7-segment digits", 60, 6, {130, 50},
         [](TLayout *o) { return New<TXDigitalN>(o); },
         [](TControl *c, int I, int K) { static_cast<TXDigitalN *>(c)->SetValue(8088 - 11 * (I + K)); }},
        {"dot-matrix cells", 30, 3, {200, 40},
         [](TLayout *o) { return New<TXDotText>(o); },
         [](TControl *c, int I, int K) { static_cast<TXDotText *>(c)->SetValue(QString::number(1234 * (I + K + 1))); }},
        {"LEDs", 300, 20, {27, 27},
         [](TLayout *o) { return New<TXLedP>(o); },
         [](TControl *c, int I, int K) { static_cast<TXLedP *>(c)->SetValue((I + K) % 2 ? true : false); }},
        {"buttons", 60, 10, {85, 40},
         [](TLayout *o) { return New<TXButtonP>(o); },
         [](TControl *c, int I, int K) { static_cast<TXButtonP *>(c)->SetText(QString::number(I + K)); }},
        {"check boxes", 200, 20, {28, 28},
         [](TLayout *o) { return New<TXCheckBoxP>(o); },
         [](TControl *c, int I, int K) { static_cast<TXCheckBoxP *>(c)->SetValue((I + K) % 2 ? true : false); }},
        {"scope traces", 4, 2, {330, 220},
         [](TLayout *o) {
             auto *s = New<TXScope>(o);
             for (int t = 0; t < 2; ++t) {
                 auto *tag = new TXScopeTag(s);
                 tag->SetParent(s);
                 tag->SetLineThickness(1 + t);
             }
             s->IRInitialize();
             return s;
         },
         [](TControl *c, int I, int K) {
             auto *s = static_cast<TXScope *>(c);
             for (int step = 0; step < 40; ++step) {
                 int t = 0;
                 for (TFmxObject *child : s->ChildList())
                     if (auto *tag = qobject_cast<TXScopeTag *>(child))
                         tag->SetValue(50 + 40 * std::sin((step + K + I) * 0.3 + t++));
                 s->Update();
             }
         }},
    };
    long directWakeups = 0;
    for (const TCase &c : cases)
        for (const double ratio : {1.0, 1.5, 2.0}) {
            SCOPED_TRACE(testing::Message() << c.Name << " at pixel ratio " << ratio);
            TInstrumentScreen screen(c.Count, c.PerRow, c.Side, c.Make);
            for (size_t i = 0; i < screen.controls.size(); ++i)
                c.Show(screen.controls[i], int(i), 0);
            screen.Render(ratio); // pictures and glyphs made once

            for (size_t i = 0; i < screen.controls.size(); ++i)
                c.Show(screen.controls[i], int(i), 1);
            TGuiPoolWakeups pool;
            const QImage banded = screen.Render(ratio);
            EXPECT_EQ(pool.Count(), 0);

            TCanvas::SetBanding(false);
            pool.Restart();
            const QImage whole = screen.Render(ratio);
            directWakeups += pool.Count();
            TCanvas::SetBanding(true);
            EXPECT_LE(MaxChannelDifference(banded, whole), 1);
        }
    // The count sees the worker threads: the same shapes handed to the engine whole wake them.
    EXPECT_GT(directWakeups, 0);
}

} // namespace
