// The fill, stroke and font of SVG elements, the style-property set and selector tokens' text.
#include "CXPlatform.h"
#include "PropertyDefaults.h"
#include "Rtti.h"
#include "SVGNumbers.h"
#include "SVGPaint.h"
#include "SVGPropertySet.h"
#include "SVGSelector.h"
#include "Strings.h"
#include <gtest/gtest.h>

namespace {

// Collects those of Names that a writer would store for O at this moment, in the order given. A
// name O has no property for is dropped without an error, so a misspelt name shows up as an entry
// missing from the expected list.
QStringList Written(const QObject *O, std::initializer_list<const char *> Names)
{
    QStringList names;
    for (const char *name : Names)
        if (const TRttiProperty p = GetRttiProperty(O, QString::fromLatin1(name)); p && IsPropertyWritten(O, p))
            names << QString::fromLatin1(name);
    return names;
}

// An element's answer: these properties are inherited.
TSVGIsInheritedEvent InheritedSet(const TSVGStyleProperties &Set)
{
    return [Set](QObject *, TSVGStyleProperty P, bool &I) { I = Set.Contains(P); };
}

} // namespace

TEST(SvgPaint, BrushOpacityUriAndClear)
{
    TSVGBrush brush(TBrushKind::Solid, 0xFF000000);
    int changes = 0;
    QObject::connect(&brush, &TBrush::Changed, [&] { ++changes; });
    // 1.5 is clamped to 1, which the brush already has, so Changed stays silent; -0.2 is clamped
    // to 0, which is a real change and raises the count to 1.
    brush.SetOpacity(1.5f);
    EXPECT_EQ(brush.Opacity(), 1);
    EXPECT_EQ(changes, 0);
    brush.SetOpacity(-0.2f);
    EXPECT_EQ(brush.Opacity(), 0);
    EXPECT_EQ(changes, 1);
    brush.SetOpacity(0.5f);
    brush.SetColor(0xFF102030);
    // The opacity replaces the colour's alpha: 0.5 * 255 = 127.5 rounds to 128, so FF102030
    // becomes 80102030.
    brush.UpdateColorOpacity();
    EXPECT_EQ(brush.Color(), 0x80102030u);

    // The reference survives a switch between the two kinds here that can use one, and is dropped
    // on the way to Solid.
    brush.SetKind(TBrushKind::Gradient);
    brush.SetURI(QStringLiteral("g"));
    brush.SetKind(TBrushKind::Bitmap);
    EXPECT_EQ(brush.URI(), QStringLiteral("g"));
    brush.SetKind(TBrushKind::Solid);
    EXPECT_EQ(brush.URI(), QString());

    // Clear goes back to the brush's own default opacity, not to 1, and to a black Solid fill even
    // from None.
    brush.SetDefaultOpacity(0.7f);
    brush.SetKind(TBrushKind::None);
    brush.Clear();
    EXPECT_EQ(brush.Kind(), TBrushKind::Solid);
    EXPECT_EQ(brush.Color(), 0xFF000000u);
    EXPECT_FLOAT_EQ(brush.Opacity(), 0.7f);

    TSVGBrush copy;
    brush.SetURI(QStringLiteral("p"));
    copy.Assign(&brush);
    EXPECT_EQ(copy.URI(), QStringLiteral("p"));
    EXPECT_FLOAT_EQ(copy.DefaultOpacity(), 0.7f);

    // The colour is written only while the element does not inherit the fill.
    brush.SetColor(0xFFFF0000);
    // Opacity is 0.7 here and still not written, because that equals the DefaultOpacity set above.
    EXPECT_EQ(Written(&brush, {"Color", "Opacity", "Kind", "URI"}), (QStringList{"Color", "URI"}));
    // No value changes here; the handler's answer alone takes Color out of the written properties,
    // while URI does not depend on it.
    brush.OnIsInherited = InheritedSet({TSVGStyleProperty::ipFill});
    EXPECT_TRUE(brush.ParentColor());
    EXPECT_EQ(Written(&brush, {"Color", "Opacity", "Kind", "URI"}), QStringList{"URI"});
}

