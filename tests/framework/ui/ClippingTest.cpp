// Path data carried into the clipping library's polygon lists and back.
#include "Clipping.h"
#include "TestSupport.h"
#include <gtest/gtest.h>

namespace {

const TPathD kMarker{{1, 1}, {2, 2}};

TEST(ClippingConversions, PathDataFillsTheFirstPathAndLeavesTheOthers)
{
    // Short or missing path data: nothing changes, not even an empty list.
    TPathData tenChars;
    tenChars.SetData(QStringLiteral("M0,0 L9,9 "));
    ASSERT_EQ(tenChars.Data().size(), 10);
    TPathsD paths{kMarker};
    PathDataToPathsD(0, 0, &tenChars, paths, 1, false);
    PathDataToPathsD(0, 0, nullptr, paths, 1, false);
    EXPECT_EQ(paths, TPathsD{kMarker});
    TPathsD none;
    PathDataToPathsD(0, 0, &tenChars, none, 1, false);
    EXPECT_TRUE(none.isEmpty());

    // Two closed triangles, the first only: the source keeps just it, its points (offset) replace
    // the first path, the second path stays.
    TPathData triangles;
    triangles.SetData(QStringLiteral("M0,0 L10,0 L10,10 Z M20,20 L30,20 L30,30 Z"));
    paths = {kMarker, kMarker};
    PathDataToPathsD(5, 7, &triangles, paths, 1, true);
    EXPECT_EQ(triangles.Data(), QStringLiteral("M0,0 L10,0 L10,10 Z "));
    ASSERT_EQ(paths.size(), 2);
    EXPECT_EQ(paths[1], kMarker);
    ASSERT_GE(paths[0].size(), 3);
    EXPECT_EQ(paths[0][0], QPointF(5, 7));
    EXPECT_EQ(paths[0][1], QPointF(15, 7));
    EXPECT_EQ(paths[0][2], QPointF(15, 17));
    for (const QPointF &p : paths[0])
        EXPECT_LE(p.x(), 15) << "nothing of the second triangle";

    // An empty list gets its first entry.
    TPathData square;
    square.SetData(QStringLiteral("M0,0 L10,0 L10,10 L0,10 Z"));
    none.clear();
    PathDataToPathsD(0, 0, &square, none, 1, false);
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none[0].first(), QPointF(0, 0));
}

TEST(ClippingConversions, PathsBackToPathDataTakeTheFirstPathClosed)
{
    TPathData data;
    data.SetData(QStringLiteral("M1,1 L2,2 Z"));
    PathsDToPathData({{{0, 0}, {4, 0}, {4, 3}}, {{9, 9}, {8, 8}}}, &data);
    EXPECT_EQ(data.Data(), QStringLiteral("M0,0 L4,0 L4,3 Z "));
    // An empty first path (or none) leaves the data empty.
    PathsDToPathData({TPathD(), kMarker}, &data);
    EXPECT_TRUE(data.IsEmpty());
    data.SetData(QStringLiteral("M1,1 L2,2 Z"));
    PathsDToPathData({}, &data);
    EXPECT_TRUE(data.IsEmpty());
}

} // namespace
