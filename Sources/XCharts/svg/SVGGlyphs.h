#pragma once
// Where SVG text takes its glyphs from: per character of a font, the outline (origin on the
// baseline, y down, in pixels of the asked size), the advance, and the font's ascent and descent.
//
// The default source reads the installed fonts through Qt's raw fonts (a missing glyph is taken
// from the font Qt falls back to). Outlines and metrics are read at one reference size and
// scaled, so a huge or fractional size costs nothing more than any other, and they are cached per
// font and character. The cache is shared by every document and guarded by a lock: documents are
// drawn on worker threads too.
//
// Tests put a source of their own in place with SetSVGGlyphSource (not while drawing).
#include <QHash>
#include <QPainterPath>
#include <QString>
#include <utility>
#include <vector>

class TSVGFont;

struct TSVGGlyphFace
{
    QString Family;
    int Weight = 400; // the CSS weight, 100 to 900
    bool Italic = false;
    bool operator==(const TSVGGlyphFace &) const = default;
};

// The face an SVG font draws with.
TSVGGlyphFace SVGGlyphFaceOf(const TSVGFont &Font);

struct TSVGGlyph
{
    QPainterPath Outline;
    double Advance = 0;
};

class TSVGGlyphSource
{
public:
    virtual ~TSVGGlyphSource() = default;
    // Character C (a code point) of Face at Size pixels.
    virtual TSVGGlyph Glyph(const TSVGGlyphFace &Face, char32_t C, double Size) = 0;
    // The distances above and below the baseline of Face at Size pixels (both positive).
    virtual double Ascent(const TSVGGlyphFace &Face, double Size) = 0;
    virtual double Descent(const TSVGGlyphFace &Face, double Size) = 0;
    // The font's own adjustment of the advance of A when B follows it (negative: closer).
    virtual double PairKerning(const TSVGGlyphFace &Face, char32_t A, char32_t B, double Size)
    {
        Q_UNUSED(Face);
        Q_UNUSED(A);
        Q_UNUSED(B);
        Q_UNUSED(Size);
        return 0;
    }
};

TSVGGlyphSource *SVGGlyphSource();

// Outlines of the current glyph source by face, character and size, each read once: the copies
// handed out share it.
class TSVGGlyphOutlines
{
public:
    // Valid until the next call.
    const QPainterPath &Outline(const TSVGGlyphFace &Face, char32_t C, double Size);
    void Clear();

private:
    const TSVGGlyphSource *m_source = nullptr;
    std::vector<std::pair<TSVGGlyphFace, QHash<QPair<char32_t, double>, QPainterPath>>> m_faces;
};
// Null puts the default source back.
void SetSVGGlyphSource(TSVGGlyphSource *Source);
