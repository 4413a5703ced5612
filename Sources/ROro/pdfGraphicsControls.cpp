// Control painting of the canvas drawing layer: buttons, check boxes, radio buttons, progress bars
// and the glyph buttons, with the drawing object's own fill, stroke and font.
#include "pdfGraphics.h"
#include "NumberFormat.h"
#include <array>

// The colours shared by the drawing objects when a control adapts to the style. They start at 0,
// an alpha of zero and so fully transparent, until SetDefaultGraphicColors or other code stores
// real values. Being atomic, one colour can be read while another thread stores it, but the set is
// not changed as a unit.
std::atomic<TAlphaColor> TpdfGraphics::StyleGlyphColor{0};
std::atomic<TAlphaColor> TpdfGraphics::StyleNormalStrokeColor{0};
std::atomic<TAlphaColor> TpdfGraphics::StyleNormalFillColor{0};
std::atomic<TAlphaColor> TpdfGraphics::StyleFocusedStrokeColor{0};
std::atomic<TAlphaColor> TpdfGraphics::StyleFocusedFillColor{0};
std::atomic<TAlphaColor> TpdfGraphics::StyleDisabledStrokeColor{0};
std::atomic<TAlphaColor> TpdfGraphics::StyleDisabledFillColor{0};

namespace {
constexpr auto kShrinkAll = TpdfGraphicsModifyRectMode::gcrmShrinkAll;
constexpr auto kRightDown = TpdfGraphicsModifyPointMode::gcpmRightDown;

// Takes the rectangle by value, so the caller's copy stays as it was. The distance is negated
// because the helper inflates: a D of 1 turns the span 0 to 100 into 1 to 99.
TRectF Shrunk(TRectF R, float D)
{
    pdfInflateRect(R, -D, -D);
    return R;
}

struct TGlyphLine
{
    QPointF From, To;
};

// Size is the side of a square bitmap, and the lines use its coordinates with y growing downwards.
// Width and Lines serve the style-adapted drawing, Resource the other way of getting the glyph.
struct TGlyph
{
    int Size;
    float Width;
    const char *Resource;
    std::vector<TGlyphLine> Lines;
};

const TGlyph &CloseGlyph()
{
    // Built on the first call and kept for the life of the program, so the reference handed out
    // stays valid. The other glyph functions work the same way.
    static const TGlyph g{16, 2, "XGRAPHICSCLOSE", {{{3, 3}, {12, 12}}, {{3, 12}, {12, 3}}}};
    return g;
}

const TGlyph &ExpanderGlyph(TpdfGraphicsExpanderState AState)
{
    // The two strokes share their middle point, which gives the arrow its tip: for down, (5, 6) to
    // (8, 9) to (11, 6), where the larger y is the lower one. A collapsed panel shows the down
    // arrow.
    static const TGlyph down{16, 2, "XGRAPHICSDOWN", {{{5, 6}, {8, 9}}, {{8, 9}, {11, 6}}}};
    static const TGlyph up{16, 2, "XGRAPHICSUP", {{{5, 9}, {8, 6}}, {{8, 6}, {11, 9}}}};
    return AState == TpdfGraphicsExpanderState::gesCollapsed ? down : up;
}

const TGlyph &CompactGlyph(TpdfGraphicsCompactState AState)
{
    static const TGlyph right{16, 2, "XGRAPHICSRIGHT", {{{6, 5}, {9, 8}}, {{9, 8}, {6, 11}}}};
    static const TGlyph left{16, 2, "XGRAPHICSLEFT", {{{9, 5}, {6, 8}}, {{6, 8}, {9, 11}}}};
    return AState == TpdfGraphicsCompactState::gcsCollapsed ? right : left;
}

const TGlyph &DropDownGlyph()
{
    // A filled triangle made of rows one unit thick: two rows from 0 to 6, then 1 to 5, 2 to 4,
    // and last a line from (3, 5) to itself for the tip.
    static const TGlyph g{7, 1, "XGRAPHICSEXPAND",
                          {{{0, 1}, {6, 1}}, {{0, 2}, {6, 2}}, {{1, 3}, {5, 3}}, {{2, 4}, {4, 4}}, {{3, 5}, {3, 5}}}};
    return g;
}

// The glyph drawn by a temporary drawing object on a bitmap of its own, in the style's glyph
// colour; or the program's resource glyph (none is shipped: an empty bitmap, which draws nothing).
std::unique_ptr<TpdfBitmap> GlyphBitmap(const TGlyph &AGlyph, bool AAdaptToStyle)
{
    if (!AAdaptToStyle)
        return pdfCreateBitmapFromResource(QLatin1String(AGlyph.Resource));
    std::unique_ptr<TpdfGraphics> g = TpdfGraphics::CreateBitmapCanvas(AGlyph.Size, AGlyph.Size);
    g->BeginScene();
    g->Stroke()->SetKind(TpdfGraphicsStrokeKind::gskSolid);
    // The colour is read at each painting, so a changed style colour shows the next time the
    // button is drawn.
    g->Stroke()->SetColor(TpdfGraphics::StyleGlyphColor.load());
    g->Stroke()->SetWidth(AGlyph.Width);
    for (const TGlyphLine &line : AGlyph.Lines)
        g->DrawLine(TPointF(line.From), TPointF(line.To), kRightDown, kRightDown);
    g->EndScene();
    auto copy = std::make_unique<TpdfBitmap>();
    // The temporary drawing object ends with this function, so the caller gets a separate bitmap
    // that it owns, filled after EndScene has closed the drawing.
    copy->Assign(g->Bitmap());
    return copy;
}
} // namespace

