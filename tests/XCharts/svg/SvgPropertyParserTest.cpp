// The presentation property parsers and their inherit protocol.
#include "SVGPaint.h"
#include "SVGPropertyParsers.h"
#include "SVGViewBox.h"
#include "Strings.h"
#include <gtest/gtest.h>

TEST(SvgPropertyParsers, InheritProtocolAndKeywords)
{
    bool inherited = false;
    EXPECT_EQ(ParseFontWeight(QStringLiteral("Bold"), TSVGFontWeight::fwNormal, inherited), TSVGFontWeight::fwNone);
    EXPECT_EQ(ParseFontWeight(QStringLiteral(" bold "), TSVGFontWeight::fwNormal, inherited), TSVGFontWeight::fwBold);
    EXPECT_EQ(ParseFontWeight(QStringLiteral("inherit"), TSVGFontWeight::fw100, inherited), TSVGFontWeight::fw100);
    EXPECT_TRUE(inherited);
    // An empty text keeps an inherited property inherited, and changes nothing.
    EXPECT_EQ(ParseFillRule(QString(), TSVGFillRule::frEvenOdd, inherited), TSVGFillRule::frEvenOdd);
    EXPECT_TRUE(inherited);
    EXPECT_EQ(ParseFillRule(QStringLiteral("nonzero"), TSVGFillRule::frEvenOdd, inherited), TSVGFillRule::frNonZero);
    EXPECT_FALSE(inherited);
    EXPECT_EQ(ParseFillRule(QString(), TSVGFillRule::frEvenOdd, inherited), TSVGFillRule::frEvenOdd);
    EXPECT_FALSE(inherited);

    EXPECT_FALSE(ParseVisibility(QStringLiteral("collapse"), true, inherited));
    EXPECT_TRUE(ParseDisplay(QStringLiteral("block"), false, inherited));
    EXPECT_FALSE(ParseOverflow(QStringLiteral("scroll"), true, inherited));
    EXPECT_TRUE(ParseOverflow(QStringLiteral("auto"), false, inherited));
    EXPECT_EQ(ParseLineCap(QStringLiteral("square"), TStrokeCap::Round, inherited), TStrokeCap::Square);
    EXPECT_EQ(ParseLineCap(QStringLiteral("Round"), TStrokeCap::Round, inherited), TStrokeCap::Flat);
    EXPECT_EQ(ParseLineJoin(QStringLiteral("bevel"), TStrokeJoin::Miter, inherited), TStrokeJoin::Bevel);
    EXPECT_EQ(ParseMiterLimit(QStringLiteral("x"), 4, inherited), 4);
    EXPECT_EQ(ParseMiterLimit(QStringLiteral("10"), 4, inherited), 10);
    EXPECT_EQ(ParseTextAnchor(QStringLiteral("middle"), TSVGTextAlign::staLeading, inherited), TSVGTextAlign::staCenter);
    EXPECT_EQ(ParseTextAnchor(QStringLiteral("x"), TSVGTextAlign::staCenter, inherited), TSVGTextAlign::staLeading);
    // The CSS writing modes name the SVG ones.
    EXPECT_EQ(ParseWritingMode(QStringLiteral("vertical-rl"), TSVGWritingMode::wmNone, inherited),
              TSVGWritingMode::wmTopBottom_RightLeft);
    EXPECT_EQ(ParseWritingMode(QStringLiteral("vertical-lr"), TSVGWritingMode::wmNone, inherited),
              TSVGWritingMode::wmTopBottom);
    EXPECT_EQ(ParseWritingMode(QStringLiteral("horizontal-tb"), TSVGWritingMode::wmTopBottom, inherited),
              TSVGWritingMode::wmLeftRight_TopBottom);
    EXPECT_EQ(ParseCursor(QStringLiteral("url(\"a.cur\"), pointer"), 0, inherited), int(crHandPoint));
    EXPECT_EQ(ParseCursor(QStringLiteral("url(a.cur), pointer"), 0, inherited), -1);

    EXPECT_EQ(ParseMarkerUnits(QStringLiteral("bogus"), TSVGMarkerUnit::muStrokeWidth), TSVGMarkerUnit::muStrokeWidth);
    EXPECT_EQ(ParseSpreadMethod(QStringLiteral("reflect"), TSVGGradientSpread::gsPad), TSVGGradientSpread::gsReflect);
    EXPECT_EQ(ParseTextPathMethod(QStringLiteral("bogus"), TSVGTextPathMethod::tpmStretch), TSVGTextPathMethod::tpmNone);
    EXPECT_EQ(ParseTextPathSpacing(QString(), TSVGTextPathSpacing::tpsAuto), TSVGTextPathSpacing::tpsAuto);
}

