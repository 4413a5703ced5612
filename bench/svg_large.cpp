// Large and hostile SVG drawings, generated with a fixed seed, parsed and drawn from text in
// memory by ours and by librsvg (its C API on a cairo image surface), each run in a child process
// of its own, five rounds with the renderers alternating. A drawing's figures are the medians of
// parse + draw and of memory: the child's peak resident set minus its resident set before it
// read the text. A renderer that refuses, fails or crashes on a drawing is reported so.
//
// The drawings: a P&ID plant of 20,000 paths with and without tag labels, and of 60,000; 20,000
// rects under 200 nested groups; three documents of huge geometry; a long descendant selector
// over deep groups; 250 nested groups of opacity 0.99; 400 translucent groups of two overlapping
// shapes; one text of 1,000,000 characters; an empty document (the fixed cost of a child);
// 900,000 empty groups; 20,000 labels; one rect of 40,000 and one of 200,000 attributes (after a
// document type), 500 rects of 2,040; 50 MB of random lines in one stroked path (cut into ten
// for librsvg, which refuses an attribute that long); a gradient of 99,990 stops; a text of 70
// references to an entity of 900,000 characters (librsvg not asked).
// Then hit tests on the plants: the median milliseconds of one ElementAtPos at 1,000 seeded
// points of the drawn picture (the first, which measures where each element can be hit, is
// printed apart), beside a QGraphicsScene of the same device outlines asked items(point).
// Prints one line per drawing, then text_bytes_per_char= (ours on the long text; librsvg is not
// asked, it needs seconds for a few thousand characters), mem_ratio=<ours / librsvg, worst of the
// plant, the groups, the opacities, the empty groups and the labels>, hit_ms=<ours, the worse
// plant>, and last ratio=<librsvg's time / ours, worst of the
// plant, the groups, the huge documents and the selector>.
// glib names a member "signals", which Qt defines: librsvg goes first.
#include <librsvg/rsvg.h>

#include "Bitmap.h"
#include "CXPathData.h"
#include "CXPlatform.h"
#include "Canvas.h"
#include "ChartRegistration.h"
#include "ClassRegistry.h"
#include "SVGDocument.h"
#include "UiRegistration.h"

#include <QApplication>
#include <QFile>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QProcess>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

struct TDrawing
{
    const char *Name;
    int Width, Height;
    std::function<QString()> Text;
    bool AskLibrsvg = true;
    // The same picture in a form librsvg reads, where it refuses the text itself.
    std::function<QString()> PeerText = nullptr;
};

QString Num(double V) { return QString::number(V, 'f', 1); }

