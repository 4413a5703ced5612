// The memo's settings objects and its completion list box.
#include "MemoTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

// Checks the gutter settings on their own, without a memo, by counting change notifications, then
// the width a completion list box computes for its entries.
TEST(MemoSettings, GutterNotifiesOnRealChangesOnly)
{
    TXMemoGutter gutter;
    int changes = 0;
    gutter.OnChange = [&](TXMemoGutter *) { ++changes; };
    // 0 and -3 are raised to 1, and 1 and 4 are the values already held, so none of these calls
    // notifies.
    gutter.SetLineNumberAt(0);
    gutter.SetLineNumberAt(-3);
    gutter.SetDigitCount(4);
    EXPECT_EQ(gutter.LineNumberAt(), 1);
    EXPECT_EQ(changes, 0);
    gutter.Font()->SetSize(30);
    EXPECT_EQ(changes, 1);

    TXMemoGutter other;
    other.Font()->SetSize(11);
    other.SetDigitCount(7);
    other.SetNumberSuffix(QStringLiteral(":"));
    gutter.Assign(&other);
    // Assign changes several settings but notifies once. Settings of another class change nothing.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(gutter.DigitCount(), 7);
    EXPECT_EQ(gutter.NumberSuffix(), QStringLiteral(":"));
    TXMemoActiveLineSettings foreign;
    gutter.Assign(&foreign);
    EXPECT_EQ(gutter.DigitCount(), 7);

    // The right and bottom edges count as inside.
    EXPECT_TRUE(PointInsideRect({10, 20}, QRectF(0, 0, 10, 20)));
    EXPECT_FALSE(PointInsideRect({10.5, 20}, QRectF(0, 0, 10, 20)));
}

TEST(MemoSettings, CompletionListBoxMeasuresItsWidestEntry)
{
    TMemoOnForm m;
    auto *box = new TXMemoComboListBox(nullptr);
    box->SetParent(m.Form.get());
    box->SetBounds(0, 0, 120, 100);
    EXPECT_EQ(box->AutoAdaptWidth(), 0);
    box->SetItems({"a", "b"});
    const double narrow = box->AutoAdaptWidth();
    box->SetItems({"a", "a much longer completion entry"});
    const double wide = box->AutoAdaptWidth();
    EXPECT_GT(narrow, 0);
    // Text widths depend on the font, so only the difference is checked.
    EXPECT_GT(wide, narrow + 50);
}
