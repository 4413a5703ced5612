// Text of the canvas drawing layer: plain text through the graphics context, markup through the
// canvas markup engine, and their measuring.
#include "Rounding.h"
#include "pdfGraphics.h"
#include "pdfGraphicsHTMLEngine.h"
#include "pdfUtils.h"
#include <QScopeGuard>

namespace {
// Line mode: markup holding "<BR>" or "<BR/>" (the first of the two that occurs, in any case) is
// laid out line by line, split at that tag as the text itself writes it at its first occurrence.
bool LineSeparator(const QString &AText, QString &ASeparator)
{
    // Text that IsHTML rejects is never split, so it takes the one-piece path in both drawing and
    // measuring.
    if (!TpdfUtils::IsHTML(AText))
        return false;
    // The tag is looked up in the upper-cased copy but cut out of AText at the same index, so
    // upper-casing must not change the length. For "one<br>two" the index is 3 and the separator
    // becomes "<br>".
    const QString upper = pdfAsciiUpper(AText);
    // "<BR>" is searched through the whole text before "<BR/>" is tried. A text holding both is
    // therefore split at "<BR>", even when "<BR/>" stands earlier, and the other tag stays inside
    // its line.
    for (const char *tag : {"<BR>", "<BR/>"}) {
        const qsizetype at = upper.indexOf(QLatin1String(tag));
        if (at >= 0) {
            ASeparator = AText.mid(at, qsizetype(qstrlen(tag)));
            return true;
        }
    }
    return false;
}

QRect RoundRect(const TRectF &R) { return pdfRectFToRect(R); }

// The context's fill (text is painted in its colour, solid whatever the shapes' fill kind) and its
// rotation, put back however the drawing ends.
class TTextState
{
public:
    // The old fill colour is read in the initializer list, before the body overwrites it. AKind
    // has to be the kind in force at the time, since the destructor puts back that value and not
    // one read from the context.
    TTextState(TpdfGraphicsContext &AContext, TpdfGraphicsFillKind AKind, TAlphaColor AColor, float AAngle)
        : m_context(AContext), m_fill(AContext.GetFillColor()), m_kind(AKind), m_angle(AAngle)
    {
        m_context.SetFillColor(AColor);
        if (m_kind != TpdfGraphicsFillKind::gfkSolid)
            m_context.SetFillKind(TpdfGraphicsFillKind::gfkSolid);
    }
    TRectF Rotate(const TRectF &ARect)
    {
        // Set before the call, so that the destructor resets the angle even if SetTextAngle
        // throws.
        m_rotated = true;
        // The rectangle returned is the one to lay out and draw in while the angle is set; the
        // caller must go on with it instead of ARect.
        return m_context.SetTextAngle(ARect, m_angle);
    }
    ~TTextState()
    {
        // Undone in the reverse order of the set-up: first the angle, then the fill kind, then the
        // colour. The angle is reset only if Rotate was called.
        if (m_rotated)
            m_context.ResetTextAngle(m_angle);
        if (m_kind != TpdfGraphicsFillKind::gfkSolid)
            m_context.SetFillKind(m_kind);
        m_context.SetFillColor(m_fill);
    }
    TTextState(const TTextState &) = delete;
    TTextState &operator=(const TTextState &) = delete;

private:
    TpdfGraphicsContext &m_context;
    TAlphaColor m_fill;
    TpdfGraphicsFillKind m_kind;
    float m_angle;
    bool m_rotated = false;
};
} // namespace

// Gathers the settings shared by the measuring and the drawing pass, so both lay the text out
// alike. The result only measures; a caller that wants to paint or hit-test must clear
// MeasureOnly.
TpdfGraphicsHTMLInput TpdfGraphics::HTMLInput(const QString &AText, const TRectF &ARect, bool AWordWrapping) const
{
    TpdfGraphicsHTMLInput in;
    in.Text = AText;
    in.Area = ARect;
    in.WordWrap = AWordWrapping;
    in.URLColor = m_urlColor;
    in.URLUnderline = m_urlUnderline;
    in.BitmapContainer = m_bitmapContainer;
    in.HighlightColor = m_highlightColor;
    in.HighlightTextColor = m_highlightTextColor;
    in.HighlightFontStyle = m_highlightFontStyles;
    in.MeasureOnly = true;
    return in;
}