// A plant: units of a gradient-filled vessel with arcs, three pipes with quadratic elbows (one
// ending in an arrow), a dashed signal line, a valve placed by use, a pump every third unit and
// an instrument circle with its tag in the middle.
QString Plant(int Paths, bool Labels)
{
    std::mt19937 random(20260101);
    std::uniform_real_distribution<double> jitter(-20, 20);
    const double W = 15790, H = 13270;
    QString s;
    s.reserve(Paths * 160);
    s += u"<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='3158' "
         u"height='2654' viewBox='0 0 15790 13270'>"
         u"<style>.pipe{fill:none;stroke:#335;stroke-width:6} .sig{fill:none;stroke:#a33;stroke-width:3;"
         u"stroke-dasharray:20 10} .vessel{stroke:#222;stroke-width:4} .inst{fill:#fff;stroke:#000;stroke-width:3} "
         u"text{font-family:sans-serif;font-size:28px;text-anchor:middle}</style>"
         u"<defs><linearGradient id='steel' x1='0' x2='1'><stop offset='0' stop-color='#889'/>"
         u"<stop offset='0.5' stop-color='#eef'/><stop offset='1' stop-color='#667'/></linearGradient>"
         u"<marker id='arrow' viewBox='0 0 10 10' refX='10' refY='5' markerWidth='4' markerHeight='4' orient='auto'>"
         u"<path d='M0 0L10 5L0 10z'/></marker>"
         u"<symbol id='valve' viewBox='0 0 40 24'><path d='M0 0L40 24V0L0 24z' fill='#fff' stroke='#000' "
         u"stroke-width='2'/></symbol></defs>"_qs;
    // Seven paths a unit, and a pump every third.
    const int units = std::max(1, int(Paths / (7 + 1.0 / 3)));
    const int columns = std::max(1, int(std::ceil(std::sqrt(units * W / H))));
    const int rows = (units + columns - 1) / columns;
    const double cw = W / columns, ch = H / rows;
    int n = 0;
    for (int u = 0; u < units; ++u) {
        const double x = (u % columns) * cw + 20 + jitter(random) / 4, y = (u / columns) * ch + 20 + jitter(random) / 4;
        const double vw = cw * 0.25, vh = ch * 0.5;
        s += QStringLiteral("<path class='vessel' fill='url(#steel)' d='M%1 %2a%3 %4 0 0 1 %5 0v%6a%3 %4 0 0 1 -%5 0z'/>")
                 .arg(Num(x), Num(y + vh * 0.15), Num(vw / 2), Num(vh * 0.15), Num(vw), Num(vh * 0.7));
        for (int p = 0; p < 3; ++p) {
            const double py = y + vh * (0.25 + 0.25 * p), ex = x + cw * 0.9, ey = py + ch * 0.3 + jitter(random);
            s += QStringLiteral("<path class='pipe' d='M%1 %2H%3Q%4 %2 %4 %5V%6'%7/>")
                     .arg(Num(x + vw), Num(py), Num(ex - 30), Num(ex), Num(py + 30), Num(ey),
                          p == 0 ? u" marker-end='url(#arrow)'"_qs : QString());
        }
        s += QStringLiteral("<path class='sig' d='M%1 %2L%3 %4'/>")
                 .arg(Num(x + vw / 2), Num(y + vh), Num(x + cw * 0.6), Num(y + ch * 0.8));
        s += QStringLiteral("<use xlink:href='#valve' x='%1' y='%2' width='40' height='24'/>")
                 .arg(Num(x + cw * 0.45), Num(y + vh * 0.25 - 12));
        if (u % 3 == 0)
            s += QStringLiteral("<path d='M%1 %2m-30 0a30 30 0 1 0 60 0a30 30 0 1 0 -60 0M%1 %3l26 -15v30z' "
                                "fill='#ccd' stroke='#000' stroke-width='3'/>")
                     .arg(Num(x + cw * 0.7), Num(y + vh * 0.75), Num(y + vh * 0.75));
        s += QStringLiteral("<circle class='inst' cx='%1' cy='%2' r='34'/>").arg(Num(x + cw * 0.6), Num(y + ch * 0.8));
        if (Labels)
            s += QStringLiteral("<text x='%1' y='%2'>TI-%3</text>").arg(Num(x + cw * 0.6), Num(y + ch * 0.8 + 10)).arg(u);
        n += 7 + (u % 3 == 0);
    }
    s += u"</svg>"_qs;
    return s;
}

QString NestedRects(int Rects, int Depth)
{
    QString s = u"<svg xmlns='http://www.w3.org/2000/svg' width='2000' height='2000'>"_qs;
    for (int i = 0; i < Depth; ++i)
        s += u"<g>"_qs;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> place(0, 1980);
    for (int i = 0; i < Rects; ++i)
        s += QStringLiteral("<rect x='%1' y='%2' width='18' height='18' fill='#%3'/>")
                 .arg(place(random))
                 .arg(place(random))
                 .arg(i % 0xFFF, 3, 16, QLatin1Char('0'));
    for (int i = 0; i < Depth; ++i)
        s += u"</g>"_qs;
    return s + u"</svg>"_qs;
}

