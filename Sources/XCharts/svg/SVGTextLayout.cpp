// The layout of a text into chunks and glyph outlines, and its drawing (outlines painted by each
// element, or characters drawn through the canvas's text operation).
#include "SVGText.h"

#include "CXPathData.h"
#include "Canvas.h"
#include "SVGDocument.h"
#include "SVGPaint.h"

#include <QHash>
#include <QPainterPathStroker>
#include <QScopeGuard>
#include <cmath>

namespace {

bool IsVertical(TSVGWritingMode Mode)
{
    return Mode == TSVGWritingMode::wmTopBottom_RightLeft || Mode == TSVGWritingMode::wmTopBottom;
}

// Whether a vertical line sets the character upright by itself: the wide characters of the East
// Asian scripts, their punctuation and the full-width forms. Other characters (Latin, Arabic, ...)
// lie turned along the line.
bool IsUprightInVerticalLine(char32_t C)
{
    // Script alone misses characters shared between scripts: the ideographic comma U+3001 counts
    // as common and the full-width A U+FF21 as Latin, so the ranges below catch them. Half-width
    // katakana such as U+FF71 lies outside the ranges but is upright by its script.
    switch (QChar::script(C)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo:
    case QChar::Script_Yi:
        return true;
    default:
        break;
    }
    return (C >= 0x3000 && C <= 0x33FF) || (C >= 0xFE30 && C <= 0xFE4F) || (C >= 0xFF00 && C <= 0xFF60)
           || (C >= 0xFFE0 && C <= 0xFFE6);
}

TMatrix TurnAbout(const TPointF &Center, double Degrees)
{
    // The product applies from left to right: Center goes to the origin, the turn happens there,
    // and Center is put back. With y growing downwards a positive angle turns clockwise: 90
    // degrees about (0, 8) takes (5, 8) to (0, 13).
    return TMatrix::fromTranslate(-Center.x(), -Center.y()) * TMatrix().rotate(Degrees)
           * TMatrix::fromTranslate(Center.x(), Center.y());
}

bool IsDecorated(const TSVGFont &Font)
{
    return Font.Style().Contains(TFontStyle::fsUnderline) || Font.Style().Contains(TFontStyle::fsStrikeOut)
           || Font.ExtendStyles().Contains(TExtendedFontStyle::fsOverline);
}

// The character as the font variant shows it; Size scaled for small capitals.
char32_t ApplyVariant(TSVGFontVariant Variant, char32_t C, double &Size, bool &TitleStart)
{
    // One character gives one character, so the result still matches its entry in the chunk. Size
    // is changed in place, and just for a lower-case letter under small capitals: at 20 it becomes
    // a capital of 13.2.
    char32_t out = C;
    switch (Variant) {
    case TSVGFontVariant::fvSmallCaps:
        if (QChar::isLower(C)) {
            out = QChar::toUpper(C);
            Size *= 0.66;
        }
        break;
    case TSVGFontVariant::fvUpperCase:
        out = QChar::toUpper(C);
        break;
    case TSVGFontVariant::fvLowerCase:
        out = QChar::toLower(C);
        break;
    case TSVGFontVariant::fvTitleCase:
        // TitleStart belongs to the caller and outlives the call, so a word split between two
        // elements gets one capital. Punctuation leaves it set, so "(abc" gives "(Abc"; a digit
        // uses it up, so "3rd" stays as it is.
        if (TitleStart && QChar::isLetterOrNumber(C)) {
            out = QChar::toUpper(C);
            TitleStart = false;
        } else {
            out = QChar::toLower(C);
        }
        if (QChar::isSpace(C))
            TitleStart = true;
        break;
    default:
        break;
    }
    return out;
}

} // namespace

// ---- per-character rules ----

TSizeF TSVGCustomText::MeasureChar(char32_t aChar, const TSVGGlyphFace &Face, double Size)
{
    TSVGGlyphSource *source = SVGGlyphSource();
    // The height is that of the face's line and does not depend on the character; the width is the
    // character's advance, not the extent of its ink.
    return TSizeF(source->Glyph(Face, aChar, Size).Advance, source->Ascent(Face, Size) + source->Descent(Face, Size));
}

