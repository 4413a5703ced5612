// The scope's model on the UI thread: geometry, settings and their clamps, channels fed by tag
// writes and advanced by Update, the scroll wrap, and the flat memory of fast-fed channels.
#include "FormatSettings.h"
#include "PublishedMethod.h"
#include "ScopeBase.h"
#include "XScope.h"
#include "XScopeTag.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// A scope with Count tags inside, prepared for a run with sampling off (driven by Update).
struct DrivenScope
{
    explicit DrivenScope(int Count)
    {
        for (int k = 0; k < Count; ++k) {
            auto *tag = new TXScopeTag(scope.get());
            tag->SetParent(scope.get());
            tags.push_back(tag);
        }
        scope->IRInitialize();
    }
    TSerieArray Serie(int Channel) const { return scope->Channels()->GetItem(Channel)->Serie(); }

    std::unique_ptr<TXScope> scope = std::make_unique<TXScope>();
    std::vector<TXScopeTag *> tags;
};

TEST(ScopeModel, ANewScopeHasItsSizePlotAndScale)
{
    TXScope scope;
    EXPECT_EQ(scope.Width(), 450);
    EXPECT_EQ(scope.Height(), 301);
    EXPECT_EQ(scope.Delay(), 10);
    EXPECT_EQ(scope.Frequency(), 10);
    EXPECT_EQ(scope.Direction(), TScopeScrollDirection::sdLeftToRight);
    EXPECT_EQ(scope.Fill()->Color(), 0xFF000000u);
    EXPECT_EQ(scope.Stroke()->Color(), 0xFFF5F5F5u);
    EXPECT_EQ(scope.Stroke()->Thickness(), 1);

    EXPECT_EQ(scope.GetPlotRect(), TRectF(QPointF(49, 9), QPointF(444, 270)));
    EXPECT_EQ(scope.GetPointsCount(), 40); // 39.5 rounds to the even 40
    EXPECT_EQ(scope.PointsCount(), QVariant(40));
    EXPECT_FLOAT_EQ(scope.GetGridStep(), 52.2f);
    EXPECT_FLOAT_EQ(scope.GetPlotValue(100), 9);
    EXPECT_FLOAT_EQ(scope.GetPlotValue(0), 270);
    EXPECT_FLOAT_EQ(scope.GetBaseLineY(), 270);

    // Without the Y axis the plot spans the width; without the X axis it ends 10 above the bottom.
    scope.YAxis()->SetVisible(false);
    EXPECT_EQ(scope.GetPlotRect(), TRectF(QPointF(-1, 9), QPointF(449, 270)));
    scope.XAxis()->SetVisible(false);
    EXPECT_EQ(scope.GetPlotRect().bottom(), 301 - 10 - 1);
    scope.YAxis()->SetVisible(true);
    scope.YAxis()->SetPosition(TYAxisPosition::ypRight);
    EXPECT_EQ(scope.GetPlotRect(), TRectF(QPointF(4, 9), QPointF(399, 290)));
}