// The stroke and fill values are the same literals that DrawButton uses when it does not adapt, so
// both ways look alike until other colours are stored.
void TpdfGraphics::SetDefaultGraphicColors()
{
    StyleGlyphColor = 0xFF000000;
    StyleNormalStrokeColor = 0xFFA9A9A9;
    StyleNormalFillColor = 0xFFE1E1E1;
    StyleFocusedStrokeColor = 0xFF3C7FB1;
    StyleFocusedFillColor = 0xFFE5F1FB;
    StyleDisabledStrokeColor = 0xFFA9A9A9;
    StyleDisabledFillColor = 0xFFD3D3D3;
}

// Paints the frame, then a second outline one unit further in. The drawing object is left with the
// button's stroke and with no fill, so a caller that goes on drawing must set or restore its own.
void TpdfGraphics::DrawButton(const TRectF &ARect, bool ADown, bool AFocused, bool AEnabled, bool AAdaptToStyle)
{
    Stroke()->SetKind(TpdfGraphicsStrokeKind::gskSolid);
    Stroke()->SetWidth(1);
    Fill()->SetKind(TpdfGraphicsFillKind::gfkSolid);
    TAlphaColor stroke = 0, fill = 0;
    // Disabled wins over focused, and focused over normal. ADown plays no part in this choice; it
    // changes the inner outline alone.
    if (!AEnabled) {
        stroke = AAdaptToStyle ? StyleDisabledStrokeColor.load() : 0xFFA9A9A9;
        fill = AAdaptToStyle ? StyleDisabledFillColor.load() : 0xFFD3D3D3;
    } else if (AFocused) {
        stroke = AAdaptToStyle ? StyleFocusedStrokeColor.load() : 0xFF3C7FB1;
        fill = AAdaptToStyle ? StyleFocusedFillColor.load() : 0xFFE5F1FB;
    } else {
        stroke = AAdaptToStyle ? StyleNormalStrokeColor.load() : 0xFFA9A9A9;
        fill = AAdaptToStyle ? StyleNormalFillColor.load() : 0xFFE1E1E1;
    }
    Stroke()->SetColor(stroke);
    Fill()->SetColor(fill);
    DrawRectangle(ARect, kShrinkAll);
    // The inner outline: lighter when pressed, in the fill colour (unseen) when not.
    Fill()->SetKind(TpdfGraphicsFillKind::gfkNone);
    Stroke()->SetColor(ADown ? GraphicsLighterColor(stroke, 40) : fill);
    DrawRectangle(Shrunk(ARect, 1), kShrinkAll);
}

namespace {
// One colour for the box outline and for the mark inside it, with disabled winning over focused.
TAlphaColor MarkColor(bool AFocused, bool AEnabled)
{
    if (!AEnabled)
        return 0xFFA9A9A9;
    return AFocused ? 0xFF4682B4 : 0xFF000000;
}
} // namespace

