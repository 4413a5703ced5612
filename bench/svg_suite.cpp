// The SVG conformance suite's pass and fail cases of the drawing road's folders, parsed and drawn
// from bytes in memory by ours and by librsvg (its C API on a cairo image surface of the
// reference's size, the same fonts), alternating the renderers case by case over three rounds.
// Both are scored with the suite's measure (the text measure in the text folders, whose own
// figures text_pass_ratio and text_ratio come first, after paint_pass_ratio and paint_ratio of
// the paint-server, marker and image folders, reuse_pass_ratio and reuse_ratio of the use, symbol,
// switch, link and clipping folders, and all_pass_ratio and all_ratio of every folder).
// Prints per folder both pass counts and times, then for the drawing road's folders (shapes,
// painting, structure) pass_ratio=<our passes / librsvg's> and last ratio=<our cases per second /
// librsvg's>.
// XS_SVG_BENCH_FOLDERS=<prefix>,... limits the run to the folders that start with one of them.
// glib names a member "signals", which Qt defines: librsvg goes first.
#include <librsvg/rsvg.h>

#include "Bitmap.h"
#include "CXPlatform.h"
#include "Canvas.h"
#include "ChartRegistration.h"
#include "ClassRegistry.h"
#include "SVGDocument.h"
#include "SvgMeasure.h"
#include "UiRegistration.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

const char *const kFolders[] = {
    "shapes/rect", "shapes/circle", "shapes/ellipse", "shapes/line", "shapes/polyline", "shapes/polygon",
    "shapes/path", "painting/fill", "painting/fill-opacity", "painting/fill-rule", "painting/stroke",
    "painting/stroke-opacity", "painting/stroke-width", "painting/stroke-linecap", "painting/stroke-linejoin",
    "painting/stroke-miterlimit", "painting/stroke-dasharray", "painting/stroke-dashoffset", "painting/color",
    "painting/opacity", "painting/visibility", "painting/display", "painting/overflow", "structure/g",
    "structure/defs", "structure/transform", "structure/svg", "structure/style", "structure/style-attribute"};

// The paint servers, markers and images, with figures of their own as well.
const char *const kPaintFolders[] = {"paint-servers/linearGradient", "paint-servers/radialGradient",
                                     "paint-servers/stop", "paint-servers/pattern", "painting/marker",
                                     "structure/image"};

// Reused content, conditional content, links and clipping, with figures of their own as well.
const char *const kReuseFolders[] = {"structure/use",  "structure/symbol", "structure/switch",   "structure/systemLanguage",
                                     "structure/a",    "masking/clipPath", "masking/clip-rule", "masking/clip"};

template <size_t N>
bool Listed(const char *const (&List)[N], const char *Folder)
{
    return std::any_of(std::begin(List), std::end(List), [&](const char *f) { return qstrcmp(f, Folder) == 0; });
}

// Held to the text measure.
const char *const kTextFolders[] = {
    "text/text", "text/tspan", "text/tref", "text/textPath", "text/text-anchor", "text/font", "text/font-size",
    "text/font-family", "text/font-style", "text/font-weight", "text/font-variant", "text/letter-spacing",
    "text/word-spacing", "text/text-decoration", "text/baseline-shift", "text/writing-mode", "text/direction",
    "text/glyph-orientation-horizontal", "text/glyph-orientation-vertical"};

// The text folders and the cases that draw text are held to the text measure.
bool Passes(const QString &Folder, const QByteArray &Bytes, const QImage &Picture, const QImage &Reference)
{
    if (Picture.isNull())
        return false;
    return Folder.startsWith(u"text/") || Bytes.contains("<text") ? SvgTextMeasure(Picture, Reference, false).Passed
                                                                 : SvgMeasure(Picture, Reference, false).Passed;
}

struct TCase
{
    QString Folder;
    QByteArray Bytes;
    QImage Reference;
    QImage Ours, Theirs;
    double OurSeconds = 0, TheirSeconds = 0;
};

QString SuiteFolder()
{
    const QByteArray env = qgetenv("XS_SVG_SUITE");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    QDir dir(QStringLiteral(XS_SOURCE_DIR));
    for (int up = 0; up < 3; ++up) {
        const QString candidate = QDir::cleanPath(dir.absoluteFilePath(QStringLiteral("../shared/svg-suite")));
        if (QDir(candidate).exists())
            return candidate;
        if (!dir.cdUp())
            break;
    }
    return {};
}