QString Selector()
{
    QString s = u"<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'><style>"_qs;
    s += QString(u"g "_qs).repeated(2000) + u"rect { fill: green }</style>"_qs;
    s += QString(u"<g>"_qs).repeated(200) + QString(u"<rect width='10' height='10'/>"_qs).repeated(1000)
         + QString(u"</g>"_qs).repeated(200);
    return s + u"</svg>"_qs;
}

QString NestedOpacity()
{
    QString s = u"<svg xmlns='http://www.w3.org/2000/svg' width='2000' height='2000'>"_qs;
    s += QString(u"<g opacity='0.99'>"_qs).repeated(250);
    s += u"<rect x='100' y='100' width='1800' height='1800' fill='blue'/>"_qs;
    s += QString(u"</g>"_qs).repeated(250);
    return s + u"</svg>"_qs;
}

// Many small translucent groups of two overlapping shapes, each composited as one.
QString OpacityGroups()
{
    QString s = u"<svg xmlns='http://www.w3.org/2000/svg' width='2000' height='2000'>"_qs;
    for (int i = 0; i < 400; ++i) {
        const int x = 20 + i % 20 * 98, y = 20 + i / 20 * 98;
        s += QStringLiteral("<g opacity='0.5'><rect x='%1' y='%2' width='50' height='50' fill='#c33'/>"
                            "<circle cx='%3' cy='%4' r='30' fill='#33c' stroke='#000' stroke-width='4'/></g>")
                 .arg(x)
                 .arg(y)
                 .arg(x + 50)
                 .arg(y + 50);
    }
    return s + u"</svg>"_qs;
}

// Rects of Count attributes the renderers do not know each, after an optional document type.
QString ManyAttributes(int Count, bool DocumentType, int Rects = 1)
{
    QString rect = u"<rect"_qs;
    for (int i = 0; i < Count; ++i)
        rect += QStringLiteral(" data-a%1=\"%1\"").arg(i);
    rect += u" width=\"50\" height=\"50\" fill=\"green\"/>"_qs;
    return (DocumentType ? u"<!DOCTYPE svg>"_qs : QString()) + u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"200\">"_qs
           + rect.repeated(Rects) + u"</svg>"_qs;
}

// Empty groups, then one rect.
QString EmptyGroups(int Count)
{
    return u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"200\">"_qs + QString(u"<g/>"_qs).repeated(Count)
           + u"<rect width=\"50\" height=\"50\" fill=\"green\"/></svg>"_qs;
}

QString Labels(int Count)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> place(0, 19800);
    QString s = u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000\" height=\"2000\" viewBox=\"0 0 20000 20000\">"_qs;
    for (int i = 0; i < Count; ++i)
        s += QStringLiteral("<text x=\"%1\" y=\"%2\" font-size=\"40\">TAG-%3</text>")
                 .arg(place(random))
                 .arg(place(random))
                 .arg(i, 5, 10, QLatin1Char('0'));
    return s + u"</svg>"_qs;
}

// About Bytes of random line segments in Paths stroked paths, over a picture of 2000 x 2000.
QString RandomLines(qsizetype Bytes, int Paths)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int> place(0, 2000);
    QString s = u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2000\" height=\"2000\">"_qs;
    s.reserve(Bytes + 1000);
    const qsizetype each = Bytes / Paths;
    for (int p = 0; p < Paths; ++p) {
        s += u"<path fill=\"none\" stroke=\"#036\" d=\"M0 0"_qs;
        for (const qsizetype end = s.size() + each; s.size() < end;)
            s += QStringLiteral(" L%1 %2").arg(place(random)).arg(place(random));
        s += u"\"/>"_qs;
    }
    return s + u"</svg>"_qs;
}

QString ManyStops(int Count)
{
    QString s = u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"600\"><linearGradient id=\"g\">"_qs;
    for (int i = 0; i < Count; ++i)
        s += QStringLiteral("<stop offset=\"%1\" stop-color=\"#%2\"/>").arg(double(i) / Count, 0, 'f', 6).arg(i % 0xFFFFFF, 6, 16, QLatin1Char('0'));
    return s + u"</linearGradient><rect width=\"800\" height=\"600\" fill=\"url(#g)\"/></svg>"_qs;
}

