// Plain text of the drawing API: words measured with the glyph widths of the output writer's font
// state, lines broken at spaces and hard breaks, aligned, written one text object per line, with
// underline and strike-out drawn as lines. Line height is the font size times 1.4.
#include "GeneralPDFGraphicsLib.h"
#include "pdfTypes.h"
#include <algorithm>
#include <cmath>

namespace {
constexpr ushort CR = 13, LF = 10;
constexpr double kLineFactor = 1.4;

bool IsBreak(QChar c) { return c.unicode() == CR || c.unicode() == LF; }

// The next word of AText from the 1-based index AIndex, which moves past it. A word ends after a
// space or a line break; the second character of a CR LF or LF CR pair makes an empty word of its
// own. Beyond the text: an empty word, the index unchanged.
QString NextWord(const QString &AText, int &AIndex)
{
    const int length = int(AText.size());
    const int start = AIndex;
    for (int j = start; j <= length; ++j) {
        const QChar c = AText[j - 1];
        // The look back at AText[j - 2] reaches before the start of the word. For "a", CR, LF, "b"
        // the calls return "a" with its CR, then an empty word that swallows the LF, then "b", so
        // the pair ends one line and not two.
        if (j > 1 && ((c.unicode() == LF && AText[j - 2].unicode() == CR) ||
                      (c.unicode() == CR && AText[j - 2].unicode() == LF))) {
            AIndex = j + 1;
            return AText.mid(start - 1, j - start);
        }
        if (c == QLatin1Char(' ') || IsBreak(c)) {
            AIndex = j + 1;
            return AText.mid(start - 1, j - start + 1);
        }
        if (j == length) {
            AIndex = length + 1;
            return AText.mid(start - 1);
        }
    }
    return QString();
}

// Removes a trailing line break (a CR LF or LF CR pair, else one CR or LF); true when there was one.
bool EndOfLine(QString &ALine)
{
    const int n = int(ALine.size());
    // The two characters must differ to count as a pair. Two equal breaks, such as LF LF, are two
    // line ends, and just the last one is removed.
    if (n >= 2 && IsBreak(ALine[n - 1]) && IsBreak(ALine[n - 2]) && ALine[n - 1] != ALine[n - 2]) {
        ALine.chop(2);
        return true;
    }
    if (n >= 1 && IsBreak(ALine[n - 1])) {
        ALine.chop(1);
        return true;
    }
    return false;
}

bool EndsWithSpace(const QString &AWord) { return AWord.endsWith(QLatin1Char(' ')); }
} // namespace

// Takes a 1-based position. Glyph widths are in thousandths of the font size, so a width of 500 at
// size 12 advances 6 units. A glyph without a positive width gets no character spacing either.
float TpdfGeneralPDFGraphicsLib::CharAdvance(QStringView AText, int APos) const
{
    const float fs = m_output->FontSize;
    const float a = float(m_output->GetFontCharWidth(AText, APos)) * fs / 1000.0f;
    float advance = a > 0 ? a + float(m_output->FontCharSpacing) : 0.0f;
    // Word spacing is left out for a space that ends the text. Callers that go on to append
    // another word add it themselves.
    if (AText[APos - 1] == QLatin1Char(' ') && m_output->FontWordSpacing > 0 && APos != AText.size())
        advance += float(m_output->FontWordSpacing);
    return advance;
}

// Takes one character spacing off the sum, because n characters have n - 1 gaps between them. Line
// breaks have no width here.
float TpdfGeneralPDFGraphicsLib::TextWidth(QStringView AText) const
{
    float width = 0;
    for (int p = 1; p <= AText.size(); ++p)
        if (!IsBreak(AText[p - 1]))
            width += CharAdvance(AText, p);
    return width - float(m_output->FontCharSpacing);
}

// Returns how many leading characters fit. With advances of 6 and 20 available, the sums 6, 12 and
// 18 pass and 24 does not, which gives 3. A sum equal to the available width still fits, and 0
// means that not even the first character does.
int TpdfGeneralPDFGraphicsLib::FitCount(QStringView AText, double AAvailable) const
{
    double sum = 0;
    for (int p = 1; p <= AText.size(); ++p) {
        sum += CharAdvance(AText, p);
        if (sum > AAvailable)
            return p - 1;
    }
    return int(AText.size());
}