template <typename F>
double Seconds(F &&Run)
{
    const auto start = std::chrono::steady_clock::now();
    Run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

QImage Ours(const QByteArray &Bytes, QSize Size)
{
    try {
        TSVGDocument doc;
        // The scene's options, for a user whose language is en-US as the suite's pictures are.
        doc.SetOptions(SVGOptionsOf(SVGSceneOptions).Exclude(TSVGOption::opContainLanguage));
        doc.SetPreferredLanguage(QStringLiteral("en-US,en"));
        doc.LoadFromBytes(Bytes);
        TBitmap bitmap(Size.width(), Size.height()); // made transparent
        TCanvas canvas(&bitmap);
        canvas.BeginScene();
        doc.Draw(&canvas, TRectF(0, 0, Size.width(), Size.height()));
        canvas.EndScene();
        return bitmap.Image();
    } catch (const std::exception &) {
        return {};
    }
}

QImage Theirs(const QByteArray &Bytes, QSize Size)
{
    GError *error = nullptr;
    RsvgHandle *handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8 *>(Bytes.constData()), gsize(Bytes.size()), &error);
    if (!handle) {
        g_clear_error(&error);
        return {};
    }
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Size.width(), Size.height());
    cairo_t *cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, double(Size.width()), double(Size.height())};
    const bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    g_clear_error(&error);
    cairo_surface_flush(surface);
    QImage image;
    if (ok) {
        // Cairo's ARGB32 is premultiplied native-endian, as Qt's.
        image = QImage(cairo_image_surface_get_data(surface), Size.width(), Size.height(),
                       cairo_image_surface_get_stride(surface), QImage::Format_ARGB32_Premultiplied)
                    .copy();
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return image;
}

