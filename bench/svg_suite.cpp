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
// Then the strict figures over every case of the suite that has a reference picture, listed in
// the manifest or not, each renderer in child processes (a crash fails the case it was drawing,
// and the next child goes on after it), all held to the pixel measure: strict_cases=,
// ours_strict_pass=, librsvg_strict_pass= and strict_pass_ratio=. A figure over no case is
// printed n/a and the program exits non-zero.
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
#include <QDirIterator>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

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

// Every case under the suite's tests folder that has its reference beside it, by path.
QStringList StrictCases(const QString &Suite)
{
    QStringList files;
    QDirIterator it(Suite + QStringLiteral("/tests"), {QStringLiteral("*.svg")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (QFile::exists(file.chopped(4) + QStringLiteral(".png")))
            files << file;
    }
    files.sort();
    return files;
}

// The strict child: the cases of the list from First on, drawn by one renderer, one line each
// ("<index> <1 when it passes the pixel measure, else 0>") as soon as it is known.
int StrictChild(const QString &Renderer, const QString &ListFile, int First)
{
    QFile list(ListFile);
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return 2;
    const QStringList files = QString::fromUtf8(list.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (int i = First; i < files.size(); ++i) {
        QFile f(files[i]);
        const QImage reference(files[i].chopped(4) + QStringLiteral(".png"));
        bool passed = false;
        if (f.open(QIODevice::ReadOnly) && !reference.isNull()) {
            const QByteArray bytes = f.readAll();
            const QImage picture = Renderer == u"ours" ? Ours(bytes, reference.size()) : Theirs(bytes, reference.size());
            passed = !picture.isNull() && SvgMeasure(picture, reference, false).Passed;
        }
        std::printf("%d %d\n", i, passed ? 1 : 0);
        std::fflush(stdout);
    }
    return 0;
}

// Strict passes of one renderer over the list: children in turn, each going on after the case
// the one before ended on (a crash is that case's failure).
int StrictPasses(const QString &Renderer, const QString &ListFile, int Count)
{
    int passes = 0, next = 0;
    while (next < Count) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--strict-child"), Renderer, ListFile, QString::number(next)});
        child.waitForStarted();
        int last = next - 1;
        const auto take = [&] {
            while (child.canReadLine()) {
                const QStringList parts = QString::fromUtf8(child.readLine()).trimmed().split(u' ');
                if (parts.size() == 2) {
                    last = parts[0].toInt();
                    passes += parts[1] == u"1";
                }
            }
        };
        while (!child.waitForFinished(200))
            take();
        take();
        // The case after the last answered one ended the child: it fails.
        next = last + 2;
    }
    return passes;
}

QString Figure(double Value, bool Known) { return Known ? QString::number(Value, 'f', 3) : QStringLiteral("n/a"); }

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 5 && qstrcmp(argv[1], "--strict-child") == 0) {
        QApplication app(argc, argv);
        RegisterRtlClasses();
        RegisterUiClasses();
        RegisterChartClasses();
        FillSystemFonts();
        return StrictChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    }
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
    // A ratio over no case, or against no pass, is unknown.
    bool unknown = false;
    const auto ratio = [&](const char *Name, double Ours, double Theirs) {
        const bool known = Theirs > 0;
        unknown = unknown || !known;
        std::printf("%s=%s\n", Name, Figure(known ? Ours / Theirs : 0, known).toUtf8().constData());
    };
    ratio("paint_pass_ratio", ourPaintPasses, theirPaintPasses);
    ratio("paint_ratio", theirPaintTime, ourPaintTime);
    ratio("reuse_pass_ratio", ourReusePasses, theirReusePasses);
    ratio("reuse_ratio", theirReuseTime, ourReuseTime);
    ratio("text_pass_ratio", ourTextPasses, theirTextPasses);
    ratio("text_ratio", theirTextTime, ourTextTime);
    const double runs = 3.0 * double(cases.size());
    std::printf("cases=%zu ours_pass=%d librsvg_pass=%d ours_cases_per_s=%.1f librsvg_cases_per_s=%.1f\n", cases.size(),
                ourPasses, theirPasses, ourTime > 0 ? runs / ourTime : 0.0, theirTime > 0 ? runs / theirTime : 0.0);
    ratio("all_pass_ratio", ourPasses, theirPasses);
    ratio("all_ratio", theirTime, ourTime);
    std::printf("road_cases_ours_pass=%d road_librsvg_pass=%d road_ours_ms=%.2f road_librsvg_ms=%.2f\n", ourRoadPasses,
                theirRoadPasses, ourRoadTime * 1000, theirRoadTime * 1000);

    // The strict figures over the whole suite (or the folders asked for).
    QStringList strict = StrictCases(suite);
    if (!only.isEmpty())
        strict.erase(std::remove_if(strict.begin(), strict.end(),
                                    [&](const QString &f) {
                                        const QString rel = f.mid(suite.size() + 7); // after "/tests/"
                                        return std::none_of(only.begin(), only.end(), [&](const QString &p) { return rel.startsWith(p); });
                                    }),
                     strict.end());
    QTemporaryDir work;
    const QString listFile = work.filePath(QStringLiteral("cases.txt"));
    {
        QFile f(listFile);
        if (f.open(QIODevice::WriteOnly | QIODevice::Text))
            f.write(strict.join(u'\n').toUtf8());
    }
    const int ourStrict = strict.isEmpty() ? 0 : StrictPasses(QStringLiteral("ours"), listFile, int(strict.size()));
    const int theirStrict = strict.isEmpty() ? 0 : StrictPasses(QStringLiteral("librsvg"), listFile, int(strict.size()));
    std::printf("strict_cases=%lld ours_strict_pass=%d librsvg_strict_pass=%d\n", static_cast<long long>(strict.size()),
                ourStrict, theirStrict);
    ratio("strict_pass_ratio", ourStrict, theirStrict);

    ratio("pass_ratio", ourRoadPasses, theirRoadPasses);
    ratio("ratio", theirRoadTime, ourRoadTime);
    return unknown ? 1 : 0;
}