// Has to run before measuring: the handlers the document writer installs for text notifications
// can switch to another font, which changes both widths and glyphs.
void TpdfGeneralPDFGraphicsLib::NotifyTextOf(const QString &AText)
{
    if (TpdfPDFGraphicsLibOutputWriter::IsUnicodeString(AText))
        m_output->NotifyUnicode(AText);
    else
        m_output->NotifyText(AText);
}

// ATop is the top of the line in top-down coordinates, with the baseline one font size below it.
// At size 10 the underline lies at 11.2, just under the baseline, and the strike-out at 7. The
// stroke's colour and width are borrowed for this and put back at the end.
void TpdfGeneralPDFGraphicsLib::WriteDecorations(double AX, double ATop, double AWidth)
{
    const TFontStyles style = Font()->Style();
    if (!style.Contains(TFontStyle::fsUnderline) && !style.Contains(TFontStyle::fsStrikeOut))
        return;
    const float fs = m_output->FontSize;
    const TAlphaColor savedColor = Stroke()->Color();
    const float savedWidth = Stroke()->Width();
    Stroke()->SetColor(Font()->Color());
    Stroke()->SetWidth(Font()->Size() * 0.05f);
    if (style.Contains(TFontStyle::fsUnderline))
        DrawLine(TPointF(AX, ATop + fs * 1.12), TPointF(AX + AWidth, ATop + fs * 1.12));
    if (style.Contains(TFontStyle::fsStrikeOut))
        DrawLine(TPointF(AX, ATop + fs * 0.7), TPointF(AX + AWidth, ATop + fs * 0.7));
    Stroke()->SetColor(savedColor);
    Stroke()->SetWidth(savedWidth);
}

void TpdfGeneralPDFGraphicsLib::WriteTextLine(const QString &ALine, double ALineWidth, double AXL, double AXR,
                                              double ABaseline)
{
    m_output->BeginText();
    m_output->WriteFont();
    m_output->WriteFontColor();
    m_output->WriteFontLeading();
    double x = AXL;
    switch (Alignment()) {
    case TpdfGraphicsTextAlign::gtaCenter: x = AXL + (AXR - AXL - ALineWidth) / 2; break;
    case TpdfGraphicsTextAlign::gtaLeading: x = AXL; break;
    case TpdfGraphicsTextAlign::gtaTrailing: x = AXR - ALineWidth; break;
    }
    m_output->MoveTextTo(TPointF(x, ABaseline));
    m_output->AddText(ALine);
    m_output->EndText();
    // Applying Y to the baseline again turns it back into a top-down position, and taking off the
    // font size gives the top of the line. The lines follow EndText because PDF allows no path
    // drawing inside a text object.
    WriteDecorations(x, Y(ABaseline) - m_output->FontSize, ALineWidth);
}

// ACount is the result of FitCount for ALine. What lies beyond it is left to the caller: the
// last-line loop of the rectangle overload carries it on to the next line.
void TpdfGeneralPDFGraphicsLib::WriteFittingPart(QStringView ALine, int ACount, double ALineWidth, double AXL,
                                                 double AXR, double ABaseline)
{
    // A line written whole keeps its measured width (a trailing space and word spacing included);
    // the part of a cut one is aligned by what is drawn of it.
    if (ACount >= ALine.size())
        WriteTextLine(ALine.toString(), ALineWidth, AXL, AXR, ABaseline);
    else {
        const QString part = ALine.left(ACount).toString();
        WriteTextLine(part, TextWidth(part), AXL, AXR, ABaseline);
    }
}

