// The chart value model: limits, sorting, searching, figures and the notices a collection sends.
#include "CXChart.h"
#include "CXChartValues.h"
#include <gtest/gtest.h>
#include <cmath>

namespace {

// A free collection of values with two numbers each (x in dimension 0, y the default).
class TTwoDimValues : public TCXChartValues
{
public:
    TTwoDimValues() : TCXChartValues(nullptr, TCollection::ItemClassOf<TCXChartValue>()) { SetDimensions(2, 1, 0); }
};

TCXChartValues *NewValues()
{
    return new TCXChartValues(nullptr, TCollection::ItemClassOf<TCXChartValue>());
}

QList<double> Numbers(const TCXChartValues &V, int Dim = 0)
{
    QList<double> out;
    for (TCXChartValue *v : V)
        out.append(v->GetValue(Dim));
    return out;
}

} // namespace

TEST(ChartValues, LimitDropsTheOldestAndReportsItFirst)
{
    std::unique_ptr<TCXChartValues> v(NewValues());
    v->SetLimit(2);
    QStringList log;
    v->OnNotify = [&](TCXChartValue *Item, TCollectionNotification Action) {
        log.append(QStringLiteral("%1:%2").arg(Item->GetValue(0)).arg(int(Action)));
    };
    v->Add(10);
    v->Add(20);
    log.clear();
    v->Add(30);
    EXPECT_EQ(Numbers(*v), (QList<double>{20, 30}));
    // The deleted value's deleting and extracting notices come before the new value's added one
    // (whose numbers are set after it joined).
    EXPECT_EQ(log, (QStringList{"10:2", "10:1", "0:0"}));
    EXPECT_EQ(v->VisibleCount(), 2);

    // Lowering the limit keeps the first values.
    std::unique_ptr<TCXChartValues> w(NewValues());
    for (int i = 0; i < 5; ++i)
        w->Add(i);
    w->SetLimit(3);
    EXPECT_EQ(Numbers(*w), (QList<double>{0, 1, 2}));
    w->SetLimit(-4);
    EXPECT_EQ(w->Limit(), 0);
}

TEST(ChartValues, ASlidingWindowKeepsItsFigures)
{
    // A capped trend drops its oldest value for every new one; its figures stay those of the
    // values it holds, whether asked after every value or after several, with extremes leaving
    // and numbers that are not finite kept out.
    TTwoDimValues v;
    v.SetSorted(true);
    v.SetLimit(50);
    for (int i = 0; i < 400; ++i) {
        const double y = i % 11 == 0 ? NAN : std::round(10 * std::sin(i * 0.3));
        v.Add(TCXChartValueTypeArray{double(i), y});
        if (i % 3 == 1)
            continue;
        for (int d = 0; d < 2; ++d) {
            double lo = INFINITY, hi = -INFINITY, sum = 0;
            for (double x : Numbers(v, d))
                if (std::isfinite(x)) {
                    lo = std::min(lo, x);
                    hi = std::max(hi, x);
                    sum += x;
                }
            if (!std::isfinite(lo))
                continue; // nothing to show yet
            ASSERT_EQ(v.MinValues(d), lo) << i << " " << d;
            ASSERT_EQ(v.MaxValues(d), hi) << i << " " << d;
            ASSERT_NEAR(v.Sums(d), sum, 1e-6) << i << " " << d;
        }
    }
    EXPECT_EQ(v.Count(), 50);
    EXPECT_EQ(v.Items(0)->GetValue(0), 350);
    EXPECT_EQ(v.Items(0)->Index(), 0);
    EXPECT_EQ(v.Items(49)->Index(), 49);
}

TEST(ChartValues, SortedAddsFollowTheSortOrder)
{
    for (TSortOrder order : {TSortOrder::soAscending, TSortOrder::soDescending}) {
        std::unique_ptr<TCXChartValues> v(NewValues());
        v->SetSorted(true);
        v->SetSortOrder(order);
        for (double x : {5, 1, 3, 4, 0})
            v->Add(x);
        const QList<double> asc{0, 1, 3, 4, 5}, desc{5, 4, 3, 1, 0};
        EXPECT_EQ(Numbers(*v), order == TSortOrder::soAscending ? asc : desc);

        // Changing a number moves its value into place.
        v->Items(0)->SetValue(0, 2);
        const QList<double> asc2{1, 2, 3, 4, 5}, desc2{4, 3, 2, 1, 0};
        EXPECT_EQ(Numbers(*v), order == TSortOrder::soAscending ? asc2 : desc2);

        // Sort orders an unsorted collection by its order, once.
        std::unique_ptr<TCXChartValues> u(NewValues());
        u->SetSortOrder(order);
        for (double x : {5, 1, 3})
            u->Add(x);
        EXPECT_EQ(Numbers(*u), (QList<double>{5, 1, 3}));
        u->Sort();
        EXPECT_TRUE(u->Sorted());
        EXPECT_EQ(Numbers(*u), order == TSortOrder::soAscending ? (QList<double>{1, 3, 5}) : (QList<double>{5, 3, 1}));
    }
}

