// The SVG value grammars: numbers, lengths, lists, colours, references and transforms, read and
// written the same whatever the locale.
#include "FormatSettings.h"
#include "SVGColors.h"
#include "SVGNumbers.h"
#include "SVGTransforms.h"
#include "SVGUtils.h"
#include "SVGViewBox.h"
#include <QLocale>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Every test here runs with a comma as the decimal separator, both in Qt's default locale and in
// the run-time's process-wide settings.
class SvgValues : public ::testing::Test
{
protected:
    // Static, so that the initialiser of m_pin can call it while the fixture object is still being
    // built.
    static TFormatSettings CommaSettings()
    {
        TFormatSettings s;
        s.DecimalSeparator = u',';
        s.ThousandSeparator = u'.';
        return s;
    }
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    // Sets the C locale rather than the one found at the start, so tests run later in the same
    // process begin from C.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    // As a member the pin is built before SetUp runs and goes after TearDown, and gtest makes a
    // new fixture for each test, so the comma settings hold for the whole of every test body.
    TFormatSettingsPin m_pin{CommaSettings()};
};

QPointF Map(const TMatrix &M, double X, double Y) { return M.map(QPointF(X, Y)); }

} // namespace

TEST_F(SvgValues, LengthValuesWithUnitsAndInfinity)
{
    // Lengths come out in pixels at 96 an inch, so 2in is 192 and 1pt is 96 / 72 = 1.333. A comma
    // is no decimal point even under the German locale, and 1e39 is past the range of a float;
    // both give the default.
    struct Case
    {
        const char *Text;
        // Takes the place of a number that cannot be read, but a unit that was recognised still
        // scales it: "xin" with default 2 gives 2 * 96 = 192.
        float Default;
        float Pixels;
        TSVGUnit Unit;
    } cases[] = {
        {"10PX", 0, 10, TSVGUnit::suPixels},
        {"10 px", 0, 10, TSVGUnit::suPixels},
        {"1.5e1", 0, 15, TSVGUnit::suNone},
        {"2in", 0, 192, TSVGUnit::suInches},
        {"1pt", 0, 1.333f, TSVGUnit::suPoints},
        {"1mm", 0, 3.78f, TSVGUnit::suMillimeters},
        {"xin", 2, 192, TSVGUnit::suInches},
        {"Infinity", 0, 1e8f, TSVGUnit::suNone},
        {"-infinity", 0, -1e8f, TSVGUnit::suNone},
        {"5", 0, 5, TSVGUnit::suNone},
        {"%", 3, 3, TSVGUnit::suNone},
        {"1,5", 7, 7, TSVGUnit::suNone},
        {"1e39", 7, 7, TSVGUnit::suNone},
        {"--1", 7, 7, TSVGUnit::suNone},
    };
    for (const Case &c : cases) {
        // Starts at a unit that no row expects, so a parser that forgot to write it would fail the
        // check below.
        TSVGUnit unit = TSVGUnit::suCentimeters;
        EXPECT_FLOAT_EQ(ParseLengthValue(QString::fromLatin1(c.Text), c.Default, unit), c.Pixels) << c.Text;
        EXPECT_EQ(unit, c.Unit) << c.Text;
    }
    // Blank text is not a bad number: the default comes back unscaled and the unit is left as the
    // caller had it.
    TSVGUnit unit = TSVGUnit::suCentimeters;
    EXPECT_EQ(ParseLengthValue(QStringLiteral("  "), 4, unit), 4);
    EXPECT_EQ(unit, TSVGUnit::suCentimeters);

    bool inherited = false;
    EXPECT_FLOAT_EQ(ParseNumber(QStringLiteral("Infinity"), 0, inherited), 1e8f);
    EXPECT_FLOAT_EQ(ParseNumber(QStringLiteral(" .5 "), 0, inherited), 0.5f);
    EXPECT_EQ(ParseNumber(QStringLiteral("inherit"), 3, inherited), 3);
    EXPECT_TRUE(inherited);
    // An empty text does not clear the flag, which is still true from the line before; a number
    // that is read does, as the next pair shows.
    EXPECT_EQ(ParseNumber(QString(), 3, inherited), 3);
    EXPECT_TRUE(inherited);
    EXPECT_EQ(ParseNumber(QStringLiteral("2"), 3, inherited), 2);
    EXPECT_FALSE(inherited);
    // Without the infinity words.
    EXPECT_EQ(ParseUnitValue(QStringLiteral("Infinity"), 6, inherited, unit), 6);
}