TEST(ScopeModel, SettersClampAndTheRangeKeepsMinBelowMax)
{
    TXScope scope;
    struct Case
    {
        const char *What;
        std::function<double()> Set;
        double Expected;
    };
    const Case cases[] = {
        {"Delay 3", [&] { scope.SetDelay(3); return scope.Delay(); }, 5},
        {"Delay 7", [&] { scope.SetDelay(7); return scope.Delay(); }, 7},
        {"Frequency 2", [&] { scope.SetFrequency(2); return scope.Frequency(); }, 3},
        {"Frequency 25", [&] { scope.SetFrequency(25); return scope.Frequency(); }, 20},
        {"ChnShadowLineOffset 0.5", [&] { scope.SetChnShadowLineOffset(0.5); return scope.ChnShadowLineOffset(); }, 1},
        {"XAxis.Size 10", [&] { scope.XAxis()->SetSize(10); return scope.XAxis()->Size(); }, 30},
        {"XAxis.DivisionThickness 1", [&] { scope.XAxis()->SetDivisionThickness(1); return scope.XAxis()->DivisionThickness(); }, 2},
        {"YAxis.DivisionSize 9", [&] { scope.YAxis()->SetDivisionSize(9); return scope.YAxis()->DivisionSize(); }, 5},
        {"YAxis.SubDivisionSize 7", [&] { scope.YAxis()->SetSubDivisionSize(7); return scope.YAxis()->SubDivisionSize(); }, 3},
        {"YAxis.Divisions 0", [&] { scope.YAxis()->SetDivisions(0); return scope.YAxis()->Divisions(); }, 1},
        {"YAxis.DivisionThickness 0", [&] { scope.YAxis()->SetDivisionThickness(0); return scope.YAxis()->DivisionThickness(); }, 2},
    };
    // A new Y axis starts above what any write keeps.
    EXPECT_EQ(TYAxis(nullptr).DivisionSize(), 10);
    EXPECT_EQ(TYAxis(nullptr).SubDivisionSize(), 7);
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(c.Set(), c.Expected) << c.What;

    scope.SetMinValue(60);
    scope.SetMaxValue(50); // not above MinValue: refused
    EXPECT_EQ(scope.MinValue(), 60);
    EXPECT_EQ(scope.MaxValue(), 100);
    scope.SetMinValue(100); // not below MaxValue: refused
    EXPECT_EQ(scope.MinValue(), 60);

    // Writing an axis object copies its settings.
    TXAxis other(nullptr);
    other.SetDivisionColor(0xFF123456);
    other.SetSize(44);
    scope.SetXAxis(&other);
    EXPECT_EQ(scope.XAxis()->DivisionColor(), 0xFF123456u);
    EXPECT_EQ(scope.XAxis()->Size(), 44);
    EXPECT_NE(scope.XAxis(), &other);
}

TEST(ScopeModel, TagWritesAppendAndUpdateAdvancesOneStep)
{
    DrivenScope s(3);
    ASSERT_EQ(s.scope->Channels()->Count(), 3);
    EXPECT_EQ(s.tags[2]->ScopeChannel()->ChannelIndex(), 2);

    // The first write of a channel starts its trace from 0.
    s.tags[0]->SetValue(5);
    EXPECT_EQ(s.Serie(0), (TSerieArray{0, 5}));
    s.tags[0]->SetValue(QStringLiteral("6"));
    s.scope->Update();
    EXPECT_EQ(s.Serie(0), (TSerieArray{0, 5, 6}));
    EXPECT_FLOAT_EQ(s.scope->GridOffset(), -10);
    EXPECT_EQ(s.Serie(1), TSerieArray{});

    // Logic and event commands reach the methods by name.
    s.tags[1]->SetValue(8);
    InvokePublishedMethod(s.scope.get(), QStringLiteral("Update"));
    EXPECT_FLOAT_EQ(s.scope->GridOffset(), -20);
    EXPECT_EQ(InvokePublishedMethod(s.scope.get(), QStringLiteral("PointsCount")).toInt(), 40);
    InvokePublishedMethod(s.scope.get(), QStringLiteral("Clear"));
    EXPECT_EQ(s.Serie(1), TSerieArray{});
    s.tags[0]->SetValue(5);
    s.tags[0]->SetValue(6);

    // Channel indexes are clamped into the channels.
    s.scope->UpdateData(7, 70);
    s.scope->UpdateData(-1, -10);
    EXPECT_EQ(s.Serie(2), (TSerieArray{0, 70}));
    EXPECT_EQ(s.Serie(0), (TSerieArray{0, 5, 6, -10}));

    // A second prepare starts again from one channel per tag.
    s.scope->IRInitialize();
    EXPECT_EQ(s.scope->Channels()->Count(), 3);
    EXPECT_EQ(s.Serie(0), TSerieArray{});
}