TSizeF TSVGCustomText::MeasureChar(char32_t aChar, const TSVGFont &Font)
{
    return MeasureChar(aChar, SVGGlyphFaceOf(Font), Font.Size());
}

TPointF TSVGCustomText::NextTextPosition(const TPointF &OldPosition, const TPointF &Box, char32_t aChar,
                                         bool AutomaticSpacing, float aSpacing) const
{
    TPointF p = OldPosition;
    const TSVGStylePropertyAutoLength *own = ResolvedSpacing(TSVGStyleProperty::ipKerning);
    // Automatic kerning adds nothing here, because LayoutGlyphs has already put the pair kerning
    // into the box's width. A set value is added after the character, on top of the spacing.
    const float kerning = own->Automatic() ? 0.0f : own->Value();
    const float spacing = AutomaticSpacing ? 0.0f : aSpacing;
    if (!IsVertical(WritingMode())) {
        const TSVGGlyphOrientationHorizontal o = GetGlyphOrientation(aChar);
        const double advance =
            (o == TSVGGlyphOrientationHorizontal::oh90Deg || o == TSVGGlyphOrientationHorizontal::oh270Deg) ? Box.y()
                                                                                                            : Box.x();
        p.rx() += advance + kerning + spacing;
    } else {
        // Down a vertical line an upright character takes its line height and a lying one its
        // advance. With a box of 10 by 12 a Han character moves the pen by 12, a Latin letter by
        // 10; the 90 and 270 degree orientations keep the advance.
        double advance = Box.x();
        switch (GlyphOrientationVertical()) {
        case TSVGGlyphOrientationVertical::ovNone:
        case TSVGGlyphOrientationVertical::ovAuto:
            advance = IsUprightInVerticalLine(aChar) ? Box.y() : Box.x();
            break;
        case TSVGGlyphOrientationVertical::ov0Deg:
        case TSVGGlyphOrientationVertical::ov180Deg:
            advance = Box.y();
            break;
        default:
            break;
        }
        p.ry() += advance + kerning + spacing;
    }
    return p;
}

TSVGGlyphOrientationHorizontal TSVGCustomText::GetGlyphOrientation(char32_t aChar) const
{
    using enum TSVGGlyphOrientationHorizontal;
    // The horizontal property counts just for horizontal lines. In a vertical line the answer
    // comes from the vertical property, whose automatic value decides by the character, so one run
    // can mix upright and turned glyphs.
    if (!IsVertical(WritingMode()))
        return GlyphOrientationHorizontal();
    switch (GlyphOrientationVertical()) {
    case TSVGGlyphOrientationVertical::ovNone:
    case TSVGGlyphOrientationVertical::ovAuto:
        return IsUprightInVerticalLine(aChar) ? oh0Deg : oh90Deg;
    case TSVGGlyphOrientationVertical::ov0Deg:
        return oh0Deg;
    case TSVGGlyphOrientationVertical::ov90Deg:
        return oh90Deg;
    case TSVGGlyphOrientationVertical::ov180Deg:
        return oh180Deg;
    case TSVGGlyphOrientationVertical::ov270Deg:
        return oh270Deg;
    }
    return ohNone;
}

TMatrix TSVGCustomText::GetGlyphMatrix(char32_t aChar, float aRotate, const TPointF &Center) const
{
    TMatrix m;
    switch (GetGlyphOrientation(aChar)) {
    case TSVGGlyphOrientationHorizontal::oh90Deg:
        m = TurnAbout(Center, 90);
        break;
    case TSVGGlyphOrientationHorizontal::oh270Deg:
        m = TurnAbout(Center, 270);
        break;
    default:
        break;
    }
    // Both turns share one centre, so they add up: a rotation of 30 on a glyph lying at 90 gives
    // 120 degrees.
    if (aRotate != 0)
        m = TurnAbout(Center, aRotate) * m;
    return m;
}

