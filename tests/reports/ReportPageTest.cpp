// Report geometry and the order of a page's bands.
#include "TestSupport.h"
#include "Position.h"
#include "XEventCommad.h"
#include "XReportBands.h"
#include "XReportPage.h"
#include "XScheme.h"

#include <gtest/gtest.h>

namespace {

// A value is rounded to whole millimetres before it becomes points at 72 / 25.4 per millimetre.
// 0.25 cm is 2.5 mm and counts as 2 mm, giving 5.6693, while 3.5 mm counts as 4 mm, giving
// 11.3386: halves go to the even neighbour.
TEST(ReportPage, UnitsConvertThroughWholeMillimetres)
{
    struct Case
    {
        float Value;
        TXMesaureUnit Unit;
        float Points;
    } cases[] = {{21, TXMesaureUnit::CM, 595.2756f},  {29.7f, TXMesaureUnit::CM, 841.8898f},
                 {0.25f, TXMesaureUnit::CM, 5.6693f}, {2.5f, TXMesaureUnit::MM, 5.6693f},
                 {3.5f, TXMesaureUnit::MM, 11.3386f}, {0, TXMesaureUnit::MM, 0}};
    for (const Case &c : cases)
        EXPECT_NEAR(TReportBaseFrame::UnitToPixel(c.Value, c.Unit), c.Points, 1e-3) << c.Value;
}

// Changing the unit rewrites the numbers and keeps the size, so 21 by 29.7 cm with margins of 1
// becomes 210 by 297 mm with margins of 10, and back again.
TEST(ReportPage, UnitAndOrientationChangesKeepThePaper)
{
    TXScheme scheme;
    auto *page = new TXReportPage(&scheme);
    page->SetParent(&scheme);
    EXPECT_NEAR(page->GetWidthPixel(), 595.2756, 1e-3);
    EXPECT_NEAR(page->GetBottomY(), 813.5433, 1e-3); // 287 mm
    page->SetPaperUnit(TXMesaureUnit::MM);
    EXPECT_FLOAT_EQ(page->PaperWidth(), 210);
    EXPECT_FLOAT_EQ(page->PaperHeight(), 297);
    EXPECT_DOUBLE_EQ(page->PaperMargins()->Left(), 10);
    EXPECT_DOUBLE_EQ(page->PaperMargins()->Bottom(), 10);
    EXPECT_NEAR(page->GetTopX(), 28.3465, 1e-3);
    page->SetPaperUnit(TXMesaureUnit::CM);
    EXPECT_NEAR(page->PaperWidth(), 21, 1e-5);
    EXPECT_NEAR(page->PaperHeight(), 29.7, 1e-5);
    EXPECT_NEAR(page->PaperMargins()->Top(), 1, 1e-6);

    page->SetPaperOrientation(TXPaperOrientation::poHorizontal);
    EXPECT_NEAR(page->PaperWidth(), 29.7, 1e-5);
    page->SetPaperOrientation(TXPaperOrientation::poHorizontal);
    EXPECT_NEAR(page->PaperWidth(), 29.7, 1e-5) << "the same orientation swaps nothing";
    page->SetPaperOrientation(TXPaperOrientation::poVertical);
    EXPECT_NEAR(page->PaperWidth(), 21, 1e-5);
    EXPECT_NEAR(page->PaperHeight(), 29.7, 1e-5);

    // A design page keeps its padding on the margins; a preview page does not.
    page->PaperMargins()->SetLeft(2);
    EXPECT_NEAR(page->Padding()->Left(), 56.6929, 1e-3);
    EXPECT_NEAR(page->Padding()->Top(), 28.3465, 1e-3);
    EXPECT_NEAR(page->Padding()->Right(), 28.3465, 1e-3);
    page->SetIsPreview(false);
    // The padding stays at the value for 2 cm; 3 cm would give 85.0394.
    page->PaperMargins()->SetLeft(3);
    EXPECT_NEAR(page->Padding()->Left(), 56.6929, 1e-3);
}

TEST(ReportPage, BandsSortIntoTheirSlotsAndRemovedBandsAreForgotten)
{
    TXScheme scheme;
    auto *page = new TXReportPage(&scheme);
    page->SetParent(&scheme);
    // Returns the object it was given, so a caller can keep the band. The cast for the footer
    // below holds because that same call creates a TXPageFooter.
    auto add = [&](TFmxObject *obj, const char *name) {
        obj->SetName(QString::fromLatin1(name));
        obj->SetParent(page);
        return obj;
    };
    // The objects are added out of their final order, so the sort has something to move.
    add(new TXReportDataBand(&scheme), "DataBand1");
    add(new TXEventCommad(&scheme), "EventCommad1");
    add(new TXReportHeader(&scheme), "ReportHeader1");
    auto *footer = static_cast<TXPageFooter *>(add(new TXPageFooter(&scheme), "PageFooter1"));
    auto order = [&] {
        QStringList names;
        // Children without a name are passed over, so the order is compared for the named objects
        // alone.
        for (TFmxObject *child : page->ChildList())
            if (!child->Name().isEmpty())
                names << child->Name();
        return names;
    };
    const QStringList expected{"ReportHeader1", "EventCommad1", "DataBand1", "PageFooter1"};
    page->SortOrderPosition();
    EXPECT_EQ(order(), expected);
    // Sorting a sorted page must change nothing.
    page->SortOrderPosition();
    EXPECT_EQ(order(), expected);

    EXPECT_EQ(page->PageFooter(), footer);
    EXPECT_NE(page->ReportHeader(), nullptr);
    // The page must follow its footer when it leaves, returns and is destroyed. A stale pointer
    // would be met by the SortOrderPosition call after the delete.
    footer->SetParent(&scheme);
    EXPECT_EQ(page->PageFooter(), nullptr) << "a band moved away";
    footer->SetParent(page);
    EXPECT_EQ(page->PageFooter(), footer);
    delete footer;
    EXPECT_EQ(page->PageFooter(), nullptr) << "a band destroyed";
    page->SortOrderPosition();
    EXPECT_EQ(order(), QStringList({"ReportHeader1", "EventCommad1", "DataBand1"}));
}

} // namespace