TEST(SvgPropertyParsers, GlyphOrientations)
{
    struct Case
    {
        const char *Text;
        TSVGGlyphOrientationHorizontal H;
        TSVGGlyphOrientationVertical V;
    } cases[] = {
        {"90deg", TSVGGlyphOrientationHorizontal::oh90Deg, TSVGGlyphOrientationVertical::ov90Deg},
        {"90", TSVGGlyphOrientationHorizontal::oh90Deg, TSVGGlyphOrientationVertical::ov90Deg},
        {"45", TSVGGlyphOrientationHorizontal::oh0Deg, TSVGGlyphOrientationVertical::ov0Deg},
        {"135", TSVGGlyphOrientationHorizontal::oh180Deg, TSVGGlyphOrientationVertical::ov180Deg},
        {"315", TSVGGlyphOrientationHorizontal::ohNone, TSVGGlyphOrientationVertical::ovNone},
        {"-90", TSVGGlyphOrientationHorizontal::ohNone, TSVGGlyphOrientationVertical::ovNone},
        {"auto", TSVGGlyphOrientationHorizontal::ohNone, TSVGGlyphOrientationVertical::ovAuto},
        {"AUTO", TSVGGlyphOrientationHorizontal::ohNone, TSVGGlyphOrientationVertical::ovNone},
        {"1e30", TSVGGlyphOrientationHorizontal::ohNone, TSVGGlyphOrientationVertical::ovNone},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GlyphOrientationHorizontalOfText(QString::fromLatin1(c.Text)), c.H) << c.Text;
        EXPECT_EQ(GlyphOrientationVerticalOfText(QString::fromLatin1(c.Text)), c.V) << c.Text;
    }
}