// A text of 70 references to an entity of 900,000 characters: 63 million characters to lay out.
QString EntityText()
{
    return u"<!DOCTYPE svg [<!ENTITY a \""_qs + QString(900000, u'A')
           + u"\">]><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"600\"><text x=\"10\" y=\"50\">"_qs
           + QString(u"&a;"_qs).repeated(70) + u"</text></svg>"_qs;
}

const std::vector<TDrawing> &Drawings()
{
    static const std::vector<TDrawing> all = {
        {"pid_20000", 3158, 2654, [] { return Plant(20000, true); }},
        {"pid_20000_unlabelled", 3158, 2654, [] { return Plant(20000, false); }},
        {"pid_60000", 3158, 2654, [] { return Plant(60000, true); }},
        {"rects_200_groups", 2000, 2000, [] { return NestedRects(20000, 200); }},
        {"huge_rect", 200, 200,
         [] {
             return u"<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200' viewBox='0 0 200 200'>"
                    u"<rect width='10' height='1e9' fill='green'/></svg>"_qs;
         }},
        {"huge_square", 200, 200,
         [] {
             return u"<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200' viewBox='0 0 200 200'>"
                    u"<rect width='1e10' height='1e10' fill='green'/></svg>"_qs;
         }},
        {"huge_viewport", 200, 200,
         [] {
             return u"<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200' viewBox='0 0 200 200'>"
                    u"<svg width='1e9' height='1e9' viewBox='0 0 1 1'><rect width='1' height='1' fill='green'/></svg>"
                    u"</svg>"_qs;
         }},
        {"selector", 200, 200, Selector},
        {"nested_opacity", 2000, 2000, NestedOpacity},
        {"opacity_groups", 2000, 2000, OpacityGroups},
        {"text_1000000", 200, 200,
         [] {
             return u"<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'><text x='10' y='50'>"_qs
                    + QString(1000000, u'A') + u"</text></svg>"_qs;
         },
         false},
        {"empty", 2000, 2000, [] { return u"<svg xmlns='http://www.w3.org/2000/svg' width='2000' height='2000'/>"_qs; }},
        {"groups_900000", 200, 200, [] { return EmptyGroups(900000); }},
        {"labels_20000", 2000, 2000, [] { return Labels(20000); }},
        {"attrs_40000", 200, 200, [] { return ManyAttributes(40000, false); }},
        {"attrs_2040_x500", 200, 200, [] { return ManyAttributes(2040, false, 500); }},
        {"attrs_200000", 200, 200, [] { return ManyAttributes(200000, true); }},
        {"path_50mb", 800, 600, [] { return RandomLines(50 << 20, 1); }, true, [] { return RandomLines(50 << 20, 10); }},
        {"stops_99990", 800, 600, [] { return ManyStops(99990); }},
        {"entity_text", 800, 600, EntityText, false},
    };
    return all;
}

qint64 StatusKB(const char *Key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(Key))
            return line.mid(qstrlen(Key)).trimmed().split(' ').first().toLongLong();
    return 0;
}

bool DrawOurs(const QByteArray &Bytes, int W, int H, QString &Error)
{
    try {
        TSVGDocument doc;
        doc.LoadFromBytes(Bytes);
        TBitmap bitmap(W, H);
        TCanvas canvas(&bitmap);
        canvas.BeginScene();
        doc.Draw(&canvas, TRectF(0, 0, W, H));
        canvas.EndScene();
        return true;
    } catch (const std::exception &e) {
        Error = QString::fromUtf8(e.what());
    }
    return false;
}

bool DrawTheirs(const QByteArray &Bytes, int W, int H, QString &Error)
{
    GError *error = nullptr;
    RsvgHandle *handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8 *>(Bytes.constData()), gsize(Bytes.size()), &error);
    if (!handle) {
        Error = QString::fromUtf8(error ? error->message : "no handle");
        g_clear_error(&error);
        return false;
    }
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    cairo_t *cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, double(W), double(H)};
    const bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    if (!ok)
        Error = QString::fromUtf8(error ? error->message : "not drawn");
    g_clear_error(&error);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return ok;
}