TEST(ChartValues, SortDimensionSearchAndRange)
{
    TTwoDimValues v;
    v.SetSorted(true);
    v.Add({0, 9});
    v.Add({1, 5});
    v.Add({2, 7});
    v.SetSortByDimension(1);
    EXPECT_EQ(Numbers(v, 0), (QList<double>{1, 2, 0}));
    EXPECT_EQ(Numbers(v, 1), (QList<double>{5, 7, 9}));
    v.SetSortByDimension(7);
    EXPECT_EQ(v.SortByDimension(), 1);

    std::unique_ptr<TCXChartValues> s(NewValues());
    for (double x : {1, 3, 5})
        s->Add(x);
    EXPECT_EQ(s->FindClosest(4), -1); // not sorted
    s->SetSorted(true);
    EXPECT_EQ(s->FindClosest(3), 1);
    EXPECT_EQ(s->FindClosest(4), 2);
    EXPECT_EQ(s->FindClosest(9), 2);
    EXPECT_EQ(s->IndexOf(4, 0), 2);

    // An axis counting values (a dimension beyond the values) runs 0 .. Count - 1.
    EXPECT_EQ(s->GetAxisMaximum(1), 2);
    EXPECT_EQ(s->GetAxisMinimum(1), 0);
    EXPECT_EQ(s->GetAxisMaximum(0), 5);
}

TEST(ChartValues, FiguresSkipNumbersThatAreNotFiniteAndGrowInPlace)
{
    std::unique_ptr<TCXChartValues> v(NewValues());
    v->Add(4);
    v->Add(-6);
    EXPECT_EQ(v->MaxValue(), 4);
    EXPECT_EQ(v->MinValue(), -6);
    EXPECT_EQ(v->Sum(), -2);
    EXPECT_EQ(v->AbsSum(), 10);
    // Appended to fresh figures: the same numbers as a full pass.
    v->Add(std::nan(""));
    v->Add(9);
    EXPECT_FALSE(v->NeedsMetaUpdate());
    EXPECT_EQ(v->MaxValue(), 9);
    EXPECT_EQ(v->Sum(), 7);
    v->Items(1)->SetValue(0, -1);
    EXPECT_TRUE(v->NeedsMetaUpdate());
    EXPECT_EQ(v->MinValue(), -1);
    EXPECT_EQ(v->AbsSum(), 14);
}

TEST(ChartValues, ValueTextsAndClamps)
{
    TTwoDimValues v;
    TCXChartValue *a = v.Add({1, 2.5}, QStringLiteral("A"));
    EXPECT_EQ(a->DisplayName(), "A (1.00, 2.50)");
    EXPECT_EQ(a->GetDefaultValue(), 2.5);
    a->SetOpacity(1.5);
    EXPECT_EQ(a->Opacity(), 1);
    a->SetScale(-2);
    EXPECT_EQ(a->Scale(), 0);
    EXPECT_TRUE(v.HasCaptions());

    // Hiding a value inside an update bracket counts, but reaches no chart until the bracket ends.
    v.BeginUpdate();
    a->SetVisible(false);
    EXPECT_EQ(v.VisibleCount(), 0);
    v.EndUpdate();
    v.Delete(0);
    EXPECT_EQ(v.VisibleCount(), 0);
}

TEST(ChartValues, NewValuesTakeColoursFromTheSharedIndex)
{
    ResetDefaultColorIndex();
    std::unique_ptr<TCXChartValues> v(NewValues());
    const TColorList &colors = ColorSchemeColors(TCXColorScheme::csDefaultColors);
    EXPECT_EQ(v->Add(1)->Color(), colors[0]);
    // An explicit colour still moves the index on.
    EXPECT_EQ(v->Add(2, QString(), 0xFF123456)->Color(), 0xFF123456);
    EXPECT_EQ(v->Add(3)->Color(), colors[2]);
}

TEST(ChartList, CountsVisibleChartsAndFindsGroupMembers)
{
    TCXChart a, b, c;
    TCXChartList list;
    list.Add(&a);
    list.Add(&b);
    EXPECT_EQ(list.AddOne(&a), 0);
    list.Add(&c);
    b.SetVisible(false);
    EXPECT_EQ(list.NumVisible(), 2);
    EXPECT_EQ(list.ActiveChart(), &a);
    EXPECT_EQ(list.FindGroupPrevious(&c), &a);
    c.SetGroup(1);
    EXPECT_EQ(list.FindGroupPrevious(&c), nullptr);
    int n = 0;
    for (TCXCustomChart *chart : list)
        n += chart ? 1 : 0;
    EXPECT_EQ(n, 3);
}