TEST(SvgPaint, PenDashesInTheirUnits)
{
    TSVGPen pen;
    EXPECT_EQ(pen.MiterLimit(), 4);
    pen.SetThickness(2);
    // Predefined dashes are given as multiples of the thickness: 3 1 1 1 times 2 makes 6 2 2 2.
    // With 1.333 the pair 3 1 gives 3.999 and 1.333, which print as 4 and 1.33.
    pen.SetDash(TStrokeDash::DashDot);
    EXPECT_EQ(pen.GetDashArray(), QStringLiteral("6 2 2 2"));
    pen.SetThickness(1.333);
    pen.SetDash(TStrokeDash::Dash);
    EXPECT_EQ(pen.GetDashArray(), QStringLiteral("4 1.33"));

    // A list of odd length is doubled, as SVG asks, so dashes and gaps alternate evenly. The
    // entries stay as given although the thickness is 1.333.
    pen.SetCustomDashArray(QStringLiteral("4 2 1"));
    EXPECT_EQ(pen.Dash(), TStrokeDash::Custom);
    EXPECT_EQ(pen.CustomDash(), (QVector<qreal>{4, 2, 1, 4, 2, 1}));
    // A list with a zero entry is refused and the dashes set before stay in force.
    pen.SetCustomDashArray(QStringLiteral("5, 0"));
    EXPECT_EQ(pen.CustomDash(), (QVector<qreal>{4, 2, 1, 4, 2, 1}));
    EXPECT_EQ(pen.GetDashArray(), QStringLiteral("4 2 1 4 2 1"));

    // An element's factors: the entries are written back in the units they were given in.
    pen.OnUnitFactors = [](QObject *, TSVGUnitFactors &F) { F = SVGUnitFactorsForDPI(192); };
    pen.SetCustomDashArray(QStringLiteral("2mm 50%"));
    // 2 mm at 192 dots per inch are 2 * 192 / 25.4, about 15.12 pixels, while the text form keeps
    // both mm and %.
    EXPECT_NEAR(pen.CustomDash()[0], 2 * 192 / 25.4, 1e-4);
    EXPECT_EQ(pen.CustomDashArray(), QStringLiteral("2mm 50%"));
    pen.SetCustomDashArray(QStringLiteral("none"));
    EXPECT_EQ(pen.Dash(), TStrokeDash::Solid);
    EXPECT_EQ(pen.CustomDashArray(), QStringLiteral("none"));

    pen.SetCap(TStrokeCap::Square);
    pen.SetMiterLimit(10);
    pen.SVGDashOffset()->SetRaw(3);
    pen.SetURI(QStringLiteral("g"));
    TSVGPen copy;
    copy.Assign(&pen);
    EXPECT_EQ(copy.MiterLimit(), 10);
    EXPECT_EQ(copy.Cap(), TStrokeCap::Square);
    EXPECT_EQ(copy.SVGDashOffset()->Raw(), 3);
    EXPECT_EQ(copy.URI(), QStringLiteral("g"));
    // Join was never set, so it is absent from both lists; the inherited set below then removes
    // the cap and the miter limit, but not the dash offset.
    EXPECT_EQ(Written(&pen, {"Cap", "MiterLimit", "SVGDashOffset", "Join"}),
              (QStringList{"Cap", "MiterLimit", "SVGDashOffset"}));
    pen.OnIsInherited = InheritedSet({TSVGStyleProperty::ipStrokeMiterLimit, TSVGStyleProperty::ipStrokeLinecap});
    EXPECT_EQ(Written(&pen, {"Cap", "MiterLimit", "SVGDashOffset", "Join"}), QStringList{"SVGDashOffset"});

    pen.SetKind(TBrushKind::Solid);
    // An empty pen differs from an empty brush: its kind is None, since SVG elements have no
    // stroke by default.
    pen.Clear();
    EXPECT_EQ(pen.Kind(), TBrushKind::None);
    EXPECT_EQ(pen.Thickness(), 1);
    EXPECT_EQ(pen.MiterLimit(), 4);
    EXPECT_EQ(pen.Cap(), TStrokeCap::Flat);
    EXPECT_EQ(pen.Dash(), TStrokeDash::Solid);
    EXPECT_EQ(pen.SVGDashOffset()->Raw(), 0);
    EXPECT_EQ(FormatLineCap(TStrokeCap::Square), QStringLiteral("square"));
    EXPECT_EQ(FormatLineJoin(TStrokeJoin::Bevel), QStringLiteral("bevel"));
}