// The child: one drawing by one renderer; prints "ms=<time> kb=<memory>" or "error=<text>".
int Child(int argc, char **argv)
{
    const QString renderer = QString::fromLatin1(argv[2]);
    const QString name = QString::fromLatin1(argv[3]);
    const auto &all = Drawings();
    const auto d = std::find_if(all.begin(), all.end(), [&](const TDrawing &x) { return name == QLatin1String(x.Name); });
    if (d == all.end())
        return 2;
    std::unique_ptr<QApplication> app;
    if (renderer == u"ours") {
        app = std::make_unique<QApplication>(argc, argv);
        RegisterRtlClasses();
        RegisterUiClasses();
        RegisterChartClasses();
        FillSystemFonts();
    }
    const QByteArray bytes = (renderer == u"librsvg" && d->PeerText ? d->PeerText() : d->Text()).toUtf8();
    const qint64 before = StatusKB("VmRSS:");
    QString error;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = renderer == u"ours" ? DrawOurs(bytes, d->Width, d->Height, error) : DrawTheirs(bytes, d->Width, d->Height, error);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const qint64 peak = StatusKB("VmHWM:");
    // The memory is known also when the drawing stopped (the long text stops at the limit).
    std::printf("ok=%d ms=%.2f kb=%lld error=%s\n", ok ? 1 : 0, ms, static_cast<long long>(std::max<qint64>(0, peak - before)),
                error.simplified().toUtf8().constData());
    std::fflush(stdout);
    return 0;
}

struct TRun
{
    bool Ok = false;
    double Ms = 0;
    double KB = 0;
    QString Error;
};

TRun RunChild(const QString &Renderer, const char *Name)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), Renderer, QLatin1String(Name)});
    TRun r;
    if (!p.waitForFinished(600000)) {
        p.kill();
        p.waitForFinished();
        r.Error = QStringLiteral("timed out");
        return r;
    }
    if (p.exitStatus() != QProcess::NormalExit) {
        r.Error = QStringLiteral("crashed");
        return r;
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    if (!out.startsWith(u"ok=")) {
        r.Error = QStringLiteral("no answer");
        return r;
    }
    const qsizetype error = out.indexOf(u" error=");
    for (const QString &part : out.left(error).split(u' ', Qt::SkipEmptyParts)) {
        if (part.startsWith(u"ms="))
            r.Ms = part.mid(3).toDouble();
        else if (part.startsWith(u"kb="))
            r.KB = part.mid(3).toDouble();
    }
    r.Ok = out.startsWith(u"ok=1");
    r.Error = error >= 0 ? out.mid(error + 7) : QString();
    return r;
}

double Median(std::vector<double> V)
{
    if (V.empty())
        return 0;
    std::sort(V.begin(), V.end());
    return V[V.size() / 2];
}