QString TpdfGraphics::DrawText(const TRectF &ARect, const QString &AText, QString &AControlID, QString &AControlValue,
                               QString &AControlType, bool AWordWrapping, TpdfGraphicsTextAlign AHorizontalAlign,
                               TpdfGraphicsTextAlign AVerticalAlign, TpdfGraphicsTextTrimming ATrimming, float AAngle,
                               float AMinWidth, float AMinHeight, bool ASupportHTML, bool ATestAnchor, float AX, float AY)
{
    QString separator;
    // Hit testing stays out of line mode, because that branch returns an empty string and would
    // lose the anchor found.
    if (m_optimizedHTMLDrawing && !ATestAnchor && LineSeparator(AText, separator)) {
        TRectF current = ARect;
        for (const QString &line : AText.split(separator)) {
            const TRectF m = CalculateText(line, current, AWordWrapping, ASupportHTML);
            // The three control strings are handed to every line in turn, so after the loop they
            // hold what the last markup line wrote.
            DoDrawText(pdfRect(m.left(), m.top(), m.right() + 1, m.bottom()), line, AControlID, AControlValue,
                       AControlType, AWordWrapping, AHorizontalAlign, AVerticalAlign, ATrimming, AAngle, AMinWidth,
                       AMinHeight, ASupportHTML, ATestAnchor, AX, AY);
            current.setTop(current.top() + m.height());
        }
        return {};
    }
    return DoDrawText(ARect, AText, AControlID, AControlValue, AControlType, AWordWrapping, AHorizontalAlign,
                      AVerticalAlign, ATrimming, AAngle, AMinWidth, AMinHeight, ASupportHTML, ATestAnchor, AX, AY);
}

QString TpdfGraphics::DrawText(const TRectF &ARect, const QString &AText, bool AWordWrapping,
                               TpdfGraphicsTextAlign AHorizontalAlign, TpdfGraphicsTextAlign AVerticalAlign,
                               TpdfGraphicsTextTrimming ATrimming, float AAngle, float AMinWidth, float AMinHeight,
                               bool ASupportHTML, bool ATestAnchor, float AX, float AY)
{
    // For callers with no interest in the control under the test point: the three strings are
    // filled and dropped.
    QString id, value, type;
    return DrawText(ARect, AText, id, value, type, AWordWrapping, AHorizontalAlign, AVerticalAlign, ATrimming, AAngle,
                    AMinWidth, AMinHeight, ASupportHTML, ATestAnchor, AX, AY);
}

QString TpdfGraphics::DrawText(const TPointF &APoint, const QString &AText, float AAngle, bool ASupportHTML,
                               bool ATestAnchor, float AX, float AY)
{
    // A point has no extent, so a box of 10000 by 10000 stands in for one. Both alignments are
    // leading to keep the text at the point, and the two -1 values switch the minimum sizes off.
    return DrawText(pdfRect(APoint.x(), APoint.y(), APoint.x() + 10000, APoint.y() + 10000), AText, false,
                    TpdfGraphicsTextAlign::gtaLeading, TpdfGraphicsTextAlign::gtaLeading,
                    TpdfGraphicsTextTrimming::gttNone, AAngle, -1, -1, ASupportHTML, ATestAnchor, AX, AY);
}