// The box of a check box or radio button (a rectangle or an ellipse) in the mark colour; answers
// the inner rectangle of the mark, with the stroke set for it.
TRectF TpdfGraphics::DrawMarkBox(const TRectF &ARect, bool AFocused, bool AEnabled, bool AEllipse)
{
    TRectF r = Shrunk(ARect, 1);
    const TAlphaColor c = MarkColor(AFocused, AEnabled);
    Fill()->SetKind(TpdfGraphicsFillKind::gfkSolid);
    Fill()->SetColor(AEnabled ? GraphicsLighterColor(0xFFD3D3D3, 85) : 0xFFD3D3D3);
    Stroke()->SetWidth(1);
    Stroke()->SetKind(TpdfGraphicsStrokeKind::gskSolid);
    Stroke()->SetColor(c);
    if (AEllipse)
        DrawEllipse(r, kShrinkAll);
    else
        DrawRectangle(r, kShrinkAll);
    // A fifth of the size is taken off at each side. An 18 by 18 ARect gives a box of 16 by 16, so
    // 3.2 goes from each side and the mark gets 9.6 by 9.6.
    pdfInflateRect(r, -float(r.width() / 5), -float(r.height() / 5));
    // The wider stroke is for the mark, and must come after the box is drawn with width 1. The
    // stroke colour stays the mark colour, which the cross of DrawCheckBox relies on.
    Stroke()->SetWidth(2);
    return r;
}

void TpdfGraphics::DrawCheckBox(const TRectF &ARect, bool AChecked, bool AFocused, bool AEnabled)
{
    const TRectF r = DrawMarkBox(ARect, AFocused, AEnabled, false);
    if (AChecked) {
        // The two diagonals stop one unit short of the inner rectangle's corners. They use the
        // stroke that DrawMarkBox has left set.
        DrawLine(TPointF(r.left() + 1, r.top() + 1), TPointF(r.right() - 1, r.bottom() - 1), kRightDown, kRightDown);
        DrawLine(TPointF(r.right() - 1, r.top() + 1), TPointF(r.left() + 1, r.bottom() - 1), kRightDown, kRightDown);
    }
}

void TpdfGraphics::DrawRadioButton(const TRectF &ARect, bool AChecked, bool AFocused, bool AEnabled)
{
    const TRectF r = DrawMarkBox(ARect, AFocused, AEnabled, true);
    // DrawMarkBox leaves the box's background as the fill, so the dot needs its own. It is set
    // whether checked or not, which makes the state left behind the same in both cases.
    Fill()->SetKind(TpdfGraphicsFillKind::gfkSolid);
    Fill()->SetColor(MarkColor(AFocused, AEnabled));
    if (AChecked)
        DrawEllipse(r, kShrinkAll);
}

void TpdfGraphics::DrawProgressBar(const TRectF &ARect, float AValue, const QString &AFormat, float AMax,
                                   TAlphaColor AColor, TAlphaColor ATextColor, bool AShowText, bool AEnabled)
{
    Fill()->SetColor(AEnabled ? GraphicsLighterColor(0xFFD3D3D3, 75) : 0xFFD3D3D3);
    Fill()->SetKind(TpdfGraphicsFillKind::gfkSolid);
    Stroke()->SetKind(TpdfGraphicsStrokeKind::gskSolid);
    Stroke()->SetColor(0xFFA9A9A9);
    DrawRectangle(ARect, kShrinkAll);
    // The value is held between 0 and AMax, for the bar and the text alike: 250 of 200 is drawn as
    // 200 and shown as 100 percent.
    float v = AMax > AValue ? AValue : AMax;
    if (v < 0)
        v = 0;
    // AMax must be above 0 because it divides below. With AMax 0 or less just the empty frame is
    // painted, without bar or text.
    if (v >= 0 && v <= AMax && AMax > 0) {
        TRectF bar = Shrunk(ARect, 1);
        bar.setRight(bar.left() + (bar.right() - ARect.left()) * double(v) / double(AMax));
        Fill()->SetColor(AColor);
        Stroke()->SetColor(AColor);
        DrawRectangle(bar, kShrinkAll);
    }
    if (AShowText && AMax > 0) {
        Font()->SetColor(ATextColor);
        // AFormat receives this one floating-point argument, already scaled to 0 to 100.
        const double percent = double(v) / double(AMax) * 100;
        DrawText(ARect, ::Format(AFormat, {percent}), false, TpdfGraphicsTextAlign::gtaCenter,
                 TpdfGraphicsTextAlign::gtaCenter, TpdfGraphicsTextTrimming::gttNone, 0, -1, -1, true, false, -1, -1);
    }
}