TPointF TSVGCustomText::GetGlyphOffset(TSVGCustomText *Element, char32_t aChar)
{
    Q_UNUSED(aChar);
    const TSVGFont &font = Element->ResolvedFont();
    const TSVGGlyphFace face = SVGGlyphFaceOf(font);
    // The offset is measured in a box with the line's top at 0, so it starts at the baseline.
    // LayoutGlyphs subtracts it, hence a larger y raises the glyph: with an ascent of 16 and a
    // size of 20, a superscript gives 24 and the baseline ends 8 above the pen.
    const double b = SVGGlyphSource()->Ascent(face, font.Size());
    const bool vertical = IsVertical(WritingMode());
    // The shifts of nested content elements add up; the text element itself has none.
    TPointF offset(0, b);
    for (TSVGCustomText *e = Element; e && e->GetTextParent(); e = e->GetTextParent()) {
        const TSVGBaselineShiftLength *shift = e->ResolvedBaselineShift();
        const TSVGFont &f = e->ResolvedFont();
        const double s = f.Size();
        // In a vertical line shifts go sideways and are scaled by the width of an asterisk in the
        // shifting element's own font; in a horizontal line they are scaled by that font's size.
        const double star = vertical ? MeasureChar(U'*', SVGGlyphFaceOf(f), s).width() : 0;
        switch (shift->Shift()) {
        case TSVGBaselineShift::bsSubscript:
            offset += vertical ? TPointF(0.4 * star, 0) : TPointF(0, -0.4 * s);
            break;
        case TSVGBaselineShift::bsSuperscript:
            offset += vertical ? TPointF(-0.4 * star, 0) : TPointF(0, 0.4 * s);
            break;
        case TSVGBaselineShift::bsPercentage:
            offset += vertical ? TPointF(-shift->Value() * star, 0) : TPointF(0, shift->Value() * s);
            break;
        case TSVGBaselineShift::bsLength:
            offset += vertical ? TPointF(-shift->Value(), 0) : TPointF(0, shift->Value());
            break;
        default:
            break;
        }
    }
    return offset;
}

TPointF TSVGCustomText::GetDecorationPoint(const TPointF &P) const
{
    auto *self = const_cast<TSVGCustomText *>(this);
    const TSVGFont &font = self->ResolvedFont();
    const double s = font.Size();
    TPointF p = P;
    const bool vertical = IsVertical(WritingMode());
    // A positive distance goes below the baseline, or to the left of a vertical line. At size 20
    // an underline lies 1.2 below the baseline and an overline 17 above it.
    const auto move = [&](double d) { vertical ? p.rx() -= d : p.ry() += d; };
    if (font.Style().Contains(TFontStyle::fsStrikeOut))
        move(-s / 3);
    if (font.Style().Contains(TFontStyle::fsUnderline))
        move(0.06 * s);
    if (font.ExtendStyles().Contains(TExtendedFontStyle::fsOverline))
        move(-0.85 * s);
    return p;
}

TPointF TSVGCustomText::AlignChunkPiece(TSVGCustomText *Element, QPainterPath &Path, const QRectF &ChunkRect,
                                        const TPointF &ChunkOffset)
{
    const TSVGTextAlign anchor = Element->GetTextAnchor();
    const bool vertical = IsVertical(WritingMode());
    const double offset = vertical ? ChunkOffset.y() : ChunkOffset.x();
    const double extent = vertical ? ChunkRect.height() : ChunkRect.width();
    // The shift comes from the extent of the whole chunk, not of this piece, so pieces of one
    // writing mode move together and keep their distances. For a chunk 60 wide at offset 0,
    // centring gives -30 and trailing -60.
    double t = -offset;
    if (anchor == TSVGTextAlign::staCenter)
        t -= extent / 2;
    else if (anchor == TSVGTextAlign::staTrailing)
        t -= extent;
    const TPointF move = vertical ? TPointF(0, t) : TPointF(t, 0);
    Path.translate(move);
    // The path is already moved in place; the shift is returned so that the caller can move the
    // characters' matrices by the same amount.
    return move;
}

// ---- chunks ----