TEST(SvgPaint, FontFamiliesWeightsAndSmallSizes)
{
    const TStrings *installed = SystemFontsService()->GetFonts();
    // The family checks below need this font on the machine, so the test stops here without it.
    ASSERT_GE(installed->IndexOf(QStringLiteral("DejaVu Sans")), 0);

    TSVGFont font;
    // The first available family wins, so the unknown name is passed over and serif is not
    // reached. A generic name is resolved to a real font, and when nothing in the list is found
    // the current family stays.
    font.Families()->SetCommaText(QStringLiteral("Nonexistent1,\"DejaVu Sans\",serif"));
    EXPECT_EQ(font.Family(), QStringLiteral("DejaVu Sans"));
    font.Families()->SetCommaText(QStringLiteral("Nonexistent1,serif"));
    EXPECT_EQ(font.Family(), SVGGenericFont(TSVGGenericFontFamily::gffSerif));
    EXPECT_FALSE(font.Family().isEmpty());
    font.SetFamily(QStringLiteral("Keep Me"));
    font.Families()->SetCommaText(QStringLiteral("Nonexistent1"));
    EXPECT_EQ(font.Family(), QStringLiteral("Keep Me"));
    EXPECT_TRUE(TSVGFont::IsFontFamilyAvailable(QStringLiteral("MONOSPACE")));
    EXPECT_TRUE(TSVGFont::IsFontFamilyAvailable(QStringLiteral("dejavu sans")));

    font.Families()->SetCommaText(QStringLiteral("Arial,\"Times New Roman\""));
    // A name containing a space is put in single quotes, whatever quotes it came in with.
    EXPECT_EQ(font.FamiliesToString(), QStringLiteral("Arial, 'Times New Roman'"));

    // Bold starts between 500 and 600. fwNone further down leaves the style as the weight before
    // it made it.
    font.SetWeight(TSVGFontWeight::fw600);
    EXPECT_TRUE(font.Style().Contains(TFontStyle::fsBold));
    font.SetWeight(TSVGFontWeight::fw500);
    EXPECT_FALSE(font.Style().Contains(TFontStyle::fsBold));
    font.SetWeight(TSVGFontWeight::fwBold);
    font.SetWeight(TSVGFontWeight::fwNone);
    EXPECT_TRUE(font.Style().Contains(TFontStyle::fsBold));

    // Scaled drawings keep sizes below one pixel; a plain font does not.
    font.SetSize(0.25);
    EXPECT_EQ(font.Size(), 0.25);
    TFont plain;
    plain.SetSize(0.25);
    EXPECT_EQ(plain.Size(), 1);

    font.SetWeight(TSVGFontWeight::fwBold);
    font.SetExtendStyles(TExtendedFontStyles{TExtendedFontStyle::fsOverline});
    EXPECT_TRUE(font.IsDecorated());
    font.Clear();
    // Clear empties the style but leaves the weight at fwBold, so the two differ afterwards. That
    // is why Weight is still among the written properties at the end of this test.
    EXPECT_EQ(font.Weight(), TSVGFontWeight::fwBold);
    EXPECT_TRUE(font.Style().IsEmpty());
    EXPECT_EQ(font.Families()->Count(), 0);
    EXPECT_EQ(font.Size(), TFont::DefaultSize);
    EXPECT_FALSE(font.IsDecorated());

    TFont bold;
    bold.SetStyle(TFontStyles{TFontStyle::fsBold});
    TSVGFont fromPlain;
    // A plain font has no weight of its own to copy; it is derived from the bold style.
    fromPlain.Assign(&bold);
    EXPECT_EQ(fromPlain.Weight(), TSVGFontWeight::fwBold);

    font.SetSize(20);
    EXPECT_EQ(Written(&font, {"Size", "Weight", "Style"}), (QStringList{"Size", "Weight"}));
    font.OnIsInherited = InheritedSet({TSVGStyleProperty::ipFontSize});
    EXPECT_EQ(Written(&font, {"Size", "Weight", "Style"}), QStringList{"Weight"});
}

TEST(SvgPaint, StylePropertySetText)
{
    TSVGStylePropertiesSet set;
    int changes = 0;
    set.OnChange = [&](TSVGStylePropertiesSet *) { ++changes; };
    // Blanks around names do not matter, while bogus and ipNone add nothing. The whole text is
    // applied as one change, so the handler runs once and not once per name.
    set.FromString(QStringLiteral("ipFill, ipStroke ,bogus,ipNone, ipfill"));
    EXPECT_EQ(set.Value(), (TSVGStyleProperties{TSVGStyleProperty::ipFill, TSVGStyleProperty::ipStroke}));
    EXPECT_EQ(set.ToString(), QStringLiteral("ipFill, ipStroke"));
    EXPECT_EQ(changes, 1);
    // Reading back its own text gives an equal set, and that raises no change.
    set.FromString(set.ToString());
    EXPECT_EQ(changes, 1);

    EXPECT_TRUE(set.Fill());
    EXPECT_FALSE(set.WritingMode());
    set.SetWritingMode(true);
    set.SetWritingMode(true);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(set.Value().Contains(TSVGStyleProperty::ipWritingMode));
    // Every member but ipNone is a published Boolean, all written.
    EXPECT_EQ(GetRttiProperty(&set, QStringLiteral("AlignmentBaseline")).Kind(), TPropertyKind::pkBoolean);
    EXPECT_FALSE(GetRttiProperty(&set, QStringLiteral("None")));
    // Subtracting the offset leaves the properties this class declares itself, so the number has
    // to follow when a style property is added or removed.
    EXPECT_EQ(set.metaObject()->propertyCount() - set.metaObject()->propertyOffset(), 54);

    EXPECT_EQ((TSVGSelectorToken{TSVGSelectorTokenType::sttExactMatch, QStringLiteral("v")}.ToString()),
              QStringLiteral("sttExactMatch(=) = \"v\""));
}
