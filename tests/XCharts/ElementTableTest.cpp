// The id table's checked hand-out of drawable elements, with stand-in element classes.
#include "CXGenericsCollections.h"
#include <gtest/gtest.h>

namespace {

// The two stubs mirror the table's two template arguments: any element, and the drawable kind
// derived from it. A plain element can therefore be stored without being drawable.
class TXStubElement : public QObject
{
    Q_OBJECT
};

class TXStubGraphic : public TXStubElement
{
    Q_OBJECT
};

} // namespace

TEST(ElementTable, HandsOutDrawableElementsOnly)
{
    TCXElementTable<TXStubElement, TXStubGraphic> table;
    TXStubElement group;
    TXStubGraphic rect;
    table.Add(QStringLiteral("g1"), &group);
    table.Add(QStringLiteral("rect1"), &rect);

    TXStubGraphic *found = nullptr;
    EXPECT_TRUE(table.TryGetGraphicElement(QStringLiteral("rect1"), found));
    EXPECT_EQ(found, &rect);
    // Preset to a known pointer, so the miss is seen to leave the caller's variable alone.
    TXStubGraphic *untouched = &rect;
    EXPECT_FALSE(table.TryGetGraphicElement(QStringLiteral("none"), untouched));
    EXPECT_EQ(untouched, &rect);
    // A name that is present but not drawable throws, whereas a missing name merely returns false.
    EXPECT_THROW(table.TryGetGraphicElement(QStringLiteral("g1"), found), EInvalidCast);
    EXPECT_EQ(table.GetUniqueName(QStringLiteral("rect1"), QStringLiteral("Copy")), "rect1 Copy");
}

#include "ElementTableTest.moc"