TEST(ScopeModel, TagValuesReadAsNumbersWhateverTheLocale)
{
    const TFormatSettings saved = FormatSettings();
    TFormatSettings comma = saved;
    comma.DecimalSeparator = QLatin1Char(',');
    SetFormatSettings(comma);
    DrivenScope s(1);
    TXScopeTag *tag = s.tags[0];
    tag->SetValue(QStringLiteral("12.5"));
    EXPECT_EQ(tag->Value(), QVariant(12.5));
    tag->SetValue(QStringLiteral("no number"));
    EXPECT_EQ(tag->Value(), QVariant(12.5));
    tag->IRSetLinkToValue(3);
    EXPECT_EQ(tag->Value().typeId(), QMetaType::Double);
    EXPECT_EQ(tag->IRGetLinkToValue(), QVariant(3.0));
    EXPECT_EQ(s.Serie(0), (TSerieArray{0, 12.5f, 3}));
    SetFormatSettings(saved);

    // With sampling on, a write only keeps the value; a step takes the latest one. (Designing,
    // ScopeStart starts no thread: the steps are this test's own.)
    s.scope->SetState(TComponentStateFlag::csDesigning);
    s.scope->SetScopeStart(true);
    ASSERT_EQ(s.scope->ReciveThread(), nullptr);
    tag->SetValue(1);
    tag->SetValue(2);
    tag->SetValue(7);
    EXPECT_EQ(s.Serie(0), (TSerieArray{0, 12.5f, 3}));
    s.scope->SampleStep();
    EXPECT_EQ(s.Serie(0), (TSerieArray{0, 12.5f, 3, 7}));
}

TEST(ScopeModel, AChannelFedFasterThanTheChartAdvancesStaysFlat)
{
    DrivenScope s(1);
    const int capacity = 395 / 10 + 2; // floor(W / F) + 2
    EXPECT_EQ(s.scope->SerieCapacity(), capacity);
    s.scope->Update();
    for (int k = 1; k <= 10000; ++k)
        s.tags[0]->SetValue(k);
    TSerieArray serie = s.Serie(0);
    ASSERT_EQ(int(serie.size()), capacity);
    EXPECT_EQ(serie.back(), 10000); // the newest are kept
    EXPECT_EQ(serie.front(), 10000 - capacity + 1);
    // Each step trims one more sample while the series is longer than W / F + 1.
    s.scope->Update();
    EXPECT_EQ(int(s.Serie(0).size()), capacity - 1);
    s.scope->Update();
    EXPECT_EQ(int(s.Serie(0).size()), capacity - 1);
}

TEST(ScopeModel, TheScrollWrapsAtThePlotWidthInBothDirections)
{
    struct Case
    {
        TScopeScrollDirection Direction;
        float Offset, ExtraOffset;
    };
    // W 395, F 10, grid step 52.2 (rounded 52): 395 mod 52 = 31.
    const Case cases[] = {{TScopeScrollDirection::sdLeftToRight, 52 - 31, -395 - 10},
                          {TScopeScrollDirection::sdRightToLeft, -(52 - 31), 395}};
    for (const Case &c : cases) {
        DrivenScope s(1);
        s.scope->SetDirection(c.Direction);
        for (int k = 0; k < 39; ++k)
            s.scope->Update();
        EXPECT_FLOAT_EQ(s.scope->GridExtraOffset(), 0);
        EXPECT_FLOAT_EQ(std::abs(s.scope->GridOffset()), 390);
        s.scope->Update();
        EXPECT_FLOAT_EQ(s.scope->GridOffset(), c.Offset);
        EXPECT_FLOAT_EQ(s.scope->GridExtraOffset(), c.ExtraOffset);

        // Clear empties the channels and puts the scroll back.
        s.tags[0]->SetValue(4);
        s.scope->Clear();
        EXPECT_EQ(s.Serie(0), TSerieArray{});
        EXPECT_FLOAT_EQ(s.scope->GridOffset(), 0);
        EXPECT_FLOAT_EQ(s.scope->GridExtraOffset(), 0);
    }

    // A grid step that rounds to 0 wraps with a step of 1.
    DrivenScope tiny(1);
    tiny.scope->YAxis()->SetDivisions(1000);
    for (int k = 0; k < 40; ++k)
        tiny.scope->Update();
    EXPECT_FLOAT_EQ(tiny.scope->GridOffset(), 1 - 395 % 1);
}

TEST(ScopeModel, ARangeChangeClearsTheChannels)
{
    DrivenScope s(1);
    s.tags[0]->SetValue(30);
    s.scope->Update();
    s.scope->SetMinValue(-10);
    EXPECT_EQ(s.scope->MinValue(), -10);
    EXPECT_EQ(s.Serie(0), TSerieArray{});
    EXPECT_FLOAT_EQ(s.scope->GridOffset(), 0);
}

} // namespace
