// The conformance suite's cases drawn and measured against their reference pictures, one test per
// feature folder. Each case is loaded under the scene's options (603), drawn antialiased with the
// document's view matrix for (0, 0, W, H) into a transparent picture of the reference's size, and
// measured: a pixel differs when a premultiplied channel differs by more than 32; a case passes
// when at most 1 % of its pixels differ. The text folders and the cases that draw text use the
// text measure instead (SvgMeasure.h: ink boxes within 6 pixels, ink counts within 20 %).
//
// suite-manifest.txt holds a line "category/feature/case state reason" per case: a pass case must
// pass (and draw the same after a save and a reload: no pixel differs past 32), a fail or later case must not pass, and a
// case the manifest lacks fails its folder. Cases that miss are written, with the reference and a
// difference picture, under XS_SVG_OUTPUT (XS_SVG_SHARE set prints the share of their pixels that
// differ, or the ink difference). XS_SVG_SUITE_RECORD=<file> writes the states found
// instead of checking them (the reasons are then to be filled in by hand).
#include "Bitmap.h"
#include "Canvas.h"
#include "SVGDocument.h"
#include "SvgMeasure.h"
#include "SvgSuite.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

// The suite's own fonts and nothing else, whatever the machine has installed: fontconfig reads
// this before the application object (made in main) first asks for a font.
[[maybe_unused]] const bool g_suiteFonts = [] {
    qputenv("FONTCONFIG_FILE", QByteArrayLiteral(XS_SVG_FONTS_CONF));
    return true;
}();

// The scene's options, for a user whose language is en-US (as the suite's pictures are drawn),
// whatever the machine's.
void SetSuiteOptions(TSVGDocument &Doc)
{
    Doc.SetOptions(SVGOptionsOf(SVGSceneOptions).Exclude(TSVGOption::opContainLanguage));
    Doc.SetPreferredLanguage(QStringLiteral("en-US,en"));
}

using TMeasure = TSvgMeasure;

TMeasure Measure(const QImage &Ours, const QImage &Reference) { return SvgMeasure(Ours, Reference); }

// The text folders, and the cases of other folders that draw text, are held to the text measure.
TMeasure MeasureCase(const QString &Feature, const QString &File, const QImage &Ours, const QImage &Reference)
{
    bool text = Feature.startsWith(u"text/");
    if (!text) {
        QFile f(File);
        text = f.open(QIODevice::ReadOnly) && f.readAll().contains("<text");
    }
    return text ? SvgTextMeasure(Ours, Reference) : SvgMeasure(Ours, Reference);
}


QImage Draw(TSVGDocument &Doc, QSize Size)
{
    TBitmap bitmap(Size.width(), Size.height());
    bitmap.Clear(0);
    TCanvas canvas(&bitmap);
    canvas.BeginScene();
    Doc.Draw(&canvas, TRectF(0, 0, Size.width(), Size.height()));
    canvas.EndScene();
    return bitmap.Image();
}

// Ours for one file; a null picture when loading or drawing raised.
QImage RenderFile(const QString &File, QSize Size, QString *Error, QString *Saved = nullptr)
{
    try {
        TSVGDocument doc;
        SetSuiteOptions(doc);
        doc.LoadFromFile(File);
        if (Saved)
            *Saved = doc.SaveToText();
        return Draw(doc, Size);
    } catch (const std::exception &e) {
        *Error = QString::fromUtf8(e.what());
    }
    return {};
}

QImage RenderText(const QString &Text, const QString &Folder, QSize Size)
{
    TSVGDocument doc;
    SetSuiteOptions(doc);
    doc.SetBaseFolder(Folder);
    doc.LoadFromText(Text);
    return Draw(doc, Size);
}

struct TManifestLine
{
    QString State;
    QString Reason;
};

QString ManifestPath() { return QStringLiteral(XS_SOURCE_ROOT "/tests/XCharts/svg/suite-manifest.txt"); }

QMap<QString, TManifestLine> ReadManifest()
{
    QMap<QString, TManifestLine> lines;
    QFile file(ManifestPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList parts = line.split(u' ');
        if (parts.size() < 2)
            continue;
        lines.insert(parts[0], {parts[1], parts.mid(2).join(u' ')});
    }
    return lines;
}