// Draws or hit-tests one piece of text. Markup runs through the engine twice, first to measure and
// then to paint or test in the placed box; plain text goes straight to the context. Returns the
// anchor that was hit, otherwise an empty string.
QString TpdfGraphics::DoDrawText(const TRectF &ARect, const QString &AText, QString &AControlID, QString &AControlValue,
                                 QString &AControlType, bool AWordWrapping, TpdfGraphicsTextAlign AHorizontalAlign,
                                 TpdfGraphicsTextAlign AVerticalAlign, TpdfGraphicsTextTrimming ATrimming, float AAngle,
                                 float AMinWidth, float AMinHeight, bool ASupportHTML, bool ATestAnchor, float AX, float AY)
{
    TpdfGraphicsContext &context = *Context();
    // Declared before anything is drawn, so it is destroyed last and restores colour, kind and
    // angle on every way out.
    TTextState state(context, m_fill->Kind(), m_font->Color(), AAngle);
    TRectF r = ARect;
    // A minimum of -1 means none. The rectangle only ever grows, away from its top left corner: 50
    // wide with a minimum of 80 becomes 80, while 100 wide stays 100. This must precede the
    // rotation, which works on the final size.
    if (AMinHeight > -1 && AMinHeight > r.height())
        r.setBottom(r.top() + AMinHeight);
    if (AMinWidth > -1 && AMinWidth > r.width())
        r.setRight(r.left() + AMinWidth);
    r = state.Rotate(r);
    QString result;
    if (ASupportHTML && TpdfUtils::IsHTML(AText)) {
        TpdfGraphicsHTMLOutput measured;
        TpdfGraphicsHTMLEngine::DrawCanvasHTML(*this, HTMLInput(AText, r, AWordWrapping), measured);
        // The extra unit of height is the same one DoCalculateText adds, so drawing and measuring
        // agree.
        const double w = measured.Width, h = measured.Height + 1;
        TRectF box = r;
        // Only text that is not wrapped, or that fits on one line, is moved as a block by the
        // alignments. Wrapped text of several lines keeps the full rectangle, so it breaks at the
        // same width as when measured.
        if (!AWordWrapping || measured.Lines <= 1) {
            // For a range of 10 to 110 and a size of 40, centre gives 40, trailing 70 and leading
            // 10. A size above the range, say 140, gives -10 for centre; the clipping below cuts
            // what sticks out.
            auto place = [](TpdfGraphicsTextAlign AAlign, double ALow, double AHigh, double ASize) {
                switch (AAlign) {
                case TpdfGraphicsTextAlign::gtaCenter: return ALow + (AHigh - ALow - ASize) / 2;
                case TpdfGraphicsTextAlign::gtaTrailing: return ALow + (AHigh - ALow) - ASize;
                case TpdfGraphicsTextAlign::gtaLeading: break;
                }
                return ALow;
            };
            const double x = place(AHorizontalAlign, r.left(), r.right(), w);
            const double y = place(AVerticalAlign, r.top(), r.bottom(), h);
            box = pdfRect(x, y, x + w, y + h);
        }
        TpdfGraphicsHTMLInput in = HTMLInput(AText, box, AWordWrapping);
        in.MeasureOnly = false;
        in.HitTestOnly = ATestAnchor;
        // The test point is rounded to whole units, halves to even: 2.5 becomes 2 and 3.5 becomes
        // 4.
        in.TestX = int(RoundHalfEven(AX));
        in.TestY = int(RoundHalfEven(AY));
        TpdfGraphicsHTMLOutput drawn;
        bool hit = false;
        {
            std::unique_ptr<TpdfGraphicsSaveState> saved = SaveState(true);
            // Declared after saved, so it runs while saved is still alive. It removes the clipping
            // even if the engine throws, and does so before the text state is put back.
            const auto restore = qScopeGuard([&] { RestoreState(std::move(saved), true); });
            // Clips to the whole rectangle and not to the placed box, so text larger than the
            // rectangle is cut at its edges.
            ClipRect(r);
            hit = TpdfGraphicsHTMLEngine::DrawCanvasHTML(*this, in, drawn);
        }
        // Written for markup whether or not anything was hit; plain text leaves the caller's
        // strings as they were.
        AControlID = drawn.ControlID;
        AControlValue = drawn.ControlValue;
        AControlType = drawn.ControlType;
        if (hit)
            result = drawn.Anchor;
    } else if (!ATestAnchor) {
        // Plain text has no anchors, so a hit test on it draws nothing and returns an empty
        // string.
        context.DrawText(AText, r, AWordWrapping, AHorizontalAlign, AVerticalAlign, ATrimming, AAngle);
    }
    return result;
}

TRectF TpdfGraphics::CalculateText(const QString &AText, const TRectF &ARect, bool AWordWrapping, bool ASupportHTML)
{
    QString separator;
    // The same split as in DrawText, so the height matches what is drawn there. Every line is
    // measured against the full ARect and only the heights are added: three lines of 16 give 48.
    // The width returned is that of ARect, not that of the longest line.
    if (m_optimizedHTMLDrawing && LineSeparator(AText, separator)) {
        double height = 0;
        for (const QString &line : AText.split(separator))
            height += DoCalculateText(line, ARect, AWordWrapping, ASupportHTML).height();
        return pdfRect(ARect.left(), ARect.top(), ARect.right(), ARect.top() + height);
    }
    return DoCalculateText(AText, ARect, AWordWrapping, ASupportHTML);
}

