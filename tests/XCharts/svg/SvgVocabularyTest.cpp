// The SVG vocabulary: keyword tables, lookups and the small conversions around them.
#include "SVGTypes.h"
#include <QFontInfo>
#include <gtest/gtest.h>

// A lookup has no failure result: a name it does not know comes back as the table's ordinal-zero
// member, so callers test for that member instead of catching an error.
TEST(SvgVocabulary, LookupsAreExactAndGiveOrdinalZeroWhenUnknown)
{
    EXPECT_EQ(SVGElementTypeOfName(u"rect"), TSVGElementType::etRectangle);
    // Case counts, as XML names are case-sensitive: "rect" is found, while "Rect" and "RECT" end
    // at etNone just like a made-up name.
    EXPECT_EQ(SVGElementTypeOfName(u"Rect"), TSVGElementType::etNone);
    EXPECT_EQ(SVGElementTypeOfName(u"RECT"), TSVGElementType::etNone);
    EXPECT_EQ(SVGElementTypeOfName(u"set"), TSVGElementType::etAnimateSet);
    EXPECT_EQ(SVGElementTypeOfName(u"comment"), TSVGElementType::etComment);
    EXPECT_EQ(SVGElementTypeOfName(u"foreignObject"), TSVGElementType::etForeignObject);
    EXPECT_EQ(SVGElementTypeOfName(u""), TSVGElementType::etNone);

    EXPECT_EQ(SVGAlignOfName(u"none"), TSVGAlign::saNone);
    EXPECT_EQ(SVGAlignOfName(u"xMaxYMax"), TSVGAlign::saXMaxYMax);
    EXPECT_EQ(SVGPointerEventsOfName(u"none"), TSVGPointerEvents::peNone);
    EXPECT_EQ(SVGPointerEventsOfName(u"all"), TSVGPointerEvents::peAll);
    EXPECT_EQ(SVGFillRuleOfName(u"none"), TSVGFillRule::frNone);
    EXPECT_EQ(SVGFontWeightOfName(u"none"), TSVGFontWeight::fwNone);
    // The miscased "Bold" gives the same fwNone as the word "none" above, so the result alone does
    // not tell a caller which of the two was read.
    EXPECT_EQ(SVGFontWeightOfName(u"Bold"), TSVGFontWeight::fwNone);
    EXPECT_EQ(SVGFontWeightOfName(u"bold"), TSVGFontWeight::fwBold);
    EXPECT_EQ(SVGFontWeightOfName(u"900"), TSVGFontWeight::fw900);
    // The same keyword stands in two tables with separate enums, so each attribute needs its own
    // lookup.
    EXPECT_EQ(SVGAlignmentBaselineOfName(u"mathematical"), TSVGAlignmentBaseline::abMathematical);
    EXPECT_EQ(SVGDominantBaselineOfName(u"mathematical"), TSVGDominantBaseline::dbMathematical);
    EXPECT_EQ(SVGStylePropertyOfName(u"stroke-dashoffset"), TSVGStyleProperty::ipStrokeDashOffset);
    EXPECT_EQ(SVGStylePropertyOfName(u"Stroke-Dashoffset"), TSVGStyleProperty::ipNone);
    EXPECT_EQ(SVGStylePropertyOfName(u"writing-mode"), TSVGStyleProperty::ipWritingMode);
    EXPECT_EQ(SVGSelectorTokenTypeOfName(u"~="), TSVGSelectorTokenType::sttContainsWord);
    EXPECT_EQ(SVGCursorOfName(u"pointer"), TSVGCursor::scrPointer);
    EXPECT_EQ(SVGFontAbsSizeOfName(u"xx-large"), TSVGFontAbsSize::FabXXLarge);
}

TEST(SvgVocabulary, MembersWriteTheirKeywords)
{
    // The mixed case has to survive writing, because the lookups are exact and would not find
    // "textpath" again.
    EXPECT_EQ(SVGElementTypeNames[TSVGElementType::etTextPath], QLatin1StringView("textPath"));
    // The none members of these tables are written as empty text, not as the word "none".
    EXPECT_EQ(SVGAlignmentBaselines[TSVGAlignmentBaseline::abNone], QLatin1StringView(""));
    EXPECT_EQ(SVGFontVariants[TSVGFontVariant::fvNone], QLatin1StringView(""));
    EXPECT_EQ(SVGUnitStrings[TSVGUnit::suPercent], QLatin1StringView("%"));
    EXPECT_EQ(SVGWritingModes[TSVGWritingMode::wmTopBottom_RightLeft], QLatin1StringView("tb-rl"));
    EXPECT_EQ(SVGStylePropertyName(TSVGStyleProperty::ipStrokeLineJoin), QLatin1StringView("stroke-linejoin"));
    EXPECT_EQ(DefaultSVGStylePropertyValue(TSVGStyleProperty::ipPointerEvents),
              QLatin1StringView("visiblePainted"));
    EXPECT_EQ(SVGVisibility(false), QLatin1StringView("hidden"));
    EXPECT_EQ(SVGEnableBackgrounds(true), QLatin1StringView("new"));
}