TEST_F(SvgValues, LengthObjectsKeepTheirNumberWhenTheTextIsBad)
{
    // One object goes through all the steps below, so each expectation depends on what the step
    // before left in it.
    TSVGLength l(7, false, TSVGUnit::suNone);
    // A unit with no number changes the unit alone; the 7 stays.
    ParseLength(QStringLiteral("em"), &l);
    EXPECT_EQ(l.aUnit(), TSVGUnit::suFontSize);
    EXPECT_EQ(l.Raw(), 7);
    ParseLength(QStringLiteral("5%"), &l);
    EXPECT_EQ(l.Raw(), 5);
    EXPECT_TRUE(l.IsPercent());
    // A percentage is taken along the range from 10 to 20: 10 + 0.05 * (20 - 10) = 10.5.
    ParseRangedLength(QStringLiteral("5%"), &l, 10, 20);
    EXPECT_FLOAT_EQ(l.Raw(), 10.5f);
    ParseLength(QStringLiteral("INFINITY"), &l);
    EXPECT_EQ(l.Raw(), 1e8f);
    EXPECT_FALSE(l.IsPercent());
    // Blank text changes nothing, so the 1e8 of the infinity is still there.
    ParseLength(QStringLiteral("   "), &l);
    EXPECT_EQ(l.Raw(), 1e8f);

    bool inherited = false;
    // The word inherit only raises the flag; the number stays for the caller to replace. A value
    // read afterwards lowers the flag again.
    ParseRangedLengthInherit(QStringLiteral("inherit"), &l, inherited, 0, 1);
    EXPECT_TRUE(inherited);
    EXPECT_EQ(l.Raw(), 1e8f);
    ParseRangedLengthInherit(QStringLiteral("50%"), &l, inherited, 0, 1);
    EXPECT_FALSE(inherited);
    EXPECT_FLOAT_EQ(l.Raw(), 0.5f);
}