QString WriteFontConfig(const QString &Suite, const QString &Folder)
{
    const QString path = Folder + QStringLiteral("/fonts.conf");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    QTextStream out(&f);
    out << "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" << Suite << "/fonts</dir>\n  <cachedir>" << Folder
        << "/cache</cachedir>\n";
    const char *const aliases[][2] = {{"serif", "Noto Serif"},
                                      {"sans-serif", "Noto Sans"},
                                      {"cursive", "Yellowtail"},
                                      {"fantasy", "Sedgwick Ave Display"},
                                      {"monospace", "Noto Mono"}};
    for (const auto &a : aliases)
        out << "  <alias><family>" << a[0] << "</family><prefer><family>" << a[1] << "</family></prefer></alias>\n";
    out << "</fontconfig>\n";
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    const QString suite = SuiteFolder();
    if (suite.isEmpty()) {
        std::fprintf(stderr, "the SVG conformance suite is missing (set XS_SVG_SUITE)\n");
        return 1;
    }
    // The suite's fonts only, for both renderers, before anything opens the font configuration.
    QTemporaryDir fonts;
    qputenv("FONTCONFIG_FILE", WriteFontConfig(suite, fonts.path()).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterRtlClasses();
    RegisterUiClasses();
    RegisterChartClasses();
    FillSystemFonts();

    // The pass and fail cases of the manifest.
    QMap<QString, QString> states;
    QFile manifest(QStringLiteral(XS_SOURCE_DIR "/tests/XCharts/svg/suite-manifest.txt"));
    if (manifest.open(QIODevice::ReadOnly | QIODevice::Text))
        while (!manifest.atEnd()) {
            const QStringList parts = QString::fromUtf8(manifest.readLine()).trimmed().split(u' ');
            if (parts.size() >= 2 && !parts[0].startsWith(u'#'))
                states.insert(parts[0], parts[1]);
        }
    // "--road" measures the drawing road's folders alone (for profiling them).
    const bool roadOnly = app.arguments().contains(QStringLiteral("--road"));
    std::vector<const char *> folders(std::begin(kFolders), std::end(kFolders));
    if (!roadOnly) {
        folders.insert(folders.end(), std::begin(kPaintFolders), std::end(kPaintFolders));
        folders.insert(folders.end(), std::begin(kReuseFolders), std::end(kReuseFolders));
        folders.insert(folders.end(), std::begin(kTextFolders), std::end(kTextFolders));
    }
    // Only some folders, for profiling them.
    const QStringList only = qEnvironmentVariable("XS_SVG_BENCH_FOLDERS").split(u',', Qt::SkipEmptyParts);
    if (!only.isEmpty())
        std::erase_if(folders, [&](const char *f) {
            return std::none_of(only.begin(), only.end(), [&](const QString &p) { return QLatin1String(f).startsWith(p); });
        });
    std::vector<TCase> cases;
    for (const char *folder : folders) {
        const QDir dir(suite + QStringLiteral("/tests/") + QLatin1String(folder));
        for (const QString &name : dir.entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name)) {
            const QString key = QLatin1String(folder) + u'/' + name.chopped(4);
            const QString state = states.value(key);
            if (state != u"pass" && state != u"fail")
                continue;
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            TCase c{QLatin1String(folder), f.readAll(), QImage(dir.filePath(name.chopped(4) + QStringLiteral(".png")))};
            if (!c.Reference.isNull())
                cases.push_back(std::move(c));
        }
    }

    for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < cases.size(); ++i) {
            TCase &c = cases[i];
            const QSize size = c.Reference.size();
            const auto ours = [&] { c.OurSeconds += Seconds([&] { c.Ours = Ours(c.Bytes, size); }); };
            const auto theirs = [&] { c.TheirSeconds += Seconds([&] { c.Theirs = Theirs(c.Bytes, size); }); };
            if ((i + size_t(round)) % 2) {
                theirs();
                ours();
            } else {
                ours();
                theirs();
            }
        }

    int ourRoadPasses = 0, theirRoadPasses = 0;
    double ourRoadTime = 0, theirRoadTime = 0;
    int ourPasses = 0, theirPasses = 0, ourTextPasses = 0, theirTextPasses = 0, ourPaintPasses = 0, theirPaintPasses = 0;
    double ourTime = 0, theirTime = 0, ourTextTime = 0, theirTextTime = 0, ourPaintTime = 0, theirPaintTime = 0;
    int ourReusePasses = 0, theirReusePasses = 0;
    double ourReuseTime = 0, theirReuseTime = 0;
    for (const char *folder : folders) {
        int n = 0, op = 0, tp = 0;
        double ot = 0, tt = 0;
        for (const TCase &c : cases) {
            if (c.Folder != QLatin1String(folder))
                continue;
            ++n;
            op += Passes(c.Folder, c.Bytes, c.Ours, c.Reference);
            tp += Passes(c.Folder, c.Bytes, c.Theirs, c.Reference);
            ot += c.OurSeconds;
            tt += c.TheirSeconds;
        }
        std::printf("%-28s cases=%3d ours_pass=%3d librsvg_pass=%3d ours_ms=%8.2f librsvg_ms=%8.2f\n", folder, n, op, tp,
                    ot * 1000, tt * 1000);
        ourPasses += op;
        theirPasses += tp;
        ourTime += ot;
        theirTime += tt;
        if (Listed(kFolders, folder)) {
            ourRoadPasses += op;
            theirRoadPasses += tp;
            ourRoadTime += ot;
            theirRoadTime += tt;
        }
        if (Listed(kPaintFolders, folder)) {
            ourPaintPasses += op;
            theirPaintPasses += tp;
            ourPaintTime += ot;
            theirPaintTime += tt;
        }
        if (Listed(kReuseFolders, folder)) {
            ourReusePasses += op;
            theirReusePasses += tp;
            ourReuseTime += ot;
            theirReuseTime += tt;
        }
        if (QLatin1String(folder).startsWith(QLatin1String("text/"))) {
            ourTextPasses += op;
            theirTextPasses += tp;
            ourTextTime += ot;
            theirTextTime += tt;
        }
    }
    std::printf("paint_pass_ratio=%.3f\n", theirPaintPasses ? double(ourPaintPasses) / theirPaintPasses : 0.0);
    std::printf("paint_ratio=%.3f\n", ourPaintTime > 0 ? theirPaintTime / ourPaintTime : 0.0);
    std::printf("reuse_pass_ratio=%.3f\n", theirReusePasses ? double(ourReusePasses) / theirReusePasses : 0.0);
    std::printf("reuse_ratio=%.3f\n", ourReuseTime > 0 ? theirReuseTime / ourReuseTime : 0.0);
    std::printf("text_pass_ratio=%.3f\n", theirTextPasses ? double(ourTextPasses) / theirTextPasses : 0.0);
    std::printf("text_ratio=%.3f\n", ourTextTime > 0 ? theirTextTime / ourTextTime : 0.0);
    const double runs = 3.0 * double(cases.size());
    std::printf("cases=%zu ours_pass=%d librsvg_pass=%d ours_cases_per_s=%.1f librsvg_cases_per_s=%.1f\n", cases.size(),
                ourPasses, theirPasses, runs / ourTime, runs / theirTime);
    std::printf("all_pass_ratio=%.3f\n", theirPasses ? double(ourPasses) / theirPasses : 0.0);
    std::printf("all_ratio=%.3f\n", ourTime > 0 ? theirTime / ourTime : 0.0);
    std::printf("road_cases_ours_pass=%d road_librsvg_pass=%d road_ours_ms=%.2f road_librsvg_ms=%.2f\n", ourRoadPasses,
                theirRoadPasses, ourRoadTime * 1000, theirRoadTime * 1000);
    std::printf("pass_ratio=%.3f\n", theirRoadPasses ? double(ourRoadPasses) / theirRoadPasses : 0.0);
    std::printf("ratio=%.3f\n", ourRoadTime > 0 ? theirRoadTime / ourRoadTime : 0.0);
    return 0;
}
