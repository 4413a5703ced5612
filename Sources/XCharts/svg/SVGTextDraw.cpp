// The drawing of text: the outlines of the layout painted by each element, or, on the canvas-text
// road, the characters of the layout's chunks drawn through the canvas's text operation.
#include "SVGText.h"

#include "CXPathData.h"
#include "Canvas.h"
#include "SVGDocument.h"
#include "SVGPaint.h"

#include <QScopeGuard>

namespace {

// The canvas rounds font sizes: characters go out at this size, scaled to theirs.
constexpr double ReferenceSize = 100;

// The canvas font for Face at the reference size.
void SetReferenceFont(TCanvas *Canvas, const TSVGGlyphFace &Face)
{
    TFont *font = Canvas->Font();
    font->SetFamily(Face.Family);
    TFontStyles styles;
    if (Face.Weight >= 600)
        styles.Include(TFontStyle::fsBold);
    if (Face.Italic)
        styles.Include(TFontStyle::fsItalic);
    // Decorations are outlines of the layout, painted by the element that declares them.
    font->SetStyle(styles);
    font->SetSize(ReferenceSize);
}

bool IsVertical(TSVGWritingMode Mode)
{
    return Mode == TSVGWritingMode::wmTopBottom_RightLeft || Mode == TSVGWritingMode::wmTopBottom;
}

bool IsTurned(TSVGGlyphOrientationHorizontal O)
{
    return O == TSVGGlyphOrientationHorizontal::oh90Deg || O == TSVGGlyphOrientationHorizontal::oh270Deg;
}

// TEMPORARY until the element's RootDocument() is on main.
TSVGDocument *TmpRootDocument(const TSVGElement *Element)
{
    TSVGDocument *doc = Element->Document();
    while (doc && doc->Owner() && doc->Owner() != doc)
        doc = doc->Owner();
    return doc;
}

} // namespace

// ---- the draw preparation and the outline road ----

bool TSVGCustomText::DoDrawing(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    // Content elements are placed by their text: its layout writes their outlines too.
    if (TSVGText *root = GetTextRoot())
        root->UpdateLayout();
    return TSVGGraphicElement::DoDrawing(aMatrix, Canvas, aRect);
}

bool TSVGCustomText::DrawShape(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    if (!Visible())
        return false;
    const TSVGText *root = GetTextRoot();
    if (UseFillText())
        return root && DrawChunks(aMatrix, Canvas, aRect, root->Chunks());
    if (!FGlyphsInShape && !FGlyphs.empty())
        return PaintGlyphs(aMatrix, Canvas);
    if (TSVGGraphicElement::DrawShape(aMatrix, Canvas, aRect))
        return true;
    // Glyphs without outlines (bitmap fonts) are drawn as text.
    return root && !GetText().trimmed().isEmpty() && DrawChunks(aMatrix, Canvas, aRect, root->Chunks());
}

bool TSVGCustomText::PaintGlyphs(const TMatrix &aMatrix, TCanvas *Canvas)
{
    // In the element's coordinates: the glyphs whose boxes meet what shows, then the decorations,
    // as one outline under one paint.
    QPainterPath shown;
    for (const TGlyphPlacement &g : FGlyphs) {
        const TMatrix m = g.Char->Matrix();
        if (SVGMeetsCanvas((m * aMatrix).mapRect(g.Outline.controlPointRect()), Canvas))
            shown.addPath(m.map(g.Outline));
    }
    if (FShape && !FShape->IsEmpty())
        shown.addPath(FShape->ToQPainterPath());
    if (!shown.isEmpty()) {
        TCXPathData path;
        path.AddPainterPath(shown);
        PaintShape(path, aMatrix, Canvas);
    }
    return true;
}

// ---- the canvas-text road ----

void TSVGCustomText::DoDraw(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect)
{
    const TSVGText *root = GetTextRoot();
    if (!UseFillText() || !root) {
        TSVGGraphicElement::DoDraw(aMatrix, Canvas, aRect);
        return;
    }
    // The chunks are the root's: its layout, redone in BeginDraw when the text changed.
    DrawChildText(aMatrix, Canvas, aRect, root->Chunks());
}