TRectF TpdfGraphics::DoCalculateText(const QString &AText, const TRectF &ARect, bool AWordWrapping, bool ASupportHTML)
{
    TRectF result = ARect;
    // A width that rounds to zero or less, such as 0.5, leaves no room for text: the height
    // becomes 0 and the width stays as given.
    if (RoundHalfEven(ARect.width()) <= 0) {
        result.setBottom(result.top());
        return result;
    }
    // Empty text has no size at all. In line mode an empty piece, as between two adjacent tags,
    // therefore adds no height.
    if (AText.isEmpty()) {
        result.setRight(result.left());
        result.setBottom(result.top());
        return result;
    }
    if (ASupportHTML && TpdfUtils::IsHTML(AText)) {
        TpdfGraphicsHTMLOutput measured;
        TpdfGraphicsHTMLEngine::DrawCanvasHTML(*this, HTMLInput(AText, ARect, AWordWrapping), measured);
        result.setRight(result.left() + measured.Width);
        result.setBottom(result.top() + measured.Height + 1);
        return result;
    }
    // The context decides the plain text's rectangle, which need not start where ARect does; only
    // its bottom is moved by one unit, as for markup.
    result = Context()->CalculateText(AText, ARect, AWordWrapping);
    result.setBottom(result.bottom() + 1);
    return result;
}

TSizeF TpdfGraphics::CalculateTextSize(const QString &AText, const TRectF &ARect, bool AWordWrapping, bool ASupportHTML)
{
    const TRectF r = CalculateText(AText, ARect, AWordWrapping, ASupportHTML);
    return TSizeF(r.width(), r.height());
}

float TpdfGraphics::CalculateTextWidth(const QString &AText, const TRectF &ARect, bool AWordWrapping, bool ASupportHTML)
{
    return float(CalculateText(AText, ARect, AWordWrapping, ASupportHTML).width());
}

float TpdfGraphics::CalculateTextHeight(const QString &AText, const TRectF &ARect, bool AWordWrapping, bool ASupportHTML)
{
    return float(CalculateText(AText, ARect, AWordWrapping, ASupportHTML).height());
}

QRect TpdfGraphics::CalculateText(const QString &AText, const QRect &ARect, bool AWordWrapping, bool ASupportHTML)
{
    return RoundRect(CalculateText(AText, pdfRectToRectF(ARect), AWordWrapping, ASupportHTML));
}

QSize TpdfGraphics::CalculateTextSize(const QString &AText, const QRect &ARect, bool AWordWrapping, bool ASupportHTML)
{
    const TSizeF s = CalculateTextSize(AText, pdfRectToRectF(ARect), AWordWrapping, ASupportHTML);
    // Width and height are rounded on their own, halves to even, so 12.5 becomes 12 and 13.5
    // becomes 14.
    return QSize(int(RoundHalfEven(s.width())), int(RoundHalfEven(s.height())));
}

int TpdfGraphics::CalculateTextWidth(const QString &AText, const QRect &ARect, bool AWordWrapping, bool ASupportHTML)
{
    return int(RoundHalfEven(CalculateTextWidth(AText, pdfRectToRectF(ARect), AWordWrapping, ASupportHTML)));
}

int TpdfGraphics::CalculateTextHeight(const QString &AText, const QRect &ARect, bool AWordWrapping, bool ASupportHTML)
{
    return int(RoundHalfEven(CalculateTextHeight(AText, pdfRectToRectF(ARect), AWordWrapping, ASupportHTML)));
}

// Without a rectangle the text is measured unwrapped, with markup understood, in a 10000 by 10000
// box at the origin. The three functions that follow use the same box.
TRectF TpdfGraphics::CalculateText(const QString &AText) { return CalculateText(AText, pdfRect(0, 0, 10000, 10000), false, true); }
TSizeF TpdfGraphics::CalculateTextSize(const QString &AText) { return CalculateTextSize(AText, pdfRect(0, 0, 10000, 10000), false, true); }
float TpdfGraphics::CalculateTextWidth(const QString &AText) { return CalculateTextWidth(AText, pdfRect(0, 0, 10000, 10000), false, true); }
float TpdfGraphics::CalculateTextHeight(const QString &AText) { return CalculateTextHeight(AText, pdfRect(0, 0, 10000, 10000), false, true); }
QRect TpdfGraphics::CalculateTextInt(const QString &AText) { return RoundRect(CalculateText(AText)); }
QSize TpdfGraphics::CalculateTextSizeInt(const QString &AText)
{
    const TSizeF s = CalculateTextSize(AText);
    return QSize(int(RoundHalfEven(s.width())), int(RoundHalfEven(s.height())));
}
int TpdfGraphics::CalculateTextWidthInt(const QString &AText) { return int(RoundHalfEven(CalculateTextWidth(AText))); }
int TpdfGraphics::CalculateTextHeightInt(const QString &AText) { return int(RoundHalfEven(CalculateTextHeight(AText))); }

QString TpdfGraphics::ApplyHilight(const QString &AText, const QString &AHilight, const QString &ATag, bool ADoCase)
{
    return TpdfGraphicsHTMLEngine::HighlightHTMLText(AText, AHilight, ATag, ADoCase);
}
