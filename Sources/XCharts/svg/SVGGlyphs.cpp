#include "SVGGlyphs.h"

#include "SVGPaint.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QTextLayout>
#include <mutex>

static size_t qHash(const TSVGGlyphFace &Face, size_t Seed = 0) { return qHashMulti(Seed, Face.Family, Face.Weight, Face.Italic); }

namespace {

// Outlines and metrics are read at this size and scaled to the asked one.
constexpr double ReferenceSize = 256;

class TQtGlyphSource final : public TSVGGlyphSource
{
public:
    TSVGGlyph Glyph(const TSVGGlyphFace &Face, char32_t C, double Size) override
    {
        const std::lock_guard guard(FLock);
        TFace &face = FaceOf(Face);
        auto it = face.Glyphs.find(C);
        if (it == face.Glyphs.end())
            it = face.Glyphs.insert(C, Load(face, C));
        TSVGGlyph g = *it;
        const double k = Size / ReferenceSize;
        if (k != 1) {
            g.Outline = QTransform::fromScale(k, k).map(g.Outline);
            g.Advance *= k;
        }
        return g;
    }

    double Ascent(const TSVGGlyphFace &Face, double Size) override
    {
        const std::lock_guard guard(FLock);
        return FaceOf(Face).Ascent * Size / ReferenceSize;
    }

    double Descent(const TSVGGlyphFace &Face, double Size) override
    {
        const std::lock_guard guard(FLock);
        return FaceOf(Face).Descent * Size / ReferenceSize;
    }

    double PairKerning(const TSVGGlyphFace &Face, char32_t A, char32_t B, double Size) override
    {
        const std::lock_guard guard(FLock);
        TFace &face = FaceOf(Face);
        const quint64 key = (quint64(A) << 32) | B;
        auto it = face.Kerning.find(key);
        if (it == face.Kerning.end()) {
            QFont kerned = face.Font;
            kerned.setKerning(true);
            const char32_t pair[2] = {A, B};
            QTextLayout layout(QString::fromUcs4(pair, 2), kerned);
            QTextOption option;
            option.setUseDesignMetrics(true);
            layout.setTextOption(option);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            layout.endLayout();
            double k = 0;
            if (line.isValid()) {
                const QList<QGlyphRun> runs = layout.glyphRuns();
                if (runs.size() == 1 && runs[0].positions().size() == 2) {
                    const QRawFont raw = runs[0].rawFont();
                    const QList<QPointF> advances =
                        raw.advancesForGlyphIndexes(runs[0].glyphIndexes(), QRawFont::UseDesignMetrics);
                    k = runs[0].positions()[1].x() - runs[0].positions()[0].x() - advances.value(0).x();
                }
            }
            it = face.Kerning.insert(key, k);
        }
        return *it * Size / ReferenceSize;
    }

private:
    struct TFace
    {
        QFont Font;
        double Ascent = 0;
        double Descent = 0;
        QHash<char32_t, TSVGGlyph> Glyphs;
        QHash<quint64, double> Kerning;
    };

    TFace &FaceOf(const TSVGGlyphFace &Key)
    {
        auto it = FFaces.find(Key);
        if (it != FFaces.end())
            return *it;
        TFace face;
        face.Font = QFont(Key.Family);
        face.Font.setPixelSize(int(ReferenceSize));
        face.Font.setWeight(QFont::Weight(Key.Weight));
        face.Font.setItalic(Key.Italic);
        face.Font.setKerning(false);
        face.Font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::NoSubpixelAntialias));
        const QRawFont raw = QRawFont::fromFont(face.Font);
        face.Ascent = raw.isValid() ? raw.ascent() : ReferenceSize * 0.8;
        face.Descent = raw.isValid() ? raw.descent() : ReferenceSize * 0.2;
        return *FFaces.insert(Key, face);
    }

    // The glyph the text engine picks for the character, fallback fonts included.
    static TSVGGlyph Load(const TFace &Face, char32_t C)
    {
        TSVGGlyph g;
        const QString text = QString::fromUcs4(&C, 1);
        QTextLayout layout(text, Face.Font);
        QTextOption option;
        option.setUseDesignMetrics(true);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        if (!line.isValid())
            return g;
        double advance = 0;
        for (const QGlyphRun &run : layout.glyphRuns()) {
            const QRawFont raw = run.rawFont();
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            const QList<QPointF> advances = raw.advancesForGlyphIndexes(indexes, QRawFont::UseDesignMetrics);
            for (qsizetype i = 0; i < indexes.size(); ++i) {
                const QPointF at = positions.value(i) - QPointF(0, line.ascent());
                g.Outline.addPath(raw.pathForGlyph(indexes[i]).translated(at.x(), at.y()));
                advance = std::max(advance, at.x() + advances.value(i).x());
            }
        }
        g.Advance = advance > 0 ? advance : line.naturalTextWidth();
        return g;
    }

    std::mutex FLock;
    QHash<TSVGGlyphFace, TFace> FFaces;
};

TSVGGlyphSource *DefaultSource()
{
    // Never freed: fonts must not be released after the application is gone.
    static TSVGGlyphSource *source = new TQtGlyphSource;
    return source;
}

TSVGGlyphSource *CurrentSource = nullptr;

} // namespace

TSVGGlyphFace SVGGlyphFaceOf(const TSVGFont &Font)
{
    TSVGGlyphFace face;
    face.Family = Font.Family();
    face.Italic = Font.Style().Contains(TFontStyle::fsItalic);
    switch (Font.Weight()) {
    case TSVGFontWeight::fw100: face.Weight = 100; break;
    case TSVGFontWeight::fw200: face.Weight = 200; break;
    case TSVGFontWeight::fw300: case TSVGFontWeight::fwLighter: face.Weight = 300; break;
    case TSVGFontWeight::fw500: face.Weight = 500; break;
    case TSVGFontWeight::fw600: face.Weight = 600; break;
    case TSVGFontWeight::fw700: case TSVGFontWeight::fwBold: case TSVGFontWeight::fwBolder: face.Weight = 700; break;
    case TSVGFontWeight::fw800: face.Weight = 800; break;
    case TSVGFontWeight::fw900: face.Weight = 900; break;
    default: face.Weight = Font.Style().Contains(TFontStyle::fsBold) ? 700 : 400; break;
    }
    return face;
}

TSVGGlyphSource *SVGGlyphSource() { return CurrentSource ? CurrentSource : DefaultSource(); }

void SetSVGGlyphSource(TSVGGlyphSource *Source) { CurrentSource = Source; }