void TSVGCustomText::DrawChildText(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect,
                                   const TSVGTextChunks &Chunks)
{
    if (TSVGDocument *root = TmpRootDocument(this))
        root->CountDrawnElement();
    const TMatrix m = FMatrix * aMatrix;
    const bool allowed = BeginDraw(m, Canvas, aRect);
    const auto end = qScopeGuard([&] { EndDraw(m, Canvas, aRect); });
    if (allowed && VisibilityShown())
        DrawChunks(m, Canvas, aRect, Chunks);
    DrawTextChildren(m, Canvas, aRect, Chunks);
}

void TSVGCustomText::DrawTextChildren(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect,
                                      const TSVGTextChunks &Chunks)
{
    for (int i = 0; i < Count(); ++i)
        if (auto *child = qobject_cast<TSVGCustomText *>(Item(i)); child && child->IsRendered() && child->Displayed())
            child->DrawChildText(aMatrix, Canvas, aRect, Chunks);
}

bool TSVGCustomText::DrawChunks(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect,
                                const TSVGTextChunks &Chunks)
{
    if (!Visible() || Canvas->Fill()->Kind() == TBrushKind::None)
        return false;
    const TSVGGlyphFace face = SVGGlyphFaceOf(ResolvedFont());
    const bool allAtOnce = ShouldDrawTextAllAtOnce();
    const TMatrix saved = Canvas->Matrix();
    const auto restore = qScopeGuard([&] { Canvas->SetMatrix(saved); });
    SetReferenceFont(Canvas, face);
    const double ascent = SVGGlyphSource()->Ascent(face, ReferenceSize);
    const double descent = SVGGlyphSource()->Descent(face, ReferenceSize);
    const double opacity = ResolvedBrush()->Opacity() * GetAbsoluteOpacity();
    bool drawn = false;
    for (const TSVGTextChunk &chunk : Chunks) {
        const size_t n = chunk.Chars.size();
        for (size_t i = 0; i < n; ++i) {
            const TSVGCharChunk &r = chunk.Chars[i];
            if (r.Element != this || r.IsClipped)
                continue;
            if (allAtOnce) {
                // The piece goes out whole from its first character's baseline; a piece that is
                // its whole chunk is placed by the anchor from the chunk's anchor point.
                const size_t first = i;
                std::u32string piece(1, r.Shown);
                while (i + 1 < n && chunk.Chars[i + 1].Element == this && !chunk.Chars[i + 1].IsClipped)
                    piece.push_back(chunk.Chars[++i].Shown);
                QPointF at = r.Matrix().map(QPointF(0, 0));
                TSVGTextAlign align = TSVGTextAlign::staLeading;
                if (first == 0 && i + 1 == n) {
                    at -= chunk.AnchorMove;
                    align = GetTextAnchor();
                }
                const QString text = QString::fromStdU32String(piece);
                if (text.trimmed().isEmpty())
                    continue;
                FillText(aMatrix, Canvas, aRect, text, float(at.x()), float(at.y()), align);
                drawn = true;
                continue;
            }
            if (r.Shown == U' ')
                continue;
            // One character from its own place, turned as the layout turned it, its glyph's line
            // top on the rectangle's top so its baseline lies on the layout's.
            const double k = r.Size / ReferenceSize;
            Canvas->SetMatrix(TMatrix::fromScale(k, k) * r.Matrix() * aMatrix * saved);
            const double w = MeasureChar(r.Shown, face, ReferenceSize).width();
            Canvas->FillText(TRectF(0, -ascent, 2 * w + ReferenceSize, ascent + descent),
                             QString::fromStdU32String(std::u32string(1, r.Shown)), false, opacity, {},
                             TTextAlign::Leading, TTextAlign::Leading);
            drawn = true;
        }
    }
    Canvas->SetMatrix(saved);
    // Decorations are outlines on this road too.
    if (FDecorations && !FDecorations->IsEmpty()) {
        PaintShape(*FDecorations, aMatrix, Canvas);
        drawn = true;
    }
    return drawn;
}

