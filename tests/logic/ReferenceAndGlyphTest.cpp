// Property references, object references and the glyph elements.
#include "LogicFixtures.h"
#include "PathData.h"
#include "PathShape.h"
#include "Text.h"
#include "Variants.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// gtest builds a fresh fixture for each test, so a link value or level written by one test is
// never seen by the next. The references point at the gauge; they are locals of the tests and go
// before it.
class ReferenceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gauge = std::make_unique<TTestGauge>();
        // The texts expected below begin with this name, as in "Gauge1 . Position.X".
        gauge->SetName(QStringLiteral("Gauge1"));
    }

    // A started reference to Gauge1.Name.
    std::unique_ptr<TXLangPropRef> Ref(const QString &Name)
    {
        auto ref = std::make_unique<TXLangPropRef>();
        ref->SetToObject(gauge.get());
        ref->SetPropertyName(Name);
        // Target and name are both in place before the initialisation, the order a reference meets
        // when a finished tree is started with StartRun.
        ref->IRInitialize();
        return ref;
    }

    std::unique_ptr<TTestGauge> gauge;
};

TEST_F(ReferenceFixture, ValueInAnyCaseIsTheLinkValue)
{
    gauge->IRSetLinkToValue(42);
    for (const char *name : {"Value", "value", "VALUE"}) {
        auto ref = Ref(QString::fromLatin1(name));
        EXPECT_EQ(ref->GetValue(), QVariant(42)) << name;
        ref->SetValue(7);
        EXPECT_EQ(gauge->LinkValue(), QVariant(7)) << name;
        // Puts back what SetValue(7) replaced: the next spelling reads 42 first, and the check
        // after the loop relies on it too.
        gauge->IRSetLinkToValue(42);
    }
    auto blank = Ref(QStringLiteral("Value ")); // an ordinary name that finds nothing
    EXPECT_EQ(blank->GetValue(), QVariant(QString()));
    // The write is dropped instead of falling back to the link value, which stays at the 42 left
    // by the last pass.
    blank->SetValue(1);
    EXPECT_EQ(gauge->LinkValue(), QVariant(42));
}

TEST_F(ReferenceFixture, DottedPathReachesTheSubObject)
{
    auto ref = Ref(QStringLiteral("Position.X"));
    ref->SetValue(12.5);
    EXPECT_DOUBLE_EQ(gauge->Position()->X(), 12.5);
    EXPECT_DOUBLE_EQ(ref->GetValue().toDouble(), 12.5);
    // Only the step from object to property gets blanks around its dot; dots inside the path stay
    // as written.
    EXPECT_EQ(ref->GetPrefixString(), QStringLiteral("Gauge1 . Position.X"));
}

TEST_F(ReferenceFixture, UnresolvedReferenceReadsEmptyAndShowsQuestionMarks)
{
    TXLangPropRef ref;
    // The labels are read before IRInitialize, so these placeholders come from the construction
    // alone.
    EXPECT_EQ(ref.ObjNameLabel()->Text(), QStringLiteral("?."));
    EXPECT_EQ(ref.ObjPropertyLabel()->Text(), QStringLiteral("V"));
    EXPECT_EQ(ref.GetPrefixString(), QStringLiteral("?"));
    ref.IRInitialize();
    EXPECT_EQ(ref.GetValue(), QVariant(QString()));
    EXPECT_TRUE(ref.CheckChange()); // the first check reports a change, also for an empty value
    EXPECT_FALSE(ref.CheckChange());
}

TEST_F(ReferenceFixture, CheckChangeFollowsTheText)
{
    auto ref = Ref(QStringLiteral("Level"));
    EXPECT_TRUE(ref->CheckChange());
    EXPECT_FALSE(ref->CheckChange());
    // The gauge starts with a level of 0, so writing 2 alters the text and the third check reports
    // a change again.
    gauge->SetLevel(2);
    EXPECT_TRUE(ref->CheckChange());
    EXPECT_EQ(ref->IDGetShortInfo(), QStringLiteral("Gauge1 . Level -O"));
}

TEST_F(ReferenceFixture, ObjectReferenceFindsTheSubObject)
{
    TXLangObjRef ref;
    ref.SetToObject(gauge.get());
    ref.SetPropertyName(QStringLiteral("Nothing.Fill"));
    ref.FindSubObject();
    EXPECT_EQ(ref.GetFindObject(), gauge->Fill()); // unknown parts are passed over
    // The short info shows the path as it was entered, with the part that was not found, and not
    // the path that led to the object.
    EXPECT_EQ(ref.IDGetShortInfo(), QStringLiteral("Gauge1.Nothing.Fill"));
}

TEST(LangGlyphs, SignsAndOutlines)
{
    TXLangLinkDir link;
    EXPECT_EQ(link.LinkDirection(), TXLinkDirection::ldLeftRight);
    EXPECT_EQ(link.GetPrefixString(), QStringLiteral(" <-> "));
    const QString twoWay = link.DirectionPath()->Data()->Data();
    link.SetVisible(false);
    link.SetLinkDirection(TXLinkDirection::ldRight); // a hidden glyph keeps its outline
    EXPECT_EQ(link.DirectionPath()->Data()->Data(), twoWay);
    EXPECT_EQ(link.GetPrefixString(), QStringLiteral(" -> "));
    // Shown again before the next change, so that ldLeft does redraw the outline; while hidden,
    // only the sign text followed the direction.
    link.SetVisible(true);
    link.SetLinkDirection(TXLinkDirection::ldLeft);
    EXPECT_NE(link.DirectionPath()->Data()->Data(), twoWay);
    EXPECT_EQ(link.GetPrefixString(), QStringLiteral(" <- "));

    EXPECT_EQ(TXLangEqualDir().GetPrefixString(), QStringLiteral(" = "));
    EXPECT_EQ(TXLangEqualLinkDir().GetPrefixString(), QStringLiteral(" <~ "));
    EXPECT_EQ(TXLangIFDir().GetPrefixString(), QStringLiteral(" If "));
    EXPECT_EQ(TXLangLoopDir().GetPrefixString(), QStringLiteral(" loop "));
    // The temporary glyph lives to the end of the full expression, so the path and data reached
    // through it are still valid here.
    EXPECT_FALSE(TXLangIFDir().DirectionPath()->Data()->IsEmpty());
}

TEST(LangGlyphs, RunStartHintOnlyInAVisibleRun)
{
    for (bool visible : {false, true}) {
        // A new glyph for each pass keeps a hint of one pass out of the other.
        TXLangEqualDir glyph;
        glyph.SetRunVisible(visible);
        glyph.IRAfterRun();
        EXPECT_EQ(glyph.Hint(), visible ? QStringLiteral(" = ") : QString()) << visible;
    }
}

} // namespace
