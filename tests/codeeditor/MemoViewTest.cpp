// The memo's default style, its view geometry, streaming and lifetime.
#include "ComponentReader.h"
#include "ComponentWriter.h"
#include "Label.h"
#include "Layout.h"
#include "MemoTestSupport.h"
#include "RegistryRoundTrip.h"
#include "Shapes.h"
#include "StyleBook.h"
#include "TestSupport.h"
#include "WaitUntil.h"
#include "XMemoSyntaxes.h"

#include <gtest/gtest.h>
#include <QPointer>

namespace {

// StyleResourceLoaded is overridden only to count its calls before passing them on, so a test can
// tell whether the memo took its style from the resource or from elsewhere.
class TCountingMemo : public TXSynMemo
{
public:
    using TXSynMemo::TXSynMemo;
    int Loaded = 0;

protected:
    void StyleResourceLoaded(TControl *StyleObject) override
    {
        // The base call must stay: without it the memo would be counted as loaded but the base
        // class would never handle its style object.
        ++Loaded;
        TXSynMemo::StyleResourceLoaded(StyleObject);
    }
};

} // namespace

TEST(MemoStyle, TheDefaultStyleComesFromTheResourceUnlessTheStyleBookHasOne)
{
    // This memo has no style lookup name, so the widths, colours and sample objects checked below
    // are those of the resource.
    TMemoOnForm m;
    ASSERT_NE(m.Memo->GetGutter(), nullptr);
    EXPECT_EQ(m.Memo->GetGutterWidth(), 40);
    ASSERT_NE(m.Memo->GetVScroll(), nullptr);
    EXPECT_EQ(int(m.Memo->GetVScroll()->Width()), 18);
    EXPECT_EQ(m.Memo->GetHorzScrollHeight(), 18);
    EXPECT_EQ(m.Memo->GetActiveLineTextColor(), 0xFFFFFF00u);
    EXPECT_EQ(m.Memo->SelectionTextColor(), 0xFFFFFFFFu);
    EXPECT_EQ(m.Memo->GetBkgColor(), 0xFFFFFFFFu);
    ASSERT_NE(m.Memo->GetBreakPointBitmap(), nullptr);
    EXPECT_EQ(m.Memo->GetBreakPointBitmap()->Width(), 14);
    ASSERT_NE(m.Memo->GetAutoCompletionFont(), nullptr);
    EXPECT_EQ(m.Memo->GetAutoCompletionFont()->Text(), QStringLiteral("Sample"));
    m.Memo->SetBreakPointBackGroundColor(0xFF112233);
    EXPECT_EQ(m.Memo->BreakPointBackGroundColor(), 0xFF112233u);

    // A style from the style book wins; the resource is not read.
    TStyleBook::Default()->AddStyle(QStringLiteral("bookmemostyle"), [] {
        auto *root = new TLayout;
        auto *gutter = new TRectangle;
        gutter->SetStyleName(QStringLiteral("gutter"));
        gutter->SetWidth(25);
        gutter->SetParent(root);
        return root;
    });
    TForm form;
    auto *memo = new TCountingMemo(nullptr);
    // The name must match the key passed to AddStyle above; that is what leads the memo to the
    // layout with the 25 wide gutter.
    memo->SetStyleLookup(QStringLiteral("bookmemostyle"));
    memo->SetParent(&form);
    EXPECT_EQ(memo->GetGutterWidth(), 25);
    EXPECT_EQ(memo->Loaded, 0);
    // The book style holds a gutter and nothing else. The colour stays 0 instead of the resource's
    // 0xFFFFFF00, which shows that gaps in a book style are not filled from the resource.
    EXPECT_EQ(memo->GetActiveLineTextColor(), 0u);
    // The counter-check: the same class without a lookup name loads the resource exactly once, so
    // the 0 above is not just a counter that never moves.
    auto *fromResource = new TCountingMemo(nullptr);
    fromResource->SetParent(&form);
    EXPECT_EQ(fromResource->Loaded, 1);
}