// The child of a hit test: "ok=1 ours=<median ms> first=<ms> scene=<median ms> hits=<n>".
int HitChild(int argc, char **argv)
{
    const QString name = QString::fromLatin1(argv[2]);
    const auto &all = Drawings();
    const auto d = std::find_if(all.begin(), all.end(), [&](const TDrawing &x) { return name == QLatin1String(x.Name); });
    if (d == all.end())
        return 2;
    QApplication app(argc, argv);
    RegisterRtlClasses();
    RegisterUiClasses();
    RegisterChartClasses();
    FillSystemFonts();
    TSVGDocument doc;
    doc.LoadFromBytes(d->Text().toUtf8());
    const TRectF rect(0, 0, d->Width, d->Height);
    {
        TBitmap bitmap(d->Width, d->Height);
        TCanvas canvas(&bitmap);
        canvas.BeginScene();
        doc.Draw(&canvas, rect);
        canvas.EndScene();
    }
    std::mt19937 random(99);
    std::uniform_real_distribution<double> across(0, d->Width), down(0, d->Height);
    std::vector<QPointF> points;
    for (int i = 0; i < 1000; ++i)
        points.emplace_back(across(random), down(random));
    using clock = std::chrono::steady_clock;
    const auto ms = [](clock::time_point From) { return std::chrono::duration<double, std::milli>(clock::now() - From).count(); };
    auto start = clock::now();
    doc.ElementAtPos(nullptr, TPointF(points[0]), rect, {});
    const double first = ms(start);
    std::vector<double> ours;
    int hits = 0;
    for (const QPointF &p : points) {
        start = clock::now();
        hits += doc.ElementAtPos(nullptr, TPointF(p), rect, {}) != nullptr;
        ours.push_back(ms(start));
    }
    // The device outlines the picture drew, a use as its box.
    QGraphicsScene scene{QRectF(rect)};
    const std::function<void(TSVGElement *, const TMatrix &)> add = [&](TSVGElement *E, const TMatrix &M) {
        for (TSVGElement *child : E->Items()) {
            auto *g = qobject_cast<TSVGGraphicElement *>(child);
            if (!g || !g->IsRendered())
                continue;
            const TMatrix m = g->Matrix() * M;
            if (g->GetSVGType() == TSVGElementType::etUse) {
                scene.addPolygon(m.map(QPolygonF(QRectF(g->GetBoundsRect()))));
                continue;
            }
            if (const TCXPathData *shape = g->GetShape(); shape && !shape->IsEmpty())
                scene.addPath(m.map(shape->ToQPainterPath()), QPen(Qt::black, 3));
            add(g, m);
        }
    };
    add(&doc, doc.GetViewMatrix(rect));
    scene.items(points[0]); // makes its index
    std::vector<double> theirs;
    qsizetype found = 0;
    for (const QPointF &p : points) {
        start = clock::now();
        found += scene.items(p).size();
        theirs.push_back(ms(start));
    }
    std::printf("ok=1 ours=%.4f first=%.1f scene=%.4f hits=%d found=%lld items=%d\n", Median(ours), first, Median(theirs),
                hits, static_cast<long long>(found), int(scene.items().size()));
    std::fflush(stdout);
    return 0;
}

struct TFigures
{
    bool Ok = false;
    double Ms = 0, MB = 0;
    QString Error;
};

TFigures Figures(const std::vector<TRun> &Runs)
{
    TFigures f;
    std::vector<double> ms, kb;
    f.Ok = !Runs.empty();
    for (const TRun &r : Runs) {
        if (!r.Ok) {
            f.Ok = false;
            f.Error = r.Error;
        }
        ms.push_back(r.Ms);
        kb.push_back(r.KB);
    }
    f.Ms = Median(ms);
    f.MB = Median(kb) / 1024;
    return f;
}