void TSVGCustomText::FillText(const TMatrix &aMatrix, TCanvas *Canvas, const TRectF &aRect, const QString &Text,
                              float X, float Y, TSVGTextAlign TextAlign)
{
    Q_UNUSED(aRect);
    if (Text.isEmpty())
        return;
    const TMatrix saved = Canvas->Matrix();
    const auto restore = qScopeGuard([&] { Canvas->SetMatrix(saved); });
    const TSVGFont &font = ResolvedFont();
    SetReferenceFont(Canvas, SVGGlyphFaceOf(font));
    const double k = font.Size() / ReferenceSize;
    Canvas->SetMatrix(TMatrix::fromScale(k, k) * TMatrix::fromTranslate(X, Y) * aMatrix * saved);
    const double h = Canvas->TextHeight(Text), w = Canvas->TextWidth(Text);
    const double ascent = 0.85 * h, descent = 0.15 * h;
    double left = 0;
    TTextAlign align = TTextAlign::Leading;
    if (TextAlign == TSVGTextAlign::staCenter) {
        left = -w / 2;
        align = TTextAlign::Center;
    } else if (TextAlign == TSVGTextAlign::staTrailing) {
        left = -w;
        align = TTextAlign::Trailing;
    }
    Canvas->FillText(TRectF(left, -ascent, w, ascent + descent), Text, false,
                     ResolvedBrush()->Opacity() * GetAbsoluteOpacity(), {}, align, TTextAlign::Leading);
}

bool TSVGCustomText::ShouldDrawTextAllAtOnce()
{
    // One call places characters only by the canvas's own advances.
    if (GetOptions().Contains(TSVGOption::opDontAllAtOneText) || FX.Count() > 1 || FY.Count() > 1 || FDX.Count() > 1
        || FDY.Count() > 1 || !FRotate.empty() || IsVertical(WritingMode())
        || GlyphOrientationVertical() != TSVGGlyphOrientationVertical::ovAuto || IsTurned(GlyphOrientationHorizontal())
        || !ResolvedSpacing(TSVGStyleProperty::ipLetterSpacing)->Automatic()
        || !ResolvedSpacing(TSVGStyleProperty::ipWordSpacing)->Automatic()
        || !ResolvedSpacing(TSVGStyleProperty::ipKerning)->Automatic())
        return false;
    switch (ResolvedFont().FontVariant()) {
    case TSVGFontVariant::fvNone:
    case TSVGFontVariant::fvNormal:
    case TSVGFontVariant::fvUpperCase:
    case TSVGFontVariant::fvLowerCase:
        break;
    default:
        return false;
    }
    TSVGCustomText *p = GetTextParent();
    return !p || p->ShouldDrawTextAllAtOnce();
}

void TSVGCustomText::TextToPath(TCXPathData *Path, const QString &AText, float X, float Y, TSVGTextAlign TextAlign)
{
    if (AText.isEmpty())
        return;
    const TSVGFont &font = ResolvedFont();
    const TSVGGlyphFace face = SVGGlyphFaceOf(font);
    TSVGGlyphSource *source = SVGGlyphSource();
    const double size = font.Size();
    // Built with the line's top at 0, as the bars are measured.
    const double b = source->Ascent(face, size);
    const double height = b + source->Descent(face, size);
    QPainterPath out;
    double w = 0;
    for (const char32_t c : AText.toStdU32String()) {
        const TSVGGlyph g = source->Glyph(face, c, size);
        out.addPath(g.Outline.translated(w, b));
        w += g.Advance;
    }
    const auto bar = [&](double Top, double Bottom) {
        const QRectF r = out.boundingRect();
        out.addRect(QRectF(QPointF(r.left(), Top), QPointF(r.right(), Bottom)));
    };
    if (font.Style().Contains(TFontStyle::fsStrikeOut)) {
        const QRectF r = out.boundingRect();
        bar(r.top() + r.height() / 2 - 1, r.top() + r.height() / 2 + 1);
    }
    if (font.Style().Contains(TFontStyle::fsUnderline))
        bar(b, 0.88 * height);
    if (font.ExtendStyles().Contains(TExtendedFontStyle::fsOverline))
        bar(0.2 * height, 0.23 * height);
    const double left = TextAlign == TSVGTextAlign::staCenter ? -w / 2 : TextAlign == TSVGTextAlign::staTrailing ? -w : 0;
    Path->AddPainterPath(out.translated(left + X, Y - b));
}
