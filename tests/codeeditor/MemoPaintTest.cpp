// What the memo paints: pixels probed in an offscreen rendering at computed cells.
#include "MemoTestSupport.h"
#include "Render.h"
#include "TestSupport.h"
#include "XMemoSyntaxes.h"

#include <gtest/gtest.h>

namespace {

bool Near(QRgb A, TAlphaColor B, int Tolerance)
{
    return std::abs(qRed(A) - int((B >> 16) & 0xFF)) <= Tolerance && std::abs(qGreen(A) - int((B >> 8) & 0xFF)) <= Tolerance
           && std::abs(qBlue(A) - int(B & 0xFF)) <= Tolerance;
}

// Pixels of R in Image within Tolerance of Color.
int CountNear(const QImage &Image, const QRectF &R, TAlphaColor Color, int Tolerance = 24)
{
    int n = 0;
    const QRect r = R.toAlignedRect().intersected(Image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (Near(Image.pixel(x, y), Color, Tolerance))
                ++n;
    return n;
}

// The darkest grey level in R (255 for an empty light area).
int MinGrey(const QImage &Image, const QRectF &R)
{
    int least = 255;
    const QRect r = R.toAlignedRect().intersected(Image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            least = std::min(least, qGray(Image.pixel(x, y)));
    return least;
}

class TPaintedMemo : public TMemoOnForm
{
public:
    explicit TPaintedMemo(int Width = 640) : TMemoOnForm(Width, 400)
    {
        Memo->SetSyntaxStyles(&Pascal);
        Memo->SetShowRightMargin(false);
    }
    // The cells of columns First .. Last of visible row Row.
    QRectF Cells(int First, int Last, int Row) const
    {
        const TXCellSize c = Memo->CellSize();
        const double left = Memo->GetGutterWidth() + 1;
        return QRectF(QPointF(left + First * c.W, Row * c.H), QPointF(left + (Last + 1) * c.W, (Row + 1) * c.H));
    }
    QImage Render() { return RenderControl(Memo); }
    TXMemoPascalSyntax Pascal;
};

} // namespace

TEST(MemoPaint, KeywordsCommentsMarginAndActiveLineHaveTheirColours)
{
    TPaintedMemo m(1000);
    m.SetLines({"begin { note } end", "x := 1;", "y := 2;"});
    QImage image = m.Render();
    EXPECT_GT(CountNear(image, m.Cells(0, 4, 0), 0xFF1E90FF), 0);
    EXPECT_EQ(CountNear(image, m.Cells(6, 13, 0), 0xFF1E90FF), 0);
    EXPECT_GT(CountNear(image, m.Cells(6, 13, 0), 0xFF000080), 0);

    // The right margin stands 80 cells right of the text area's left edge.
    m.Memo->SetShowRightMargin(true);
    image = m.Render();
    const double x = m.Memo->GetGutterWidth() + 1 + std::round(80 * m.Memo->CellSize().W);
    // A thin grey line (half a unit wide, so lighter than its colour once smoothed) below the text.
    EXPECT_LT(MinGrey(image, QRectF(x - 1, 100, 2, 100)), 235);
    EXPECT_EQ(MinGrey(image, QRectF(x - 30, 100, 20, 100)), 255);
    EXPECT_EQ(MinGrey(image, QRectF(x + 5, 100, 20, 100)), 255);
    m.Memo->SetLeftCol(85);
    EXPECT_EQ(MinGrey(m.Render(), QRectF(41, 100, 900, 100)), 255);
    m.Memo->SetLeftCol(0);

    // The active line's text is yellow and follows the caret.
    m.Memo->ActiveLineSettings()->SetShowActiveLine(true);
    m.Memo->SetCursor(0, 1);
    image = m.Render();
    EXPECT_GT(CountNear(image, m.Cells(0, 6, 1), 0xFFFFFF00, 40), 0);
    EXPECT_EQ(CountNear(image, m.Cells(0, 6, 2), 0xFFFFFF00, 40), 0);
    m.Memo->SetCursor(0, 2);
    image = m.Render();
    EXPECT_EQ(CountNear(image, m.Cells(0, 6, 1), 0xFFFFFF00, 40), 0);
    EXPECT_GT(CountNear(image, m.Cells(0, 6, 2), 0xFFFFFF00, 40), 0);
}

TEST(MemoPaint, HighlightedWordsAreWhiteOnGreen)
{
    TPaintedMemo m;
    m.SetLines({"alpha beta alpha"});
    m.Memo->SetHighlightText(QStringLiteral("alpha"));
    const QImage image = m.Render();
    EXPECT_GT(CountNear(image, m.Cells(0, 4, 0), 0xFF008000, 10), 20);
    EXPECT_GT(CountNear(image, m.Cells(11, 15, 0), 0xFF008000, 10), 20);
    EXPECT_EQ(CountNear(image, m.Cells(6, 9, 0), 0xFF008000, 10), 0);
}

TEST(MemoPaint, ACommentOverManyLinesColoursTheViewFromAnyStart)
{
    TPaintedMemo m;
    QStringList lines;
    for (int i = 0; i < 60; ++i)
        lines += i == 3 ? QStringLiteral("x := 1; { opened") : i == 40 ? QStringLiteral("closed }") : QStringLiteral("begin end");
    m.SetLines(lines);
    m.Memo->SetTopLine(10);
    QImage image = m.Render();
    // Line 20 is visible row 10: comment colour, no keyword colour.
    EXPECT_GT(CountNear(image, m.Cells(0, 8, 10), 0xFF000080), 0);
    EXPECT_EQ(CountNear(image, m.Cells(0, 8, 10), 0xFF1E90FF), 0);

    // Closing the comment above the view recolours the visible lines at the next paint.
    QString line3 = m.Memo->Lines()->Get(3);
    m.Memo->Lines()->Put(3, QStringLiteral("x := 1;"));
    image = m.Render();
    EXPECT_GT(CountNear(image, m.Cells(0, 4, 10), 0xFF1E90FF), 0);
    // And typing an opener on line 2 turns them into comment again.
    m.Memo->SetCursor(0, 2);
    m.Memo->InsertChar(u'{');
    image = m.Render();
    EXPECT_EQ(CountNear(image, m.Cells(0, 8, 10), 0xFF1E90FF), 0);
    EXPECT_GT(CountNear(image, m.Cells(0, 8, 10), 0xFF000080), 0);
}

TEST(MemoPaint, GutterNumbersEveryFifthLineAndTheCaretsLine)
{
    TPaintedMemo m;
    m.SetLines(QStringList(20, QStringLiteral("x")));
    m.Memo->Gutter()->SetLineNumberAt(5);
    m.Memo->SetCursor(0, 7);
    const QImage image = m.Render();
    const double h = m.Memo->CellSize().H;
    for (int row = 0; row < 16; ++row) {
        const int number = row + 1;
        const bool numbered = number % 5 == 0 || row == 7;
        // Digits stand right of the two leading spaces; ticks at 2 to 5 units from the row's left.
        const QRectF digits(9, row * h + 2, 24, h - 4), tick(3, row * h + 2, 6, h - 4);
        if (numbered) {
            EXPECT_LT(MinGrey(image, digits), 120) << "row " << row;
        } else {
            EXPECT_GT(MinGrey(image, digits), 200) << "row " << row;
            EXPECT_LT(MinGrey(image, tick), 215) << "row " << row;
        }
    }

    m.Memo->Gutter()->SetShowLeadingZeros(true);
    EXPECT_EQ(m.Memo->GetLineNumberText(7), QStringLiteral("  0007"));
    m.Memo->Gutter()->SetShowLeadingZeros(false);
    EXPECT_EQ(m.Memo->GetLineNumberText(7), QStringLiteral("  7"));
}