QString Shown(const TFigures &F, const char *What)
{
    if (!F.Ok)
        return QStringLiteral("%1=failed(%2) %1_ms=%3 %1_mb=%4")
            .arg(QLatin1String(What), F.Error.left(60), QString::number(F.Ms, 'f', 1), QString::number(F.MB, 'f', 1));
    return QStringLiteral("%1_ms=%2 %1_mb=%3").arg(QLatin1String(What), QString::number(F.Ms, 'f', 1), QString::number(F.MB, 'f', 1));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && qstrcmp(argv[1], "--child") == 0)
        return Child(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "--hit") == 0)
        return HitChild(argc, argv);
    QCoreApplication app(argc, argv);
    constexpr int Rounds = 5;
    const QStringList timed = {u"pid_20000"_qs, u"pid_20000_unlabelled"_qs, u"pid_60000"_qs, u"rects_200_groups"_qs,
                               u"huge_rect"_qs, u"huge_square"_qs, u"huge_viewport"_qs, u"selector"_qs};
    const QStringList weighed = {u"pid_20000"_qs, u"pid_20000_unlabelled"_qs, u"pid_60000"_qs, u"rects_200_groups"_qs,
                                u"nested_opacity"_qs, u"groups_900000"_qs, u"labels_20000"_qs};
    double worstRatio = -1, worstMem = -1, textBytes = -1;
    bool failed = false;
    for (const TDrawing &d : Drawings()) {
        std::vector<TRun> ours, theirs;
        for (int round = 0; round < Rounds; ++round) {
            const bool theirsFirst = d.AskLibrsvg && round % 2;
            if (theirsFirst)
                theirs.push_back(RunChild(u"librsvg"_qs, d.Name));
            ours.push_back(RunChild(u"ours"_qs, d.Name));
            if (d.AskLibrsvg && !theirsFirst)
                theirs.push_back(RunChild(u"librsvg"_qs, d.Name));
        }
        const TFigures o = Figures(ours), t = Figures(theirs);
        QString line = QStringLiteral("%1 %2").arg(QLatin1String(d.Name), -22).arg(Shown(o, "ours"));
        if (d.AskLibrsvg)
            line += u' ' + Shown(t, "librsvg");
        const QString name = QLatin1String(d.Name);
        if (o.Ok && t.Ok) {
            const double ratio = o.Ms > 0 ? t.Ms / o.Ms : 0;
            const double mem = t.MB > 0 ? o.MB / t.MB : 0;
            line += QStringLiteral(" ratio=%1 mem_ratio=%2").arg(ratio, 0, 'f', 3).arg(mem, 0, 'f', 3);
            if (timed.contains(name))
                worstRatio = worstRatio < 0 ? ratio : std::min(worstRatio, ratio);
            if (weighed.contains(name))
                worstMem = std::max(worstMem, mem);
        } else if (d.AskLibrsvg && (timed.contains(name) || weighed.contains(name)) && !o.Ok) {
            // Ours failing where librsvg draws is the worst figure there is.
            if (timed.contains(name))
                worstRatio = 0;
            failed = true;
        }
        // Kept also where the drawing stopped at the limit, after placing its million characters.
        if (name == u"text_1000000" && o.MB > 0)
            textBytes = o.MB * 1024 * 1024 / 1e6;
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
    }
    double worstHit = -1;
    for (const char *name : {"pid_20000", "pid_60000"}) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hit"), QLatin1String(name)});
        QString line = QStringLiteral("hit_%1").arg(QLatin1String(name), -18);
        const QString out = p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit
                                ? QString::fromUtf8(p.readAllStandardOutput()).trimmed()
                                : QString();
        double ours = -1, scene = -1, first = -1;
        for (const QString &part : out.split(u' ', Qt::SkipEmptyParts)) {
            if (part.startsWith(u"ours="))
                ours = part.mid(5).toDouble();
            else if (part.startsWith(u"scene="))
                scene = part.mid(6).toDouble();
            else if (part.startsWith(u"first="))
                first = part.mid(6).toDouble();
        }
        if (ours < 0) {
            line += QStringLiteral(" failed");
            failed = true;
        } else {
            line += QStringLiteral(" ours_ms=%1 first_ms=%2 scene_ms=%3 ratio=%4")
                        .arg(ours, 0, 'f', 4)
                        .arg(first, 0, 'f', 1)
                        .arg(scene, 0, 'f', 4)
                        .arg(ours > 0 ? scene / ours : 0, 0, 'f', 3);
            worstHit = std::max(worstHit, ours);
        }
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
    }
    const auto figure = [](double V) { return V < 0 ? QStringLiteral("n/a") : QString::number(V, 'f', 3); };
    std::printf("text_bytes_per_char=%s\n", figure(textBytes).toUtf8().constData());
    std::printf("mem_ratio=%s\n", figure(worstMem).toUtf8().constData());
    std::printf("hit_ms=%s\n", figure(worstHit).toUtf8().constData());
    std::printf("ratio=%s\n", figure(worstRatio).toUtf8().constData());
    return failed || worstRatio < 0 ? 1 : 0;
}