TEST(SvgPropertyParsers, Sizes)
{
    bool inherited = false;
    struct Case
    {
        const char *Text;
        float Expected;
    } cases[] = {
        {"medium", 12}, {"x-small", 8.333333f}, {"2em", 20}, {"larger", 12}, {"smaller", 10 / 1.2f},
        {"150%", 15},   {"1in", 96},           {"bogus", 7}, {"14", 14},
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(ParseFontSize(QString::fromLatin1(c.Text), 7, 10, inherited), c.Expected) << c.Text;

    TSVGUnit unit = TSVGUnit::suNone;
    EXPECT_FLOAT_EQ(ParseStrokeWidth(QStringLiteral("50%"), 3, inherited, unit, SVGUnitFactors, 0, 1), 0.5f);
    EXPECT_EQ(unit, TSVGUnit::suPercent);
    EXPECT_FLOAT_EQ(ParseStrokeWidth(QStringLiteral("2mm"), 3, inherited, unit, SVGUnitFactors, 0, 1), 7.56f);
    EXPECT_FLOAT_EQ(ParseStrokeWidth(QStringLiteral("x%"), 3, inherited, unit, SVGUnitFactors, 0, 1), 3);

    TRectF background(1, 1, 1, 1);
    EXPECT_TRUE(ParseEnableBackground(QStringLiteral("new 0 0 100 50"), false, background, inherited));
    EXPECT_EQ(background, QRectF(0, 0, 100, 50));
    EXPECT_TRUE(ParseEnableBackground(QStringLiteral("new 0 0"), false, background, inherited));
    EXPECT_EQ(background, QRectF(0, 0, 0, 0));
    background = TRectF(1, 1, 1, 1);
    EXPECT_TRUE(ParseEnableBackground(QStringLiteral("new"), false, background, inherited));
    EXPECT_EQ(background, QRectF(1, 1, 1, 1));
    EXPECT_FALSE(ParseEnableBackground(QStringLiteral("accumulate"), true, background, inherited));

    const TRectF clip = ParseClipRect(QStringLiteral("rect(1px 2px 3px 4px)"), TRectF(), inherited);
    EXPECT_EQ(clip.top(), 1);
    EXPECT_EQ(clip.right(), 2);
    EXPECT_EQ(clip.bottom(), 3);
    EXPECT_EQ(clip.left(), 4);
    EXPECT_EQ(ParseClipRect(QStringLiteral("rect(1px,2px,3px,4px)"), TRectF(), inherited), QRectF(0, 0, 0, 0));
    EXPECT_EQ(ParseClipRect(QStringLiteral("bogus"), TRectF(5, 5, 5, 5), inherited), QRectF(5, 5, 5, 5));
}

TEST(SvgPropertyParsers, StrokeDashesFontsAndLengthObjects)
{
    TSVGPen pen;
    TSVGStyleProperties inherits{TSVGStyleProperty::ipStrokeDasharray};
    ParseStrokeDash(QStringLiteral("5,3,2"), QStringLiteral("1"), &pen, inherits);
    EXPECT_EQ(pen.CustomDash(), (QVector<qreal>{5, 3, 2, 5, 3, 2}));
    EXPECT_EQ(pen.DashOffset(), 1);
    EXPECT_FALSE(inherits.Contains(TSVGStyleProperty::ipStrokeDasharray));
    ParseStrokeDash(QStringLiteral("5 0"), QString(), &pen, inherits);
    EXPECT_EQ(pen.Dash(), TStrokeDash::Solid);
    // Zero-length dashes with gaps are dots under round caps; a negative entry makes it solid.
    ParseStrokeDash(QStringLiteral("0 40"), QString(), &pen, inherits);
    EXPECT_EQ(pen.Dash(), TStrokeDash::Custom);
    EXPECT_EQ(pen.CustomDash().size(), 2);
    ParseStrokeDash(QStringLiteral("4 -1"), QString(), &pen, inherits);
    EXPECT_EQ(pen.Dash(), TStrokeDash::Solid);
    ParseStrokeDash(QStringLiteral("inherit"), QStringLiteral("inherit"), &pen, inherits);
    EXPECT_TRUE(inherits.Contains(TSVGStyleProperty::ipStrokeDasharray));
    EXPECT_TRUE(inherits.Contains(TSVGStyleProperty::ipStrokeDashOffset));

    bool inherited = false;
    TSVGFont font;
    ParseTextDecoration(QStringLiteral("blink"), &font, inherited);
    EXPECT_TRUE(font.Style().Contains(TFontStyle::fsUnderline));
    EXPECT_TRUE(font.ExtendStyles().Contains(TExtendedFontStyle::fsBlink));
    ParseTextDecoration(QStringLiteral("underline overline"), &font, inherited);
    EXPECT_FALSE(font.IsDecorated());
    ParseTextDecoration(QStringLiteral("line-through"), &font, inherited);
    EXPECT_TRUE(font.Style().Contains(TFontStyle::fsStrikeOut));

    TFontStyles style{TFontStyle::fsBold};
    style = ParseFontStyle(QStringLiteral("oblique"), style, inherited);
    EXPECT_EQ(style, (TFontStyles{TFontStyle::fsBold, TFontStyle::fsItalic}));
    EXPECT_EQ(ParseFontStyle(QStringLiteral("normal"), style, inherited), TFontStyles{TFontStyle::fsBold});

    TStringList families;
    ParseFontFamily(QStringLiteral(" Arial , \"Times New Roman\", 'DejaVu Sans',serif"), &families, inherited);
    EXPECT_EQ(families.ToStringList(), (QStringList{"Arial", "Times New Roman", "DejaVu Sans", "serif"}));
    ParseFontFamily(QStringLiteral("inherit"), &families, inherited);
    EXPECT_EQ(families.Count(), 4);

    TSVGStylePropertyAutoLength kerning(TSVGStyleProperty::ipKerning);
    ParseKerning(QStringLiteral("3px"), &kerning);
    EXPECT_FALSE(kerning.Automatic());
    EXPECT_EQ(kerning.Value(), 3);
    ParseKerning(QStringLiteral("auto"), &kerning);
    EXPECT_TRUE(kerning.Automatic());
    ParseSpacing(QStringLiteral("auto"), &kerning);
    EXPECT_FALSE(kerning.Automatic());
    ParseKerning(QStringLiteral("inherit"), &kerning);
    EXPECT_TRUE(kerning.ParentValue());

    TSVGBaselineShiftLength shift;
    ParseBaselineShift(QStringLiteral("50%"), &shift);
    EXPECT_EQ(shift.Shift(), TSVGBaselineShift::bsPercentage);
    EXPECT_FLOAT_EQ(shift.Raw(), 0.5f);
    ParseBaselineShift(QStringLiteral("super"), &shift);
    EXPECT_EQ(shift.Shift(), TSVGBaselineShift::bsSuperscript);
    EXPECT_FLOAT_EQ(shift.Raw(), 0.5f);
    ParseBaselineShift(QStringLiteral("3px"), &shift);
    EXPECT_EQ(shift.Shift(), TSVGBaselineShift::bsLength);

    TSVGPreserveAspectRatio ratio;
    ParsePreserveAspectRatio(QStringLiteral("xMinYMin  slice"), &ratio);
    EXPECT_EQ(ratio.ToString(false), QStringLiteral("xMinYMin slice"));
    ParsePreserveAspectRatio(QStringLiteral("defer xMaxYMax"), &ratio);
    EXPECT_EQ(ratio.ToString(false), QStringLiteral("defer xMaxYMax meet"));
    ParsePreserveAspectRatio(QStringLiteral("defer"), &ratio);
    EXPECT_EQ(ratio.ToString(true), QStringLiteral("none"));
    ParsePreserveAspectRatio(QStringLiteral("  "), &ratio);
    EXPECT_EQ(ratio.ToString(true), QStringLiteral("none"));
}