void TSVGCustomText::BuildChunks(TSVGTextChunks &Chunks)
{
    const std::u32string chars = Chars();
    const bool vertical = IsVertical(WritingMode());
    // A text of more characters than a drawing may place is read only one past that: its
    // drawing stops at the limit anyway.
    TSVGCustomText *root = GetTextRoot();
    // The count sits in the root, so that all elements of the text draw on one allowance. Once it
    // is used up n is 0, and the children are still visited but add nothing.
    qint64 &collected = root ? root->FCollectedChars : FCollectedChars;
    const int n = int(std::min<qint64>(qint64(chars.size()), std::max<qint64>(0, SVGMaxDrawnElements + 1 - collected)));
    collected += n;
    for (int i = 0; i < n; ++i) {
        // Every absolute position starts a chunk.
        bool start = IsCharXSpecified(i) || IsCharYSpecified(i);
        Q_UNUSED(vertical);
        if (i == 0) {
            // An element goes on in the chunk before it unless there is none; the first character
            // collected thus opens a chunk, and Chunks.back() below is valid.
            start = start || Chunks.empty();
            if (!start && UseFillText())
                if (TSVGCustomText *p = GetTextParent()) {
                    // On the canvas-text road a change of family or size also opens a chunk.
                    // Weight and style do not.
                    const TSVGFont *own = &ResolvedFont(), *parent = &p->ResolvedFont();
                    start = own->Family() != parent->Family() || own->Size() != parent->Size();
                }
        }
        if (start) {
            Chunks.emplace_back();
            // The element that opens the chunk decides the alignment for all of it, including
            // characters that other elements add later.
            Chunks.back().Anchor = this;
        }
        TSVGCharChunk r;
        r.X = GetCharX(i);
        r.Y = GetCharY(i);
        r.DX = GetCharDX(i);
        r.DY = GetCharDY(i);
        r.Rotate = GetCharRotate(i);
        r.XIsSpecified = IsCharXSpecified(i);
        r.YIsSpecified = IsCharYSpecified(i);
        r.IsClipped = IsCharClipped(i);
        r.Element = this;
        // Text and Chars must grow together: LayoutGlyphs reads the character of Chars[k] from
        // Text[k].
        Chunks.back().Text.push_back(chars[size_t(i)]);
        Chunks.back().Chars.push_back(r);
    }
    AdvanceTextIndex(n);
    BuildChildChunks(Chunks);
}

void TSVGCustomText::BuildChildChunks(TSVGTextChunks &Chunks)
{
    // Children follow the element's own characters, in their order in the tree. A child that is
    // skipped here leaves no break: its neighbours can still share a chunk.
    for (TSVGElement *child : Items())
        if (auto *t = qobject_cast<TSVGCustomText *>(child); t && t->IsRendered() && t->TakesPlace())
            t->BuildChunks(Chunks);
}

void TSVGCustomText::PrepareLayout()
{
    // These belong to one pass over the text and must be reset before BuildChunks runs. The walk
    // also covers children that are not rendered.
    FCurrentTextPositionSpecified = false;
    FCurrentTextIndex = 0;
    for (TSVGElement *child : Items())
        if (auto *t = qobject_cast<TSVGCustomText *>(child))
            t->PrepareLayout();
}

bool TSVGCustomText::LayoutChanged() const
{
    if (FShapeCacheChanged)
        return true;
    // Chunks run across elements, so a change in one descendant means laying out the whole text
    // again. ResetTextShapes clears the flags over the same children, rendered or not, so a child
    // left out of the layout cannot force a rebuild each time.
    for (const TSVGElement *child : Items())
        if (const auto *t = qobject_cast<const TSVGCustomText *>(child); t && t->LayoutChanged())
            return true;
    return false;
}

void TSVGCustomText::ResetTextShapes()
{
    // The placements point to characters in the root's chunks, so they have to go before
    // BuildTextShape clears those.
    FGlyphs.clear();
    FGlyphs.shrink_to_fit();
    FGlyphBounds = QRectF();
    FGlyphsInShape = false;
    if (FShape)
        FShape->Clear();
    if (FDecorations)
        FDecorations->Clear();
    FShapeCacheChanged = false;
    for (TSVGElement *child : Items())
        if (auto *t = qobject_cast<TSVGCustomText *>(child))
            t->ResetTextShapes();
}

// ---- the outline layout ----

void TSVGText::UpdateLayout()
{
    if (!FLaidOut || LayoutChanged())
        BuildTextShape();
}