TRectF TpdfGeneralPDFGraphicsLib::DrawText(const QString &AText, const TPointF &APoint, bool AMeasureOnly)
{
    // Text with hard breaks needs the line logic of the rectangle overload. The box of 10000 by
    // 10000 leaves the breaks to decide where ordinary text is split.
    if (std::any_of(AText.begin(), AText.end(), IsBreak))
        return DrawText(AText, pdfRect(APoint.x(), APoint.y(), APoint.x() + 10000, APoint.y() + 10000), AMeasureOnly);
    if (!m_output)
        return {};
    NotifyTextOf(AText);
    const float fs = m_output->FontSize;
    const double width = TextWidth(AText);
    if (!AMeasureOnly) {
        m_output->BeginText();
        m_output->WriteFont();
        m_output->WriteFontColor();
        m_output->MoveTextTo(TPointF(APoint.x(), Y(APoint.y()) - fs));
        m_output->AddText(AText);
        m_output->EndText();
        WriteDecorations(APoint.x(), APoint.y(), width);
    }
    // Set when measuring too, so a measuring call replaces the rectangle of the last drawn text.
    // At size 10 the height is 14.
    m_textRect = pdfRect(APoint.x(), APoint.y(), APoint.x() + width, APoint.y() + fs * kLineFactor);
    return m_textRect;
}

// Builds lines one word behind: a line is written when the next word does not fit or the line
// ended in a hard break. The last line therefore leaves the word loop unwritten and is handled by
// the loop after it.
TRectF TpdfGeneralPDFGraphicsLib::DrawText(const QString &AText, const TRectF &ARect, bool AMeasureOnly)
{
    if (!m_output)
        return {};
    NotifyTextOf(AText);
    const double fs = m_output->FontSize, lineHeight = fs * kLineFactor;
    const double xl = ARect.left(), xr = ARect.right();
    // y is a baseline in bottom-up coordinates, so moving to the next line subtracts from it.
    double y = Y(ARect.top()) - fs;
    const double yb = Y(ARect.bottom()) - fs;
    const double available = xr - xl;

    int i = 1;
    QString line = NextWord(AText, i);
    double lw = TextWidth(line) + (EndsWithSpace(line) ? m_output->FontWordSpacing : 0);
    int lines = 0;
    double widest = 0;
    while (i <= AText.size()) {
        // A break stays at the end of the word it closes, so it is found on the line collected so
        // far, and it must come off before the line is measured for fitting or written.
        const bool hardBreak = EndOfLine(line);
        const QString word = NextWord(AText, i);
        const double ww = TextWidth(word);
        // With xl 0, xr 100 and lw 60, a word of 40 still joins the line, while one of 45 starts
        // the next.
        if (xl + lw + ww > xr || hardBreak) {
            // A blank line writes nothing but still moves y down.
            if (!line.isEmpty()) {
                const int n = FitCount(line, available);
                ++lines;
                widest = std::max(widest, lw);
                if (!AMeasureOnly)
                    WriteFittingPart(line, n, lw, xl, xr, y);
                lw = 0;
            }
            line.clear();
            y -= lineHeight;
            // Stops when the next line would not fit with its full height. With size 10, Y(top)
            // 700 and Y(bottom) 650, the limit is 654: baselines 690, 676 and 662 are drawn, 648
            // is not. The line is already empty here, so the loop below adds nothing.
            if (!AMeasureOnly && std::trunc(y) < std::trunc(yb + lineHeight))
                break;
        }
        lw += ww + (EndsWithSpace(word) ? m_output->FontWordSpacing : 0);
        line += word;
    }
    // The last line wraps character by character, each piece aligned by its own width, walked by
    // index so that a long run stays linear. Drawing stops at the bottom as the word loop does;
    // measuring counts every piece.
    if (!line.isEmpty())
        widest = std::max(widest, lw);
    for (qsizetype at = 0; at < line.size();) {
        const QStringView rest = QStringView(line).mid(at);
        const int n = FitCount(rest, available);
        // Without this exit a box narrower than one character would loop forever, as the position
        // would not advance.
        if (n <= 0)
            break;
        ++lines;
        if (!AMeasureOnly)
            WriteFittingPart(rest, n, lw, xl, xr, y);
        at += n;
        y -= lineHeight;
        if (!AMeasureOnly && std::trunc(y) < std::trunc(yb + lineHeight))
            break;
    }
    // Anchored at the top left of the given rectangle whatever the alignment. The width is the
    // widest measured line, which can exceed the rectangle when a long word was cut.
    m_textRect = pdfRect(ARect.left(), ARect.top(), ARect.left() + widest, ARect.top() + lines * lineHeight);
    return m_textRect;
}