TEST(SvgVocabulary, InheritablePropertiesAndSets)
{
    const TSVGStyleProperties &inheritable = SVGInheritableStyleProperties();
    // ipNone is itself in the set, so the 41 counted below are 40 real properties and this one.
    EXPECT_TRUE(inheritable.Contains(TSVGStyleProperty::ipNone));
    // CSS does not inherit clip-path or text-decoration, yet both belong here; the set must not be
    // swapped for the CSS list of inherited properties.
    EXPECT_TRUE(inheritable.Contains(TSVGStyleProperty::ipClipPath));
    EXPECT_TRUE(inheritable.Contains(TSVGStyleProperty::ipTextDecoration));
    EXPECT_TRUE(inheritable.Contains(TSVGStyleProperty::ipFill));
    EXPECT_FALSE(inheritable.Contains(TSVGStyleProperty::ipOpacity));
    EXPECT_FALSE(inheritable.Contains(TSVGStyleProperty::ipDisplay));
    EXPECT_EQ(inheritable.Count(), 41);

    // The mask reaches bit 54, so the conversion has to stay 64 bits wide in both directions; a
    // 32-bit step would lose the upper half and break the round trip.
    const TSVGStyleProperties fromBits = SVGStylePropertiesFromBits(0x0077FF33FFF1C7F1ull);
    EXPECT_EQ(SVGStylePropertiesToBits(fromBits), 0x0077FF33FFF1C7F1ull);
    EXPECT_TRUE(fromBits.Contains(TSVGStyleProperty::ipFill));

    // The fixed counts catch a member added or dropped by accident; a deliberate change to a set
    // has to change its number here too.
    EXPECT_EQ(SVGUnsupportedElements().Count(), 40);
    EXPECT_TRUE(SVGUnsupportedElements().Contains(TSVGElementType::etFont));
    EXPECT_TRUE(SVGUnsupportedElements().Contains(TSVGElementType::etForeignObject));
    EXPECT_FALSE(SVGUnsupportedElements().Contains(TSVGElementType::etView));
    EXPECT_EQ(SVGShapeElements().Count(), 7);
    EXPECT_TRUE(SVGStructuralElements().Contains(TSVGElementType::etALink));
}

TEST(SvgVocabulary, FeaturesCursorsAndSizes)
{
    const QString shape = SVGFeatureName(TSVGFeature::sfShape);
    EXPECT_EQ(shape, QStringLiteral("http://www.w3.org/TR/SVG11/feature#Shape"));
    EXPECT_EQ(SVGFeatureOfName(shape), TSVGFeature::sfShape);
    // Only the full feature URI is recognised. The bare last part gives sfUnknown, even where it
    // is a real feature such as Shape.
    EXPECT_EQ(SVGFeatureOfName(u"Shape"), TSVGFeature::sfUnknown);
    EXPECT_EQ(SVGFeatureOfName(u"Unknown"), TSVGFeature::sfUnknown);
    EXPECT_TRUE(SVGFeatureSupport(TSVGFeature::sfShape));
    // Being named and being supported are separate: sfText has its own member but is answered with
    // false.
    EXPECT_FALSE(SVGFeatureSupport(TSVGFeature::sfText));
    EXPECT_FALSE(SVGFeatureSupport(TSVGFeature::sfUnknown));

    EXPECT_EQ(SVGCursorOfPlatformCursor(0), TSVGCursor::scrAuto);
    EXPECT_EQ(SVGCursorOfPlatformCursor(-8), TSVGCursor::scrNW_resize);
    EXPECT_EQ(SVGCursorOfPlatformCursor(-6), TSVGCursor::scrNE_resize);
    EXPECT_EQ(SVGCursorOfPlatformCursor(-9), TSVGCursor::scrE_resize);
    // A cursor number without a counterpart gives scrNone, which differs from the scrAuto that 0
    // gives.
    EXPECT_EQ(SVGCursorOfPlatformCursor(-99), TSVGCursor::scrNone);
    EXPECT_EQ(SVGCursorMapping[int(TSVGCursor::scrPointer)], crHandPoint);

    // 12 has no size keyword and gives fabNone, while 14.4, which is 12 times 1.2, is large.
    EXPECT_EQ(SVGFontAbsSizeOfPointSize(12), TSVGFontAbsSize::fabNone);
    EXPECT_EQ(SVGFontAbsSizeOfPointSize(14.4f), TSVGFontAbsSize::fabLarge);
    EXPECT_EQ(TextAnchorOfTextAlign(TTextAlign::Center), TSVGTextAnchor::taMiddle);
    EXPECT_EQ(TextAlignFromOrd(TSVGTextAlign::staTrailing), TTextAlign::Trailing);
}

TEST(SvgVocabulary, GenericFamiliesAreWhatTheFontMatcherGives)
{
    QFont sans(QStringLiteral("sans-serif"));
    sans.setStyleHint(QFont::SansSerif);
    // The family depends on the fonts installed, so the expected name is asked from Qt at run
    // time. QFontInfo reports the font really matched, where QFont would only repeat the requested
    // "sans-serif".
    EXPECT_EQ(SVGGenericFont(TSVGGenericFontFamily::gffSansSerif), QFontInfo(sans).family());
    EXPECT_FALSE(SVGGenericFont(TSVGGenericFontFamily::gffMonospace).isEmpty());
    // No generic family means an empty name, not a fallback font.
    EXPECT_TRUE(SVGGenericFont(TSVGGenericFontFamily::gffNone).isEmpty());
}