void TSVGText::BuildTextShape()
{
    ResetTextShapes();
    PrepareLayout();
    // The starting point is stored as the current position, which LayoutGlyphs takes as its pen
    // and AlignChunk moves on.
    SetCurrentTextPosition(GetCurrentTextPosition());
    FChunks.clear();
    // Starts again for each layout; otherwise the characters of the previous one would use up the
    // allowance.
    FCollectedChars = 0;
    BuildChunks(FChunks);
    // Kept while the text stays laid out: without the room the lists grew into. The layout
    // points into them, so they take their size before it.
    FChunks.shrink_to_fit();
    for (TSVGTextChunk &chunk : FChunks) {
        chunk.Chars.shrink_to_fit();
        chunk.Text.shrink_to_fit();
    }
    LayoutGlyphs(FChunks);
    FLaidOut = true;
}

void TSVGText::LayoutGlyphs(TSVGTextChunks &Chunks)
{
    if (Chunks.empty())
        return;
    TSVGGlyphSource *source = SVGGlyphSource();
    const bool vertical = IsVertical(WritingMode());
    TPointF pen = GetCurrentTextPosition();
    // Lives outside the chunk loop, since a new chunk may begin in the middle of a word.
    bool titleStart = true;
    // Laid-out characters count as drawn elements: a drawing of a huge text stops at the limit;
    // outside a drawing (bounds, hit tests) the layout ends there.
    TSVGDocument *document = RootDocument();
    // One outline per character, face and size: the placements share it, those of every text of
    // the document too.
    TSVGGlyphOutlines own;
    TSVGGlyphOutlines &outlines = document ? document->GlyphOutlines() : own;
    const auto outlineOf = [&](const TSVGGlyphFace &Face, char32_t C, double Size) -> const QPainterPath & {
        return outlines.Outline(Face, C, Size);
    };
    qint64 laidOut = 0;
    std::vector<TSVGCustomText *> placed;
    for (TSVGTextChunk &chunk : Chunks) {
        if (laidOut > SVGMaxDrawnElements)
            break;
        // The chunk is anchored on its advance: from the pen at its first character to the pen
        // after its last, as the canvas's text operation places a run.
        bool firstChar = true;
        TPointF chunkStart(0, 0), chunkEnd(0, 0);
        std::vector<TPiece> pieces;
        std::vector<std::pair<TSVGCustomText *, QPainterPath>> decorations;
        QPainterPath piece;
        size_t pieceBegin = 0;
        for (size_t k = 0; k < chunk.Chars.size(); ++k) {
            if (document && document->IsDrawing())
                document->CountDrawnElement();
            else if (laidOut >= SVGMaxDrawnElements)
                break;
            ++laidOut;
            TSVGCharChunk &r = chunk.Chars[k];
            TSVGCustomText *E = r.Element;
            const TSVGFont &font = E->ResolvedFont();
            const TSVGGlyphFace face = SVGGlyphFaceOf(font);

            // The decoration's owner: the element that declares it (the text element when it
            // comes from above the text), whose paint and size it takes.
            TSVGCustomText *owner = nullptr;
            if (IsDecorated(font)) {
                owner = E;
                while (owner->IsInherited(TSVGStyleProperty::ipTextDecoration))
                    if (TSVGCustomText *p = owner->GetTextParent())
                        owner = p;
                    else
                        break;
            }
            // Looked up again for each character: adding another owner may reallocate the list and
            // leave an earlier pointer dangling.
            QPainterPath *decoration = nullptr;
            if (owner) {
                auto it = std::find_if(decorations.begin(), decorations.end(),
                                       [owner](const auto &d) { return d.first == owner; });
                if (it == decorations.end()) {
                    decorations.emplace_back(owner, QPainterPath());
                    it = decorations.end() - 1;
                }
                decoration = &it->second;
            }

            const char32_t original = chunk.Text[k];
            double size = font.Size();
            const bool lower = QChar::isLower(original);
            const char32_t c = ApplyVariant(font.FontVariant(), original, size, titleStart);
            // Tests the original character, as c is a capital by now.
            const bool small = font.FontVariant() == TSVGFontVariant::fvSmallCaps && lower;

            // Taken at the full font size. For a small capital it is reduced by the same 0.66 as
            // the glyph, so that it still cancels the smaller ascent in the matrix below and the
            // baseline stays on the line.
            TPointF offset = E->GetGlyphOffset(E, c);
            if (small)
                offset.ry() *= 0.66;

            // An absolute position replaces the pen before the relative one is added: x 50 with dx
            // 5 starts at 55. The chunk's start is taken after both, so a first dx does not widen
            // the extent that is aligned.
            if (r.XIsSpecified)
                pen.rx() = r.X;
            if (r.YIsSpecified)
                pen.ry() = r.Y;
            pen += TPointF(r.DX, r.DY);
            if (firstChar) {
                chunkStart = pen;
                firstChar = false;
            }

            if (decoration) {
                const TPointF p = owner->GetDecorationPoint(vertical ? TPointF(pen.x() - offset.x(), pen.y()) : pen);
                if (decoration->elementCount() == 0) {
                    decoration->moveTo(p);
                } else if (r.XIsSpecified || r.YIsSpecified || (vertical && r.DX != 0) || (!vertical && r.DY != 0)) {
                    decoration->moveTo(p);
                } else {
                    decoration->lineTo(p);
                }
            }

            const TSVGGlyphOrientationHorizontal o = E->GetGlyphOrientation(c);
            const bool turned = o == TSVGGlyphOrientationHorizontal::oh90Deg || o == TSVGGlyphOrientationHorizontal::oh270Deg;
            TPointF at = turned ? pen - offset : pen;
            if (vertical) {
                // Across a vertical line glyphs sit on its middle: a turned one on its central
                // baseline, starting at the pen, an upright one centred and hanging from the pen.
                const double ascent = source->Ascent(face, size), descent = source->Descent(face, size);
                // With ascent 16 and descent 4 the turned baseline goes 6 to the left of the line,
                // and the glyph then reaches from 10 left to 10 right of it.
                if (turned)
                    at = TPointF(at.x() - (ascent - descent) / 2, pen.y());
                else
                    at += TPointF(-source->Glyph(face, c, size).Advance / 2, ascent);
            }
            // Turned about the offset, the glyph is then moved so that this point lands on at. In
            // a plain horizontal line with ascent 16 and the pen at (50, 100), the baseline's
            // start goes from (0, 16) to (0, 0) to (50, 100).
            const TMatrix m = E->GetGlyphMatrix(c, r.Rotate, offset) * TMatrix::fromTranslate(-offset.x(), -offset.y())
                              * TMatrix::fromTranslate(at.x(), at.y());
            r.Shown = c;
            r.Size = float(size);
            r.SetMatrix(TMatrix::fromTranslate(0, source->Ascent(face, size)) * m);
            // Clipped characters and those without an outline, such as spaces, get no placement
            // but still move the pen.
            if (!r.IsClipped)
                if (const QPainterPath &glyph = outlineOf(face, c, size); !glyph.boundingRect().isEmpty()) {
                    if (E->FGlyphs.empty())
                        placed.push_back(E);
                    // The placement refers to the character instead of holding its matrix, so the
                    // shift AlignChunk applies later reaches the outline as well.
                    E->FGlyphs.push_back({glyph, &r});
                }

            // A space advances by its own width.
            TSizeF box = MeasureChar(c, face, size);
            // Pair kerning joins neighbours of one element where the next has no x of its own. An
            // advance of 12 with a kerning of -1 moves the pen by 11.
            if (k + 1 < chunk.Chars.size() && chunk.Chars[k + 1].Element == E && !chunk.Chars[k + 1].XIsSpecified
                && E->ResolvedSpacing(TSVGStyleProperty::ipKerning)->Automatic() && font.FontVariant() != TSVGFontVariant::fvSmallCaps)
                box.rwidth() += source->PairKerning(face, c, chunk.Text[k + 1], size);
            const bool space = c == U' ';
            const TSVGStylePropertyAutoLength *spacing =
                E->ResolvedSpacing(space ? TSVGStyleProperty::ipWordSpacing : TSVGStyleProperty::ipLetterSpacing);
            pen = E->NextTextPosition(pen, TPointF(box.width(), box.height()), c, spacing->Automatic(), spacing->Value());
            SetCurrentTextPosition(pen);
            // The advance ends at the last character's own, without the spacing after it.
            const double after = spacing->Automatic() ? 0.0 : double(spacing->Value());
            // Three letters of advance 10 with a spacing of 2 move the pen by 36 but end the chunk
            // at 34, so centring shifts it by 17, not 18.
            chunkEnd = vertical ? pen - TPointF(0, after) : pen - TPointF(after, 0);

            // The end of the element's piece of the chunk; the next piece goes on at the pen.
            if (k + 1 == chunk.Chars.size() || chunk.Chars[k + 1].Element != E) {
                if (decoration)
                    decoration->lineTo(owner->GetDecorationPoint(vertical ? TPointF(pen.x() - offset.x(), pen.y()) : pen));
                // The path is empty here, as the outlines went to FGlyphs; what matters is the
                // range from pieceBegin up to but not including k + 1, whose matrices AlignChunk
                // moves.
                pieces.push_back({E, piece, pieceBegin, k + 1, false});
                piece = QPainterPath();
                pieceBegin = k + 1;
            }
        }
        // Each decoration line is outlined once per chunk, painted by its owner.
        for (const auto &[owner, line] : decorations) {
            QPainterPathStroker stroker;
            stroker.setWidth(0.04 * owner->ResolvedFont().Size());
            stroker.setCapStyle(Qt::FlatCap);
            stroker.setJoinStyle(Qt::MiterJoin);
            // The empty range lets AlignChunk move this path without moving characters a second
            // time.
            pieces.push_back({owner, stroker.createStroke(line).simplified(), 0, 0, true});
        }
        AlignChunk(pieces, chunk, QRectF(chunkStart, chunkEnd), TPointF(0, 0));
        // Read again because AlignChunk has moved it: a centred chunk from 0 to 60 now ends at 30,
        // and a following chunk without its own x starts there.
        pen = GetCurrentTextPosition();
        for (const TPiece &p : pieces)
            if (!p.Path.isEmpty()) {
                p.Element->OwnShape()->AddPainterPath(p.Path);
                // Kept a second time on its own, because DrawChunks draws the characters as text
                // and needs the lines apart from other outlines.
                if (p.Decoration) {
                    if (!p.Element->FDecorations)
                        p.Element->FDecorations = std::make_unique<TCXPathData>();
                    p.Element->FDecorations->AddPainterPath(p.Path);
                }
            }
    }
    // The glyphs' bounds where the anchors put them.
    for (TSVGCustomText *E : placed) {
        QRectF bounds;
        for (const TGlyphPlacement &g : E->FGlyphs) {
            const TMatrix m = g.Char->Matrix();
            // Mapping the box is exact for moves and scaling. Under a turn it would come out too
            // large, so the outline itself is mapped and measured.
            bounds |= m.type() <= QTransform::TxScale ? m.mapRect(g.Outline.boundingRect()) : m.map(g.Outline).boundingRect();
        }
        E->FGlyphBounds = bounds;
        E->FGlyphs.shrink_to_fit();
    }
}