// The button goes first because it fills the rectangle the glyph lies on. The glyph may be placed
// in a smaller target than the button, and an empty glyph leaves a plain button.
void TpdfGraphics::DrawGlyphButton(const TRectF &ARect, const TRectF &ATarget, const TGlyphSource &AGlyph, bool ADown,
                                   bool AFocused, bool AEnabled, bool AAdaptToStyle)
{
    DrawButton(ARect, ADown, AFocused, AEnabled, AAdaptToStyle);
    const std::unique_ptr<TpdfBitmap> glyph = AGlyph(AAdaptToStyle);
    if (!IsBitmapEmpty(glyph.get()))
        DrawBitmap(ATarget, glyph.get(), true, false, true, false);
}

void TpdfGraphics::DrawCloseButton(const TRectF &ARect, bool ADown, bool AFocused, bool AEnabled, bool AAdaptToStyle)
{
    DrawGlyphButton(ARect, ARect, [](bool Adapt) { return GlyphBitmap(CloseGlyph(), Adapt); }, ADown, AFocused, AEnabled,
                    AAdaptToStyle);
}

void TpdfGraphics::DrawExpanderButton(const TRectF &ARect, TpdfGraphicsExpanderState AState, bool ADown, bool AFocused,
                                      bool AEnabled, bool AAdaptToStyle)
{
    DrawGlyphButton(ARect, ARect, [AState](bool Adapt) { return GlyphBitmap(ExpanderGlyph(AState), Adapt); }, ADown,
                    AFocused, AEnabled, AAdaptToStyle);
}

void TpdfGraphics::DrawCompactButton(const TRectF &ARect, TpdfGraphicsCompactState AState, bool ADown, bool AFocused,
                                     bool AEnabled, bool AAdaptToStyle)
{
    DrawGlyphButton(ARect, ARect, [AState](bool Adapt) { return GlyphBitmap(CompactGlyph(AState), Adapt); }, ADown,
                    AFocused, AEnabled, AAdaptToStyle);
}

void TpdfGraphics::DrawDropDownButton(const TRectF &ARect, bool ADown, bool AFocused, bool AEnabled, bool ACenter,
                                      bool AAdaptToStyle)
{
    const double w = DropDownGlyph().Size;
    TRectF target = ARect;
    // Unless centred, the glyph gets a strip at the right, 17 wide for the 7-wide glyph: a button
    // from 0 to 100 has its target from 83 to 100. A button no wider than 17 uses its whole
    // rectangle instead.
    if (ARect.right() - w - 10 > ARect.left() && !ACenter)
        target = pdfRect(ARect.right() - w - 10, ARect.top(), ARect.right(), ARect.bottom());
    DrawGlyphButton(ARect, target, [](bool Adapt) { return GlyphBitmap(DropDownGlyph(), Adapt); }, ADown, AFocused,
                    AEnabled, AAdaptToStyle);
}

void TpdfGraphics::DrawSample(TCanvas *ACanvas, const TRectF &ARect)
{
    // A drawing object of its own on the caller's canvas, so the font, fill and stroke set here
    // are not those of another drawing object.
    TpdfGraphics g(ACanvas, false);
    g.Font()->BeginUpdate();
    g.Font()->SetName(QStringLiteral("Courier New"));
    g.Font()->SetSize(20);
    g.Font()->SetColor(0xFFFFFFFF);
    g.Font()->EndUpdate();
    g.Fill()->SetKind(TpdfGraphicsFillKind::gfkGradient);
    g.Fill()->SetColor(0xFFFF8C00);
    g.Fill()->SetColorTo(0xFF4682B4);
    g.Stroke()->SetColor(0xFF00008B);
    g.DrawRectangle(ARect);
    g.DrawText(ARect, QStringLiteral("Sample"), false, TpdfGraphicsTextAlign::gtaCenter, TpdfGraphicsTextAlign::gtaCenter,
               TpdfGraphicsTextTrimming::gttNone, 0, -1, -1, true, false, -1, -1);
}