TEST_F(SvgValues, NumberTokensAndLists)
{
    // A minus sign starts a new number except after an exponent's e, and so does a second decimal
    // point: 1.5.5 is 1.5 and .5. A letter that belongs to no number ends the list.
    struct Case
    {
        const char *Text;
        QStringList Tokens;
    } cases[] = {
        {"10-20", {"10", "-20"}},
        {"1e-5,2", {"1e-5", "2"}},
        {"1.5.5", {"1.5", ".5"}},
        {"1,2,x", {"1", "2"}},
        {"1\t2\n3", {"1", "2", "3"}},
        {"  ,, 7", {"7"}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DropEmptyItems(SplitNumberTokens(QString::fromLatin1(c.Text))), c.Tokens) << c.Text;

    EXPECT_EQ(ParseFloatList(QStringLiteral("1 2 a")), (std::vector<float>{1, 2}));
    EXPECT_EQ(ParseFloatList(QStringLiteral("1\t2.5")), (std::vector<float>{1, 2.5f}));
    // With defaults given, an item that cannot be read takes the default at its own place, so the
    // 2 stays second; without them, as above, it adds nothing.
    EXPECT_EQ(ParseFloatList(QStringLiteral("x 2 y3"), {9, 9, 9}), (std::vector<float>{9, 2, 9}));

    // A coordinate without a partner makes no point, so the 3 is dropped.
    EXPECT_EQ(ParsePointList(QStringLiteral("1,2 3")), (TCanvasPoints{{1, 2}}));
    EXPECT_EQ(ParsePointList(QStringLiteral("1,2,3,4")), (TCanvasPoints{{1, 2}, {3, 4}}));
    // The first bad pair ends the list: 5,6 is well formed but comes after 3,q and is lost.
    EXPECT_EQ(ParsePointList(QStringLiteral("1,2 3,q 5,6")), (TCanvasPoints{{1, 2}}));

    std::vector<bool> percents;
    TSVGUnits units;
    const std::vector<float> dashes =
        ParseDashArray(QStringLiteral("5 3mm 50%"), percents, units, SVGUnitFactors, 0, 1);
    // An odd number of dashes is repeated once, so that dashes and gaps alternate evenly: three
    // items become six values. The percents and units are not repeated and keep one entry for each
    // written item, so an index into the values may run past their end.
    EXPECT_EQ(dashes, (std::vector<float>{5, 3 * 3.78f, 0.5f, 5, 3 * 3.78f, 0.5f}));
    EXPECT_EQ(percents, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(units, (TSVGUnits{TSVGUnit::suNone, TSVGUnit::suMillimeters, TSVGUnit::suPercent}));

    TSVGLengths lengths;
    ParseLengthList(QStringLiteral("1 2 3"), lengths, nullptr, 0, 1);
    TSVGLength *first = lengths[0];
    // Reading into a filled list reuses its objects and drops the surplus. The pointer taken
    // before must still be the first length, now 4 * 96 = 384 pixels, while the count falls from 3
    // to 2.
    ParseLengthList(QStringLiteral("4in 50%"), lengths, nullptr, 0, 1);
    ASSERT_EQ(lengths.Count(), 2);
    EXPECT_EQ(lengths[0], first);
    EXPECT_EQ(lengths[0]->Pixels(), 384);
    EXPECT_FLOAT_EQ(lengths[1]->Raw(), 0.5f);
    // The lengths remember their units, so 4in is written back as such and not as 384.
    EXPECT_EQ(FormatSVGLengths(lengths, QStringLiteral("0.###"), QStringLiteral(" ")), QStringLiteral("4in 50%"));
}

TEST_F(SvgValues, CheckedNumbersReadAsTheirShortestDouble)
{
    // Whole numbers take a road of their own; both roads give the correctly rounded double.
    struct Case
    {
        const char *Text;
        double Value;
    } cases[] = {
        {"0", 0.0}, {"-0", -0.0}, {"+7", 7.0}, {"007", 7.0}, {"-1980", -1980.0}, {"999999999999999", 999999999999999.0},
        {"9007199254740993", 9007199254740992.0}, {"-12345678901234567890", -12345678901234567890.0}, {"1.5", 1.5},
        {"-.25", -0.25}, {"1e3", 1000.0}, {"0.1", 0.1},
    };
    for (const Case &c : cases) {
        // No row expects 42, so a call that returns true without writing the value is noticed.
        double v = 42;
        ASSERT_TRUE(SVGCheckedNumberToDouble(QString::fromLatin1(c.Text), v)) << c.Text;
        EXPECT_EQ(v, c.Value) << c.Text;
        // -0.0 == 0.0 holds, so the comparison above cannot tell whether the sign of "-0" was
        // kept.
        EXPECT_EQ(std::signbit(v), std::signbit(c.Value)) << c.Text;
    }
    double v = 42;
    // A number past the range of a double is refused, not returned as an infinity.
    EXPECT_FALSE(SVGCheckedNumberToDouble(u"1e999"_qs, v));
    EXPECT_FALSE(SVGCheckedNumberToDouble(u"-"_qs, v));
    EXPECT_FALSE(SVGCheckedNumberToDouble(QString(), v));
}

TEST_F(SvgValues, RectanglesViewBoxesAndAngles)
{
    EXPECT_EQ(ParseRectLengths(QStringLiteral("1 2 30 40")), QRectF(1, 2, 30, 40));
    // Fewer than four numbers give an empty rectangle at the origin, not one filled in part.
    EXPECT_EQ(ParseRectLengths(QStringLiteral("1 2 30")), QRectF(0, 0, 0, 0));

    TSVGViewBox box(0, 0, 10, 20);
    // Unlike the rectangle above, a short view box replaces what it names and keeps the rest: the
    // width becomes 100, the height stays 20.
    ParseViewBox(QStringLiteral("0 0 100"), &box);
    EXPECT_EQ(box.Rect(), QRectF(0, 0, 100, 20));
    ParseViewBox(QStringLiteral("  "), &box);
    EXPECT_FALSE(box.Specified());
    EXPECT_EQ(box.Rect(), QRectF());

    const double pi = 3.14159265358979;
    // Starts true so that the check after the first angle shows that a plain angle clears it.
    bool autoFlag = true;
    // Angles come back in radians. There are 100 grads to a right angle, so 90 grad is 0.9 of pi /
    // 2.
    EXPECT_FLOAT_EQ(ParseOrientAngle(QStringLiteral("90 grad"), 7, autoFlag), float(pi / 2 * 0.9));
    EXPECT_FALSE(autoFlag);
    EXPECT_FLOAT_EQ(ParseOrientAngle(QStringLiteral("1 rad"), 7, autoFlag), 1);
    EXPECT_FLOAT_EQ(ParseOrientAngle(QStringLiteral("180"), 7, autoFlag), float(pi));
    // The unit may stand against the number.
    EXPECT_FLOAT_EQ(ParseOrientAngle(QStringLiteral("45deg"), 7, autoFlag), float(pi / 4));
    EXPECT_FLOAT_EQ(ParseOrientAngle(QStringLiteral("40grad"), 7, autoFlag), float(pi / 5));
    EXPECT_FLOAT_EQ(ParseOrientAngle(QStringLiteral("0.25turn"), 7, autoFlag), float(pi / 2));
    EXPECT_FLOAT_EQ(ParseOrientAngle(QStringLiteral("2rad"), 7, autoFlag), 2);
    // An unknown word after a blank is ignored and the number counts as degrees, but an unknown
    // unit right against the number, as in 45px, spoils the whole value and gives the default.
    EXPECT_FLOAT_EQ(ParseOrientAngle(QStringLiteral("45 furlongs"), 7, autoFlag), float(pi / 4));
    EXPECT_FLOAT_EQ(ParseOrientAngle(QStringLiteral("45px"), 7, autoFlag), 7);
    EXPECT_FLOAT_EQ(ParseOrientAngle(QStringLiteral("auto"), 7, autoFlag), 7);
    EXPECT_TRUE(autoFlag);
}

TEST_F(SvgValues, NumbersAreWrittenWithAPoint)
{
    const QString f = QStringLiteral("0.###");
    EXPECT_EQ(FormatLengthValue(12, TSVGUnit::suPixels, f), QStringLiteral("12"));
    // The number is written as it stands with a percent sign after it; no factor of 100 comes in
    // here.
    EXPECT_EQ(FormatLengthValue(12.5f, TSVGUnit::suPercent, f), QStringLiteral("12.5%"));
    EXPECT_EQ(FormatLengthValue(2.25f, TSVGUnit::suInches, f), QStringLiteral("2.25in"));
    EXPECT_EQ(FormatRangedLength(0.5f, true, TSVGUnit::suPercent, f, 0, 100), QStringLiteral("50%"));
    EXPECT_EQ(FormatFloatList({1.5f, -2}, f, QStringLiteral(",")), QStringLiteral("1.5,-2"));
    EXPECT_EQ(FormatFloatList({}, f, QStringLiteral(",")), QString());
    EXPECT_EQ(FormatPointList({{1.5, 2}, {3, 4}, {5, 6}}, 1, TSVGUnit::suNone, f), QStringLiteral("1.5,2 3,4"));
}

TEST_F(SvgValues, Colours)
{
    // 0x12345678 is the current colour passed in, so a row expecting it means the text changed
    // nothing. Channels are clamped (300 to 255, -5 to 0), a missing third one is 0, and 50% is
    // 127.5 cut to 0x7F. Colour names ignore case, but currentColor must be spelled exactly to
    // give the last argument, 0xFF00FF00.
    struct Case
    {
        const char *Text;
        TAlphaColor Expected;
    } cases[] = {
        {"#f0c", 0xFFFF00CC},
        {"#FF00CC", 0xFFFF00CC},
        {"# ff 00 cc", 0xFFFF00CC},
        {"#5678", 0x12345678},  // neither 3 nor 6 digits: the current colour stays
        {"#56", 0x12345678},
        {"#ggg", 0x12345678},
        {"rgb(255, 0, 0)", 0xFFFF0000},
        {"RGB(100%, 50%, 0%)", 0xFFFF7F00},
        {"rgb(300,0,-5)", 0xFFFF0000},
        {"rgb(1,2)", 0xFF010200},
        {"rgb(a,2,3)", 0x12345678},
        {"rgba(1,2,3,0.5)", 0x12345678},
        {"Grey", 0xFF808080},
        {"RED", 0xFFFF0000},
        {"null", 0},
        {"CurrentColor", 0x12345678},
        {"currentColor", 0xFF00FF00},
        {"url(#g) red", 0xFFFF0000},
        {"url(#g)", 0x12345678},
    };
    for (const Case &c : cases) {
        bool none = false, inherited = false;
        EXPECT_EQ(ParseColor(QString::fromLatin1(c.Text), 0x12345678, none, inherited, 0xFF00FF00), c.Expected)
            << c.Text;
    }

    bool none = false, inherited = true;
    EXPECT_EQ(ParseColor(QStringLiteral("currentColor"), 1, none, inherited, 2), 2u);
    // Lowered by hand so that the last check proves that inherit raised it.
    inherited = false;
    EXPECT_EQ(ParseColor(QStringLiteral("none"), 1, none, inherited, 2), 1u);
    EXPECT_TRUE(none);
    // Blank text keeps the colour yet clears none, which the line before had set.
    EXPECT_EQ(ParseColor(QStringLiteral("   "), 1, none, inherited, 2), 1u);
    EXPECT_FALSE(none);
    EXPECT_EQ(ParseColor(QStringLiteral("inherit"), 1, none, inherited, 2), 1u);
    EXPECT_TRUE(inherited);

    EXPECT_EQ(FormatColor(0xFF00FFFF), QStringLiteral("aqua"));
    // Where a colour has two spellings one is always chosen: aqua over cyan, darkgray over
    // darkgrey.
    EXPECT_EQ(FormatColor(0xFFA9A9A9), QStringLiteral("darkgray"));
    // The alpha is not written, and a half transparent red is not given the name red.
    EXPECT_EQ(FormatColor(0x80FF0000), QStringLiteral("#ff0000"));
    EXPECT_EQ(FormatColor(0xFF123456), QStringLiteral("#123456"));
    EXPECT_EQ(FormatColor(0), QStringLiteral("#000000"));

    // 0.5 * 255 = 127.5 is rounded up to 0x80 here, whereas the percentages of rgb() are cut to
    // 0x7F.
    EXPECT_EQ(SetColorOpacity(0xFF102030, 0.5f), 0x80102030u);
    // The opacity replaces the alpha that was there and does not multiply it; otherwise this
    // colour would stay transparent.
    EXPECT_EQ(SetColorOpacity(0x00102030, 1), 0xFF102030u);
    EXPECT_EQ(GrayscaleColor(0x80FF0000), 0x808F8F8Fu);
}

TEST_F(SvgValues, References)
{
    struct Case
    {
        const char *Text;
        // A link must be the whole text. With anything after the bracket, or a quote left open,
        // the text comes back as it was.
        const char *Link;
        // A paint may have a fallback colour after the reference, which is skipped; a text without
        // a reference gives an empty string. #abc is read as a colour of three digits, while #abcd
        // has no colour's length and so names an element.
        const char *Paint;
    } cases[] = {
        {"url(#grad)", "grad", "grad"},
        {" URI(#grad) ", "grad", "grad"},
        {"url(#g) red", "url(#g) red", "g"},
        {"#abc", "#abc", ""},
        {"#abcd", "abcd", "abcd"},
        {"url(\"#a\")", "a", "a"},
        {"  url(  #lg1   )  ", "lg1", "lg1"},
        {"url('#b') green", "url('#b') green", "b"},
        {"url('#b)", "url('#b)", ""},
        {"red", "red", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ExtractURIRef(QString::fromLatin1(c.Text)), QString::fromLatin1(c.Link)) << c.Text;
        EXPECT_EQ(ExtractPaintURIRef(QString::fromLatin1(c.Text)), QString::fromLatin1(c.Paint)) << c.Text;
    }
    bool inherited = false;
    // A plain colour is no reference, so the old one is returned rather than an empty string.
    EXPECT_EQ(ParsePaintURIInherit(QStringLiteral("red"), QStringLiteral("old"), inherited), QStringLiteral("old"));
    EXPECT_EQ(ParsePaintURIInherit(QStringLiteral("url(#n)"), QStringLiteral("old"), inherited), QStringLiteral("n"));
    EXPECT_EQ(ParseURIInherit(QStringLiteral("inherit"), QStringLiteral("old"), inherited), QStringLiteral("old"));
    EXPECT_TRUE(inherited);
}

TEST_F(SvgValues, TransformsMapPointsInListOrder)
{
    // The last transform of the list acts on the point first: with translate(10,20) scale(2), the
    // point (1, 1) goes to (2, 2) and then to (12, 22). An unclosed bracket or a text with no
    // transform gives the identity, and skewX ignores a second number.
    struct Case
    {
        const char *Text;
        QPointF From, To;
    } cases[] = {
        {"translate(10,20) scale(2)", {1, 1}, {12, 22}},
        {"rotate(90)", {1, 0}, {0, 1}},
        {"rotate(90 10 10)", {10, 10}, {10, 10}},
        {"translate(5)", {0, 0}, {5, 0}},
        {"scale(2)", {1, 1}, {2, 2}},
        {"translate(1-2)", {0, 0}, {1, -2}},
        {"translate(10),rotate(90)", {1, 0}, {10, 1}},
        {"translate(10)\nrotate(90)", {1, 0}, {10, 1}},
        {"matrix(1 0 0 1 5 6)", {0, 0}, {5, 6}},
        {"skewX(45)", {0, 1}, {1, 1}},
        {"skewX(45 10)", {0, 1}, {1, 1}},
        {"skewY(45)", {1, 0}, {1, 1}},
        {"skewX()", {3, 4}, {3, 4}},
        {"scale(2", {3, 4}, {3, 4}},
        {"no transform", {3, 4}, {3, 4}},
    };
    for (const Case &c : cases) {
        const QPointF p = Map(ParseTransform(QString::fromLatin1(c.Text)), c.From.x(), c.From.y());
        // Compared with a tolerance because the sines and cosines of a rotation are not exact.
        EXPECT_NEAR(p.x(), c.To.x(), 1e-5) << c.Text;
        EXPECT_NEAR(p.y(), c.To.y(), 1e-5) << c.Text;
    }
}

TEST_F(SvgValues, TransformErrorsAndWriting)
{
    // Names are case sensitive. The message quotes the name or the text between the brackets, so
    // an empty pair leaves it ending in a blank. A rotation takes one number or three, never two.
    struct Case
    {
        const char *Text;
        const char *Message;
    } errors[] = {
        {"Rotate(5)", "Invalid transformation: Rotate"},
        {"skewx(5)", "Invalid transformation: skewx"},
        {"matrix(1 2 3)", "Invalid matrix: 1 2 3"},
        {"rotate(1 2)", "Invalid rotation transformation matrix: 1 2"},
        {"translate()", "Invalid translate transformation matrix: "},
        {"scale(1 2 3)", "Invalid scale transformation matrix: 1 2 3"},
    };
    for (const Case &c : errors) {
        try {
            ParseTransform(QString::fromLatin1(c.Text));
            // Reached only when nothing was thrown; the try block stands in for EXPECT_THROW
            // because the message is checked too.
            ADD_FAILURE() << c.Text << " was read";
        } catch (const ESVGException &e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message));
        }
    }
    // Two arguments are the right count, so this fails later, on the number itself, and with
    // another exception type than the errors above.
    EXPECT_THROW(ParseTransform(QStringLiteral("translate(1 xy)")), EConvertError);

    EXPECT_EQ(FormatTransform(ParseTransform(QStringLiteral("matrix(1 0 0 1 5 6)"))), QStringLiteral("translate(5 6)"));
    EXPECT_EQ(FormatTransform(ParseTransform(QStringLiteral("matrix(2 0 0 3 0 0)"))), QStringLiteral("scale(2 3)"));
    // Arguments are read as floats and written with 15 digits, so the float nearest to 0.1 shows
    // its error.
    EXPECT_EQ(FormatTransform(ParseTransform(QStringLiteral("scale(0.1)"))),
              QStringLiteral("scale(0.100000001490116 0.100000001490116)"));
    EXPECT_EQ(FormatTransform(ParseTransform(QStringLiteral("matrix(1 2 3 4 5.5 6)"))),
              QStringLiteral("matrix(1 2 3 4 5.5 6)"));
    // A matrix this close to the identity counts as one and is written as nothing.
    EXPECT_EQ(FormatTransform(TMatrix(1.000001, 0, 0, 0, 1, 0, 0, 0, 1)), QString());
}