void TSVGText::AlignChunk(std::vector<TPiece> &Pieces, TSVGTextChunk &Chunk, const QRectF &ChunkRect,
                          const TPointF &ChunkOffset)
{
    TSVGCustomText *anchor = Chunk.Anchor ? Chunk.Anchor : this;
    TPointF total;
    bool moved = false;
    for (TPiece &p : Pieces) {
        const TPointF move = p.Element->AlignChunkPiece(anchor, p.Path, ChunkRect, ChunkOffset);
        // Multiplied on the right, the shift applies after the glyph's own turn and so runs along
        // the axes of the text.
        for (size_t i = p.Begin; i < p.End; ++i)
            Chunk.Chars[i].SetMatrix(Chunk.Chars[i].Matrix() * TMatrix::fromTranslate(move.x(), move.y()));
        // The first piece that holds characters supplies the chunk's shift; decoration pieces have
        // an empty range. Without such a piece the shift stays at zero.
        if (!moved && p.End > p.Begin) {
            total = move;
            moved = true;
        }
    }
    // DrawChunks subtracts this to get back to the anchor point when it lets the canvas align the
    // whole chunk.
    Chunk.AnchorMove = total;
    // The next chunk goes on where this one ends as anchored.
    SetCurrentTextPosition(GetCurrentTextPosition() + total);
}