// For recording only: the state a case is expected to get from what its text uses.
TManifestLine Classify(const QString &Text, bool Passed)
{
    if (Passed)
        return {u"pass"_qs, {}};
    const auto has = [&](std::initializer_list<const char16_t *> Words) {
        for (const char16_t *w : Words)
            if (Text.contains(QString::fromUtf16(w)))
                return true;
        return false;
    };
    if (has({u"filter", u"<mask", u"mix-blend-mode", u"isolation", u"paint-order", u"context-fill",
             u"context-stroke", u"transform-origin", u"image-rendering"}))
        return {u"out"_qs, u"filters, masks, blending or paint order"_qs};
    if (has({u"rgba(", u"hsl(", u"hsla(", u"transparent", u"icc-color", u"!important", u"@import", u"@media"}))
        return {u"out"_qs, u"colour syntax or CSS beyond SVG 1.1"_qs};
    if (has({u"<text", u"<tspan"}))
        return {u"later"_qs, u"text"_qs};
    if (has({u"Gradient", u"<pattern", u"marker", u"<image"}))
        return {u"later"_qs, u"paint servers, markers or images"_qs};
    if (has({u"<use", u"clip-path", u"<clipPath", u"<switch", u"systemLanguage"}))
        return {u"later"_qs, u"use, clip paths or switch"_qs};
    return {u"fail"_qs, u"?"_qs};
}

class SvgSuiteCases : public ::testing::TestWithParam<const char *>
{
};

TEST_P(SvgSuiteCases, CasesMatchTheirStates)
{
    const QString suite = SvgSuiteFolder();
    ASSERT_TRUE(QDir(suite + u"/tests"_qs).exists())
        << "the SVG conformance suite is missing: looked in " << suite.toStdString()
        << " (set XS_SVG_SUITE to its folder)";
    const QString feature = QString::fromLatin1(GetParam());
    const QDir folder(suite + u"/tests/"_qs + feature);
    if (!folder.exists()) {
        std::cout << "the suite holds no folder " << feature.toStdString() << "; skipped\n";
        GTEST_SKIP();
    }
    const QMap<QString, TManifestLine> manifest = ReadManifest();
    const QByteArray recordTo = qgetenv("XS_SVG_SUITE_RECORD");
    QStringList recorded;
    const QString output = QStringLiteral(XS_SVG_OUTPUT "/") + feature;
    int passed = 0, total = 0;

    for (const QString &name : folder.entryList({u"*.svg"_qs}, QDir::Files, QDir::Name)) {
        const QString base = name.chopped(4);
        const QString key = feature + u'/' + base;
        const QImage reference = QImage(folder.filePath(base + u".png"_qs));
        if (reference.isNull())
            continue;
        ++total;
        QString error, saved;
        const QImage ours = RenderFile(folder.filePath(name), reference.size(), &error, &saved);
        const TMeasure m = ours.isNull() ? TMeasure() : MeasureCase(feature, folder.filePath(name), ours, reference);
        passed += m.Passed;

        if (!recordTo.isEmpty()) {
            QFile f(folder.filePath(name));
            f.open(QIODevice::ReadOnly);
            const TManifestLine line =
                manifest.contains(key) && manifest[key].State != u"pass" && manifest[key].Reason != u"?" && !m.Passed
                    ? manifest[key]
                    : Classify(QString::fromUtf8(f.readAll()), m.Passed);
            recorded << (key + u' ' + line.State + (line.Reason.isEmpty() ? QString() : u' ' + line.Reason));
            continue;
        }

        const auto keep = [&] {
            QDir().mkpath(output);
            if (!ours.isNull())
                ours.save(output + u'/' + base + u"-ours.png"_qs);
            reference.save(output + u'/' + base + u"-reference.png"_qs);
            if (!m.Difference.isNull())
                m.Difference.save(output + u'/' + base + u"-difference.png"_qs);
        };
        if (!manifest.contains(key)) {
            ADD_FAILURE() << key.toStdString() << " has no line in suite-manifest.txt (it "
                          << (m.Passed ? "passes" : "does not pass") << ")";
            continue;
        }
        // What we write draws the same again: numbers are written with the document's three
        // decimals, so no pixel may differ by the measure's own test.
        QString reloadError;
        if (m.Passed) {
            try {
                const QImage again = RenderText(saved, folder.path(), reference.size());
                if (again.size() != ours.size() || Measure(again, ours).DifferingShare > 0) {
                    QDir().mkpath(output);
                    again.save(output + u'/' + base + u"-reloaded.png"_qs);
                    reloadError = u"saved and reloaded it draws other pixels"_qs;
                }
            } catch (const std::exception &e) {
                reloadError = u"the saved text does not load: "_qs + QString::fromUtf8(e.what());
            }
        }
        const bool fullPass = m.Passed && reloadError.isEmpty();
        const QString state = manifest[key].State;
        if (state == u"pass") {
            if (!m.Passed) {
                keep();
                ADD_FAILURE() << key.toStdString() << " should pass: "
                              << (ours.isNull() ? error.toStdString()
                                                : QStringLiteral("%1 % of its pixels differ")
                                                      .arg(m.DifferingShare * 100, 0, 'f', 2)
                                                      .toStdString());
            } else if (!reloadError.isEmpty()) {
                ADD_FAILURE() << key.toStdString() << ": " << reloadError.toStdString();
            }
        } else if (fullPass) {
            ADD_FAILURE() << key.toStdString() << " is listed " << state.toStdString()
                          << " but passes: list it as pass";
        } else {
            keep();
            if (qEnvironmentVariableIsSet("XS_SVG_SHARE"))
                std::cout << "MISS " << key.toStdString() << " " << m.DifferingShare * 100 << "\n";
        }
    }
    std::cout << feature.toStdString() << ": " << passed << " of " << total << " pass\n";
    if (!recordTo.isEmpty()) {
        QFile f(QString::fromLocal8Bit(recordTo));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text));
        f.write((recorded.join(u'\n') + u'\n').toUtf8());
    }
}