// Flows the text through the rectangles in order and returns the number of characters left over, 0
// when everything was placed. Unlike the single-rectangle overload, it stops at the bottom when
// measuring too, since the result depends on it.
int TpdfGeneralPDFGraphicsLib::DrawText(const QString &AText, const TpdfPDFGraphicsLibRectArray &ARects, float AInset,
                                        bool AMeasureOnly)
{
    if (!m_output)
        return 0;
    NotifyTextOf(AText);
    const double fs = m_output->FontSize, lineHeight = fs * kLineFactor;
    QString rest = AText;
    auto takeWord = [&rest]() {
        int i = 1;
        QString word = NextWord(rest, i);
        // NextWord leaves the index behind the word: for "ab cd" it returns "ab " and 4, so 3
        // characters are removed.
        rest.remove(0, i - 1);
        return word;
    };
    for (const TRectF &rect : ARects) {
        const double xl = rect.left() + AInset, xr = rect.right() - AInset;
        double y = Y(rect.top()) - fs;
        const double yb = Y(rect.bottom()) - fs;
        QString line = takeWord();
        double lw = TextWidth(line) + (EndsWithSpace(line) ? m_output->FontWordSpacing : 0);
        bool full = false;
        while (!rest.isEmpty()) {
            const bool hardBreak = EndOfLine(line);
            const QString word = takeWord();
            const double ww = TextWidth(word);
            if (xl + lw + ww > xr || hardBreak) {
                if (!line.isEmpty()) {
                    if (!AMeasureOnly)
                        WriteFittingPart(line, FitCount(line, xr - xl), lw, xl, xr, y);
                    lw = 0;
                }
                line.clear();
                y -= lineHeight;
                if (std::trunc(y) < std::trunc(yb + lineHeight)) {
                    // The word was already taken out of the text. Putting it back makes it the
                    // first word of the next rectangle, or part of the returned count.
                    rest.prepend(word);
                    full = true;
                    break;
                }
            }
            lw += ww + (EndsWithSpace(word) ? m_output->FontWordSpacing : 0);
            line += word;
        }
        if (!full && !line.isEmpty() && !AMeasureOnly)
            WriteFittingPart(line, FitCount(line, xr - xl), lw, xl, xr, y);
    }
    return int(rest.size());
}

// Splits the width evenly: 0 to 300 in 3 columns gives 100 each, and an inset of 5 leaves 90 for
// text. Without a positive column count there are no rectangles, and the whole length comes back
// as left over.
int TpdfGeneralPDFGraphicsLib::DrawText(const QString &AText, const TRectF &ARect, int AColumns, float AInset,
                                        bool AMeasureOnly)
{
    TpdfPDFGraphicsLibRectArray rects;
    const double cw = AColumns > 0 ? (ARect.right() - ARect.left()) / AColumns : 0;
    for (int k = 0; k < AColumns; ++k)
        rects.push_back(pdfRect(ARect.left() + cw * k, ARect.top(), ARect.left() + cw * (k + 1), ARect.bottom()));
    return DrawText(AText, rects, AInset, AMeasureOnly);
}

// Measured at the origin, so the right and bottom edges are the width and height of the text.
TRectF TpdfGeneralPDFGraphicsLib::CalculateText(const QString &AText) { return DrawText(AText, TPointF(0, 0), true); }

TRectF TpdfGeneralPDFGraphicsLib::CalculateText(const QString &AText, const TRectF &ARect)
{
    return DrawText(AText, ARect, true);
}

// Returns the number of characters that would not fit into the columns.
int TpdfGeneralPDFGraphicsLib::CalculateText(const QString &AText, const TRectF &ARect, int AColumns, float AInset)
{
    return DrawText(AText, ARect, AColumns, AInset, true);
}

int TpdfGeneralPDFGraphicsLib::CalculateText(const QString &AText, const TpdfPDFGraphicsLibRectArray &ARects, float AInset)
{
    return DrawText(AText, ARects, AInset, true);
}
