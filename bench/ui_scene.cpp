// Frames per second of an offscreen scene of 10,000 mixed shapes: repainted whole, and with one
// shape changing (only its area repainted, as a view does with the scene's changed region).
#include "ControlItem.h"
#include "Layout.h"
#include "PathShape.h"
#include "Render.h"
#include "Shapes.h"
#include "Text.h"
#include <QApplication>
#include <QGraphicsView>
#include <QPainter>
#include <chrono>
#include <cstdio>

namespace {

constexpr int kShapes = 10000;
constexpr int kWidth = 1600, kHeight = 1000;

// The index alone decides kind, colour and place, so each run builds the same scene. The shape
// comes back without a parent; main attaches it to the root.
TControl *MakeShape(int i)
{
    TShape *s = nullptr;
    switch (i % 5) {
    case 0: {
        auto *r = new TRectangle;
        r->SetXRadius(4);
        r->SetYRadius(4);
        s = r;
        break;
    }
    case 1: s = new TEllipse; break;
    case 2: {
        auto *p = new TPie;
        p->SetEndAngle(270);
        s = p;
        break;
    }
    case 3: {
        auto *p = new TPath;
        p->Data()->SetData("M0 10 L10 0 L20 10 L10 20 Z");
        s = p;
        break;
    }
    default: {
        auto *r = new TRectangle;
        r->Fill()->SetLinearGradient(0xFFF5F5F5, 0xFF9ACD32, 1, 1, 0, 1, 0, 0);
        r->SetRotationAngle(30);
        s = r;
        break;
    }
    }
    // The unsigned product wraps at 32 bits; its low 24 bits become the colour and alpha is forced
    // to opaque: i = 1 gives 0xFF3779B1.
    s->Fill()->SetColor(0xFF000000u | (i * 2654435761u & 0xFFFFFF));
    // i * 91 / 7 equals i * 13, and the remainders keep the unrotated bounds inside the scene: i =
    // 100 lands at (548, 324).
    s->SetBounds((i * 37) % (kWidth - 24), (i * 91 / 7) % (kHeight - 24), 24, 16);
    return s;
}

template <typename F>
double FramesPerSecond(F &&frame, double seconds = 2.0)
{
    using clock = std::chrono::steady_clock;
    frame(); // warm up
    int frames = 0;
    const auto start = clock::now();
    double elapsed = 0;
    // The last frame may overrun the limit, so the rate divides by the time really spent: frames
    // of 0.3 s stop after seven, giving 7 / 2.1 = 3.33.
    do {
        frame();
        ++frames;
        elapsed = std::chrono::duration<double>(clock::now() - start).count();
    } while (elapsed < seconds);
    return frames / elapsed;
}

} // namespace

int main(int argc, char **argv)
{
    // QApplication picks its platform plugin during construction, so this must come first; a value
    // already in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    TControlScene scene;
    TLayout root;
    root.SetSize(kWidth, kHeight);
    root.AttachToScene(&scene);
    root.BeginUpdate();
    std::vector<TControl *> shapes;
    for (int i = 0; i < kShapes; ++i) {
        shapes.push_back(MakeShape(i));
        shapes.back()->SetParent(&root);
    }
    root.EndUpdate();

    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    const QRectF all(0, 0, kWidth, kHeight);
    auto render = [&](const QRectF &area) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Clip and fill stop at area, so pixels outside it keep the previous frame.
        p.setClipRect(area);
        p.fillRect(area, Qt::white);
        scene.render(&p, area, area);
    };

    const double whole = FramesPerSecond([&] { render(all); });
    std::printf("shapes=%d whole_scene_fps=%.2f\n", kShapes, whole);

    // Index 5000 is a multiple of 5, hence a rounded rectangle; the cast holds because MakeShape
    // creates only TShape descendants.
    auto *changing = static_cast<TShape *>(shapes[kShapes / 2]);
    int tick = 0;
    const double one = FramesPerSecond([&] {
        // The remainder is taken before the OR, so alpha stays 0xFF: tick 1 gives 0xFF001EEF. The
        // angle below uses the same, already incremented tick.
        changing->Fill()->SetColor(0xFF000000u | unsigned(++tick * 7919) % 0xFFFFFF);
        changing->SetRotationAngle(tick % 360);
        render(changing->AbsoluteRect().adjusted(-2, -2, 2, 2));
    });
    std::printf("shapes=%d one_shape_changing_fps=%.2f\n", kShapes, one);

    // The same through a view, as a window paints: the view walks the item tree and culls by
    // bounds instead of collecting and sorting every item of the scene first.
    QGraphicsView view(&scene);
    // Without frame and scroll bars the viewport gets the full 1600 by 1000, matching the scene
    // rectangle one to one.
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setRenderHint(QPainter::Antialiasing);
    view.setSceneRect(all);
    view.resize(kWidth, kHeight);
    auto viewRender = [&](const QRectF &area) {
        // DrawChildren alone omits the window background, so the white comes from this fill, which
        // covers the whole image even for a small area.
        image.fill(Qt::white);
        view.viewport()->render(&image, QPoint(), QRegion(area.toAlignedRect()), QWidget::DrawChildren);
    };
    const double viewWhole = FramesPerSecond([&] { viewRender(all); });
    std::printf("shapes=%d view_whole_scene_fps=%.2f\n", kShapes, viewWhole);
    const double viewOne = FramesPerSecond([&] {
        changing->Fill()->SetColor(0xFF000000u | unsigned(++tick * 7919) % 0xFFFFFF);
        changing->SetRotationAngle(tick % 360);
        viewRender(changing->AbsoluteRect().adjusted(-2, -2, 2, 2));
    });
    std::printf("shapes=%d view_one_shape_changing_fps=%.2f\n", kShapes, viewOne);
    return 0;
}