INSTANTIATE_TEST_SUITE_P(
    , SvgSuiteCases,
    ::testing::Values("shapes/rect", "shapes/circle", "shapes/ellipse", "shapes/line", "shapes/polyline",
                      "shapes/polygon", "shapes/path", "painting/fill", "painting/fill-opacity", "painting/fill-rule",
                      "painting/stroke", "painting/stroke-opacity", "painting/stroke-width", "painting/stroke-linecap",
                      "painting/stroke-linejoin", "painting/stroke-miterlimit", "painting/stroke-dasharray",
                      "painting/stroke-dashoffset", "painting/color", "painting/opacity", "painting/visibility",
                      "painting/display", "painting/overflow", "structure/g", "structure/defs", "structure/transform",
                      "structure/svg", "structure/style", "structure/style-attribute",
                      "paint-servers/linearGradient", "paint-servers/radialGradient", "paint-servers/stop",
                      "paint-servers/pattern", "painting/marker", "structure/image", "structure/use",
                      "structure/symbol", "structure/switch", "structure/systemLanguage", "structure/a",
                      "masking/clipPath", "masking/clip-rule", "masking/clip"),
    [](const ::testing::TestParamInfo<const char *> &Info) {
        std::string name = Info.param;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

INSTANTIATE_TEST_SUITE_P(
    Text, SvgSuiteCases,
    ::testing::Values("text/text", "text/tspan", "text/tref", "text/textPath", "text/text-anchor", "text/font",
                      "text/font-size", "text/font-family", "text/font-style", "text/font-weight", "text/font-variant",
                      "text/letter-spacing", "text/word-spacing", "text/text-decoration", "text/baseline-shift",
                      "text/writing-mode", "text/direction", "text/glyph-orientation-horizontal",
                      "text/glyph-orientation-vertical"),
    [](const ::testing::TestParamInfo<const char *> &Info) {
        std::string name = Info.param;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// rsvg-convert reads what we write: a fixture loaded and saved by us renders there as the fixture
// itself does.
// rsvg-convert renders Fixture as saved by us as it renders Fixture itself.
void ExpectRsvgRendersOursAsTheOriginal(const QString &Fixture)
{
    const QString rsvg = QStandardPaths::findExecutable(u"rsvg-convert"_qs);
    ASSERT_FALSE(rsvg.isEmpty()) << "rsvg-convert (librsvg2-bin) is not installed";
    const QString &fixture = Fixture;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const QString &Name, const QString &Text) {
        QFile f(dir.filePath(Name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Text.toUtf8());
        return dir.filePath(Name);
    };
    TSVGDocument doc;
    SetSuiteOptions(doc);
    doc.LoadFromText(fixture);
    const QString original = write(u"original.svg"_qs, fixture);
    const QString ours = write(u"ours.svg"_qs, doc.SaveToText());
    const auto render = [&](const QString &Svg) {
        const QString png = Svg + u".png"_qs;
        QProcess p;
        p.start(rsvg, {u"-o"_qs, png, Svg});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QImage(png);
    };
    const QImage a = render(original), b = render(ours);
    ASSERT_FALSE(a.isNull());
    ASSERT_EQ(a.size(), b.size());
    const TMeasure m = Measure(b, a);
    EXPECT_TRUE(m.Passed) << m.DifferingShare * 100 << " % of the pixels differ; written text:\n"
                          << doc.SaveToText().toStdString();
}


TEST(SvgSuiteRsvg, WrittenTextRendersLikeTheOriginal)
{
    const QString fixture = uR"svg(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="120" viewBox="0 0 60 60">
  <style>.warm { fill: #e06010; stroke: navy } #tall { stroke-width: 3 }</style>
  <g transform="translate(5 5) rotate(10)">
    <rect class="warm" x="2" y="2" width="20" height="12" rx="3"/>
    <circle id="tall" class="warm" cx="35" cy="12" r="8" stroke-dasharray="4 2"/>
    <path d="M2 30 L20 30 L11 45 Z" fill="green" stroke="black" stroke-linejoin="round" stroke-width="2"/>
  </g>
  <svg x="30" y="30" width="25" height="25" viewBox="0 0 10 10">
    <polygon points="0,0 10,0 5,10" fill="purple"/>
    <line x1="0" y1="5" x2="10" y2="5" stroke="orange" stroke-dasharray="2" stroke-linecap="square"/>
  </svg>
</svg>)svg"_qs;
    ExpectRsvgRendersOursAsTheOriginal(fixture);
}

// The same for paint servers, markers and a used symbol.
TEST(SvgSuiteRsvg, WrittenPaintServersAndMarkersRenderLikeTheOriginal)
{
    ExpectRsvgRendersOursAsTheOriginal(uR"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="120" height="120" viewBox="0 0 60 60">
  <defs>
    <linearGradient id="lg" x1="0" y1="0" x2="1" y2="1" spreadMethod="reflect" gradientTransform="scale(0.5)">
      <stop offset="0" stop-color="gold"/><stop offset="50%" stop-color="teal" stop-opacity="0.7"/>
    </linearGradient>
    <radialGradient id="rg" cx="0.4" cy="0.4" r="0.6" fx="0.3"><stop offset="0.1" stop-color="white"/><stop offset="1" stop-color="navy"/></radialGradient>
    <pattern id="pt" patternUnits="userSpaceOnUse" width="8" height="8" patternTransform="translate(1 2) scale(1.5)">
      <rect width="4" height="4" fill="crimson"/><circle cx="6" cy="6" r="2" fill="green"/>
    </pattern>
    <marker id="mk" markerWidth="4" markerHeight="4" refX="2" refY="2" orient="auto" viewBox="0 0 10 10">
      <path d="M0 0 L10 5 L0 10 Z" fill="purple"/>
    </marker>
    <symbol id="sy" viewBox="0 0 10 10"><circle cx="5" cy="5" r="4" fill="url(#rg)"/></symbol>
  </defs>
  <rect x="2" y="2" width="26" height="18" fill="url(#lg)" stroke="url(#rg)" stroke-width="2"/>
  <rect x="32" y="2" width="26" height="18" fill="url(#pt)"/>
  <path d="M5 30 L25 35 L10 50 L50 40" fill="none" stroke="black" marker-start="url(#mk)" marker-mid="url(#mk)" marker-end="url(#mk)"/>
  <use xlink:href="#sy" x="40" y="40" width="18" height="18"/>
</svg>)svg"_qs);
}

} // namespace
