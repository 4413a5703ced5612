/*
 * Checks that designer services are present only while an object that installs them lives, and
 * that nested ones hand back to the one before.
 */
#include "DesignerServices.h"
#include "FakeDesignerServices.h"

#include <gtest/gtest.h>

TEST(DesignerServices, AbsentUnlessInstalledAndRestoredAfterwards)
{
    ASSERT_EQ(DesignerServices(), nullptr) << "the runner has no designer windows";
    {
        // The inner fake goes first and restores the outer one, which in turn restores null.
        TFakeDesignerServices outer;
        {
            TFakeDesignerServices inner;
            EXPECT_EQ(DesignerServices(), &inner);
        }
        EXPECT_EQ(DesignerServices(), &outer);
        // An operation the services do not answer gives nothing, and is still recorded.
        TObjectListRequest request;
        request.IOFilter = QStringLiteral(".IO.I.");
        EXPECT_FALSE(outer.ObjectList(request).has_value());
        ASSERT_EQ(outer.ObjectLists.Requests.size(), 1);
        EXPECT_EQ(outer.ObjectLists.Requests[0].IOFilter, QStringLiteral(".IO.I."));
    }
    EXPECT_EQ(DesignerServices(), nullptr);
    // The plain base class answers each of these requests with no value.
    TDesignerServices bare;
    EXPECT_FALSE(bare.SelectInList({}).has_value());
    EXPECT_FALSE(bare.RegistersList({}).has_value());
}
