/*
 * Reads glyph outlines, advances, font heights and pair kerning through Qt and hands them to SVG
 * text at the asked size. A request goes to the source set with SetSVGGlyphSource or, without one,
 * to the Qt source. That one builds a record per face on first use, fills its glyph and kerning
 * tables on demand at 256 pixels, and scales by Size / 256 on the way out. A mutex guards those
 * tables; the pointer to the current source is a plain global outside it. TSVGGlyphOutlines is a
 * second cache in front, keyed by size as well and without a lock of its own.
 */
#include "SVGGlyphs.h"

#include "SVGPaint.h"

#include <QFont>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <mutex>

// Lets a face be a QHash key: equal faces hash alike, since this mixes the same three fields that
// operator== compares.
static size_t qHash(const TSVGGlyphFace &Face, size_t Seed = 0) { return qHashMulti(Seed, Face.Family, Face.Weight, Face.Italic); }

namespace {

// Outlines and metrics are read at this size and scaled to the asked one.
constexpr double ReferenceSize = 256;

class TQtGlyphSource final : public TSVGGlyphSource
{
public:
    TSVGGlyph Glyph(const TSVGGlyphFace &Face, char32_t C, double Size) override
    {
        // Held during the load as well: an insertion into FFaces by another thread could rehash
        // the table and move the record that the reference below points to.
        const std::lock_guard guard(FLock);
        TFace &face = FaceOf(Face);
        auto it = face.Glyphs.find(C);
        if (it == face.Glyphs.end())
            it = face.Glyphs.insert(C, Load(face, C));
        // Scaling works on this copy, so the cached glyph stays at the reference size. At Size 64,
        // k is 0.25 and a cached advance of 140 comes out as 35.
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
        // The first character fills the high 32 bits, so the pairs "AV" and "VA" have entries of
        // their own.
        const quint64 key = (quint64(A) << 32) | B;
        auto it = face.Kerning.find(key);
        if (it == face.Kerning.end()) {
            // The face's own font has kerning off, which keeps it out of the advances that Load
            // reads; it is switched on in this copy alone.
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
                // A right-to-left pair is set the other way round: its positions are no kerning.
                if (runs.size() == 1 && runs[0].positions().size() == 2 && !runs[0].isRightToLeft()) {
                    // The kerning is the distance between the two glyph origins less the plain
                    // advance of the first: origins at 0 and 150 with an advance of 160 give -10.
                    // A ligature, or a pair drawn from two fonts, fails the test above and keeps
                    // 0, which is cached like any other result.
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

    // Finds the record of a face or creates it. The caller must hold FLock and must not keep the
    // reference across a call that may insert another face, since QHash can move its values then.
    TFace &FaceOf(const TSVGGlyphFace &Key)
    {
        auto it = FFaces.find(Key);
        if (it != FFaces.end())
            return *it;
        TFace face;
        face.Font = QFont(Key.Family);
        face.Font.setPixelSize(int(ReferenceSize));
        face.Font.setWeight(QFont::Weight(MatchWeight(Key)));
        face.Font.setItalic(Key.Italic);
        face.Font.setKerning(false);
        face.Font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::NoSubpixelAntialias));
        const QRawFont raw = QRawFont::fromFont(face.Font);
        // Without a usable raw font the em is split 204.8 above and 51.2 below the baseline, so
        // text still gets a line height.
        face.Ascent = raw.isValid() ? raw.ascent() : ReferenceSize * 0.8;
        face.Descent = raw.isValid() ? raw.descent() : ReferenceSize * 0.2;
        return *FFaces.insert(Key, face);
    }

    // The weight of the family's face that CSS picks for the asked one: at most 400 the nearest
    // lighter face first, above 500 the nearest bolder first, in between the next bolder up to
    // 500 first; the asked weight when the family's faces are not known.
    static int MatchWeight(const TSVGGlyphFace &Key)
    {
        QList<int> weights;
        for (const QString &style : QFontDatabase::styles(Key.Family))
            if (QFontDatabase::italic(Key.Family, style) == Key.Italic || weights.isEmpty())
                weights.append(QFontDatabase::weight(Key.Family, style));
        // QFontDatabase::weight answers -1 for a style it can't find, which is no weight to match.
        weights.removeAll(-1);
        if (weights.isEmpty() || weights.contains(Key.Weight))
            return Key.Weight;
        // Both searches below rely on ascending order to meet the nearest weight first; they
        // return 0 for none.
        std::sort(weights.begin(), weights.end());
        const int w = Key.Weight;
        const auto firstAbove = [&](int Limit) {
            for (const int v : weights)
                if (v > w && v <= Limit)
                    return v;
            return 0;
        };
        const auto firstBelow = [&] {
            for (auto it = weights.crbegin(); it != weights.crend(); ++it)
                if (*it < w)
                    return *it;
            return 0;
        };
        // With faces 300 and 700, 400 finds nothing up to 500 and takes 300, while 600 takes 700.
        // With 700 alone, 400 ends at 700 through the third search and 900 through the last.
        int found = 0;
        if (w >= 400 && w <= 500)
            found = firstAbove(500);
        if (!found && w <= 500)
            found = firstBelow();
        if (!found)
            found = firstAbove(1000);
        if (!found)
            found = firstBelow();
        return found ? found : w;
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
                // Run positions count from the top of the line, so the line's ascent is taken off
                // to put the origin on the baseline: with an ascent of 200, a glyph at y 200 moves
                // to 0.
                const QPointF at = positions.value(i) - QPointF(0, line.ascent());
                g.Outline.addPath(raw.pathForGlyph(indexes[i]).translated(at.x(), at.y()));
                // A character can give several glyphs, such as a base and a mark; the right end of
                // the furthest one counts, not the sum.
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

// Not owned: nothing here frees it, so whoever sets a source must keep it alive until another, or
// null, is set.
TSVGGlyphSource *CurrentSource = nullptr;

} // namespace

TSVGGlyphFace SVGGlyphFaceOf(const TSVGFont &Font)
{
    TSVGGlyphFace face;
    face.Family = Font.Family();
    face.Italic = Font.Style().Contains(TFontStyle::fsItalic);
    face.Weight = Font.ComputedWeight();
    return face;
}

TSVGGlyphSource *SVGGlyphSource() { return CurrentSource ? CurrentSource : DefaultSource(); }

void SetSVGGlyphSource(TSVGGlyphSource *Source) { CurrentSource = Source; }

const QPainterPath &TSVGGlyphOutlines::Outline(const TSVGGlyphFace &Face, char32_t C, double Size)
{
    TSVGGlyphSource *source = SVGGlyphSource();
    // Outlines of another source don't apply any more, so a change of source empties the cache
    // before the lookup.
    if (source != m_source) {
        Clear();
        m_source = source;
    }
    auto face = std::find_if(m_faces.begin(), m_faces.end(), [&](const auto &f) { return f.first == Face; });
    if (face == m_faces.end()) {
        m_faces.emplace_back(Face, QHash<QPair<char32_t, double>, QPainterPath>());
        face = m_faces.end() - 1;
    }
    // The size is compared exactly: 12 and 12.5 have separate entries, each with an outline the
    // source has already scaled.
    const QPair<char32_t, double> key(C, Size);
    auto it = face->second.find(key);
    // An insertion can rehash the table and move its paths, which is why the returned reference
    // doesn't outlast the next call.
    if (it == face->second.end())
        it = face->second.insert(key, source->Glyph(Face, C, Size).Outline);
    return *it;
}

void TSVGGlyphOutlines::Clear()
{
    m_faces.clear();
    // SVGGlyphSource falls back to the default and so doesn't return null; the next Outline call
    // therefore sees a change and takes up the current source.
    m_source = nullptr;
}