TEST(MemoView, CellsRowsAndTheTopLine)
{
    TMemoOnForm m(640, 400);
    const TXCellSize cell = m.Memo->CellSize();
    const QFontMetricsF metrics(QFont(QStringLiteral("DejaVu Sans Mono"), -1));
    EXPECT_GT(cell.W, 5);
    const float h = cell.H;
    m.Memo->SetLineSpacing(5);
    // The height h was taken at the initial spacing. Going to 5 adds 3, so the initial spacing is
    // 2, and the next line puts it back because h is used again further down.
    EXPECT_FLOAT_EQ(m.Memo->CellSize().H, h + 3);
    m.Memo->SetLineSpacing(2);

    const TRectF text = m.Memo->GetTextRect();
    // The text starts one past the 40 wide gutter. On a 640 by 400 form the right edge gives up
    // the gutter and the vertical scroll bar, and the bottom gives up the 18 high horizontal bar:
    // 400 - 18 = 382.
    EXPECT_EQ(text.left(), 41);
    EXPECT_EQ(text.right(), 640 - 40 - m.Memo->GetVertScrollWidth());
    EXPECT_EQ(text.bottom(), 400 - 18);

    // Cells round halves to even: half a cell is column 0, a whole one column 1.
    const float w = m.Memo->CellSize().W;
    EXPECT_EQ(m.Memo->CellFromPos(w / 2, 0).X, 1);
    EXPECT_EQ(m.Memo->CellFromPos(0, 0).X, 0);
    // A position 2.4 rows down lies in the third row, whose index is 2.
    EXPECT_EQ(m.Memo->CellFromPos(0, h * 2.4f).Y, 2);

    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines += QStringLiteral("line %1").arg(i);
    m.SetLines(lines);
    const int rows = m.Memo->VisibleExtent(1);
    m.Memo->SetTopLine(1000);
    // The top line is limited so that half a page of text stays in view. With 20 visible rows, for
    // instance, asking for 1000 would give 100 - 10 = 90.
    EXPECT_EQ(m.Memo->TopLine(), 100 - rows / 2);
    m.Memo->SetTopLine(10);
    EXPECT_EQ(m.Memo->TopLine(), 10);
    // The caret is brought into view.
    m.Memo->SetCurY(80);
    EXPECT_GE(80, m.Memo->TopLine());
    EXPECT_LE(80, m.Memo->VisibleExtent(3));
    EXPECT_TRUE(m.Memo->GetVScroll()->Visible());
    EXPECT_EQ(int(m.Memo->GetVScroll()->Value()), m.Memo->TopLine());
    m.SetLines({"short"});
    // A single line fits the view, so the bar that a hundred lines made visible is hidden again.
    EXPECT_FALSE(m.Memo->GetVScroll()->Visible());
}

TEST(MemoStream, StoredSettingsRoundTrip)
{
    TMemoOnForm m;
    m.Memo->SetName(QStringLiteral("Memo1"));
    m.Memo->SetFontColor(0xFF000000);
    m.Memo->ActiveLineSettings()->SetActiveLineAtCursor(false);
    m.Memo->Gutter()->SetDigitCount(6);
    m.Memo->SetTabSize(2);
    m.SetLines({"begin", "end"});
    const QString text = ComponentToText(m.Memo);
    // Colours are written as unsigned decimal numbers: 0xFF000000 is 4278190080.
    EXPECT_TRUE(text.contains(QStringLiteral("FontColor = 4278190080"))) << text.toStdString();
    // RightMargin was never set here, and a property left at its default is not written.
    EXPECT_FALSE(text.contains(QStringLiteral("RightMargin"))) << text.toStdString();
    std::unique_ptr<TComponent> back(ComponentFromText(text));
    // The pointer only views the object that back owns; the cast also proves that the text
    // recreated the right class.
    auto *read = qobject_cast<TXSynMemo *>(back.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->FontColor(), 0xFF000000u);
    EXPECT_FALSE(read->ActiveLineSettings()->ActiveLineAtCursor());
    EXPECT_EQ(read->Gutter()->DigitCount(), 6);
    EXPECT_EQ(read->TabSize(), 2);
    EXPECT_EQ(read->Lines()->ToStringList(), (QStringList{"begin", "end"}));
}

TEST(MemoLifetime, FreeingTheMemoOrItsStylerLeavesNothingDangling)
{
    auto styler = std::make_unique<TXMemoPascalSyntax>();
    {
        // First order of destruction: the memo dies at the end of this block while the styler it
        // refers to lives on.
        TMemoOnForm m;
        m.Memo->SetSyntaxStyles(styler.get());
        m.Memo->SetCurToCurrentXY();
        // The memo goes before its timer fires.
    }
    TMemoOnForm m;
    {
        // Second order: the styler dies first, and the memo must have dropped its pointer by the
        // time the block ends.
        TXMemoSQLSyntax sql;
        m.Memo->SetSyntaxStyles(&sql);
    }
    EXPECT_EQ(m.Memo->SyntaxStyles(), nullptr);
    m.Memo->SetSyntaxStyles(styler.get());
    m.SetLines({"abc"});
    m.Memo->SetCurX(2);
    m.Memo->SetCurToCurrentXY();
    // Focus and caret arrive through the event loop, so both are waited for. The styler is then
    // destroyed under a memo that is focused and showing its caret, not an idle one.
    EXPECT_TRUE(WaitUntil([&] { return m.Memo->IsFocused(); }));
    EXPECT_TRUE(WaitUntil([&] { return m.Memo->CaretShown(); }));
    styler.reset();
    EXPECT_EQ(m.Memo->SyntaxStyles(), nullptr);
}

TEST(MemoStream, EveryCodeEditorClassKeepsItsValuesAndHoldsItsDefaults)
{
    const QStringList faults = RegistryRoundTrip::Faults(false);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}
